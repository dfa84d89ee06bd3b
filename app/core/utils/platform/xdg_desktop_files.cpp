/*
 * Finds the user's XDG folders, composes Exec values and edits desktop files. Content goes out
 * through writeIfDifferent, which compares first and replaces the file in one step;
 * setDefaultApplication edits the list as lines and hands the result to it. Failed reads and
 * writes surface as DesktopFileError, while the database refresh is started and left to itself.
 */
#include "core/utils/platform/xdg_desktop_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace belmiq::xdg {

namespace {

QString xdgBaseFolder(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir(QDir::homePath()).filePath(fallbackUnderHome);
}

// Double quotes around every argument: inside them '"', '`', '$' and '\' take a backslash.
QString quotedExecArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += u'"';
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // A single "%" would be read as the start of a field code, so "100%" is written as "100%%".
    return quoted.replace(u'%', QStringLiteral("%%"));
}

// The string-value escapes, applied over the quoting.
QString escapedStringValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        // These backslashes include the ones quoting added: one backslash in an argument is two
        // after quoting and four here, and "$" ends up behind two.
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QByteArray readDesktopFile(const QString& path) {
    QFile file(path);
    // A missing file reads as empty, which lets setDefaultApplication start a new list. One that
    // exists but cannot be opened throws instead, so it is not taken for empty and overwritten.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw DesktopFileError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

bool isGroupHeader(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

} // namespace

QString configHome() {
    return xdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString dataHome() {
    return xdgBaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString execLine(const QString& program, const QStringList& arguments, const QString& fieldCodes) {
    QStringList parts{quotedExecArgument(program)};
    for (const QString& argument : arguments)
        parts << quotedExecArgument(argument);
    // Quoting would double the "%" and turn the field code into literal text.
    if (!fieldCodes.isEmpty())
        parts << fieldCodes;
    return escapedStringValue(parts.join(u' '));
}

bool writeIfDifferent(const QString& path, const QByteArray& content) {
    // Equal content leaves the file untouched, its modification time included.
    if (QFileInfo(path).isFile() && readDesktopFile(path) == content)
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DesktopFileError(QStringLiteral("cannot create %1").arg(folder).toStdString());
    // QSaveFile writes to a temporary file that replaces the target only in commit(), so a failure
    // halfway leaves the old content in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw DesktopFileError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    return true;
}

bool setDefaultApplication(const QString& path, const QString& mimeType, const QString& desktopId) {
    const QString group = QStringLiteral("[Default Applications]");
    const QString entry = mimeType + u'=' + desktopId;
    QStringList lines = QString::fromUtf8(readDesktopFile(path)).split(u'\n');
    // Splitting leaves an empty last element when the text is empty or ends in a line break. It is
    // dropped because the final join adds that break again; kept, it would add a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    qsizetype groupAt = -1;
    for (qsizetype i = 0; i < lines.size() && groupAt < 0; ++i)
        if (lines[i].trimmed() == group)
            groupAt = i;
    if (groupAt < 0) {
        // A blank line sets the new group off from what stands before it, unless one is there
        // already or the file is empty.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << group << entry;
    } else {
        qsizetype end = groupAt + 1;
        // The group runs to the next header or the end of the file. The search stays inside it,
        // since the same type may also be a key in another group.
        while (end < lines.size() && !isGroupHeader(lines[end]))
            ++end;
        qsizetype existing = -1;
        // The key is the text before the first "=", trimmed, so "text/html = a.desktop" is found
        // for "text/html".
        for (qsizetype i = groupAt + 1; i < end && existing < 0; ++i)
            if (lines[i].section(u'=', 0, 0).trimmed() == mimeType)
                existing = i;
        if (existing >= 0)
            lines[existing] = entry;
        else
            lines.insert(groupAt + 1, entry);
    }
    return writeIfDifferent(path, (lines.join(u'\n') + u'\n').toUtf8());
}

void refreshDesktopDatabase(const QString& applicationsFolder) {
    // Without the tool nothing is started; the files themselves are already written by then or not
    // at all, as this call touches none of them.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {applicationsFolder});
}

} // namespace belmiq::xdg
