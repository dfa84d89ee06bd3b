/*
 * Parses dotenv text line by line into a map, skipping lines that do not form a valid key and
 * value. Each value goes through readValue, which settles quoting and comments and then expands
 * references against the map built so far. Line order therefore matters: a reference sees only
 * what stands above it.
 */
#include "core/config/dotenv.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

QString expandReferences(const QString& value, const QHash<QString, QString>& known) {
    static const QRegularExpression reference(QStringLiteral(R"(\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*))"));
    QString result;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(value); it.hasNext();) {
        const auto match = it.next();
        // An escaped reference loses its backslash and stays literal: "\$HOME" becomes "$HOME".
        // The position test avoids reading before the start of the value.
        if (match.capturedStart() > 0 && value.at(match.capturedStart() - 1) == QLatin1Char('\\')) {
            result += value.mid(last, match.capturedStart() - 1 - last) + match.captured(0);
        } else {
            const QString name = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
            // An unknown name expands to nothing. Inserted text is not scanned again, so a "$"
            // inside a referenced value stays as it is.
            result += value.mid(last, match.capturedStart() - last) + known.value(name);
        }
        last = match.capturedEnd();
    }
    return result + value.mid(last);
}

// The value part after "=": quoted forms end at their closing quote, an unquoted
// value ends at a " #" comment.
QString readValue(const QString& raw, const QHash<QString, QString>& known) {
    const QString value = raw.trimmed();
    if (value.size() >= 2 && value.front() == QLatin1Char('\'')) {
        const qsizetype end = value.indexOf(QLatin1Char('\''), 1);
        // Text after the closing quote is dropped. Without a closing quote the value is treated as
        // unquoted and keeps its opening quote.
        if (end > 0)
            return value.mid(1, end - 1);
    }
    if (value.size() >= 2 && value.front() == QLatin1Char('"')) {
        const qsizetype end = value.indexOf(QLatin1Char('"'), 1);
        if (end > 0) {
            QString inner = value.mid(1, end - 1);
            // Done before expansion, so a "\n" sequence brought in by a reference is left alone.
            inner.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            return expandReferences(inner, known);
        }
    }
    // White space must precede the "#", so "a#b # note" yields "a#b".
    static const QRegularExpression comment(QStringLiteral(R"(\s+#.*$)"));
    QString unquoted = value;
    unquoted.remove(comment);
    return expandReferences(unquoted.trimmed(), known);
}

} // namespace

QHash<QString, QString> parseDotenv(const QString& text) {
    static const QRegularExpression keyPattern(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_.]*$)"));
    QHash<QString, QString> values;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("export ")))
            line = line.mid(7).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Covers both a line without "=" (-1) and one with nothing before it (0). Splitting at the
        // first "=" lets values contain more of them.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keyPattern.match(key).hasMatch())
            continue;
        // The value is read before the insert, so a repeated key can refer to its own earlier
        // value, which it then replaces.
        values.insert(key, readValue(line.mid(equals + 1), values));
    }
    return values;
}

} // namespace belmiq
