#include "runner/platform/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace belmiq::runner {

namespace {

// The executable's own file name. /proc/<pid>/comm is cut to 15 characters, so the name
// comes from the exe link, or from argv[0] where the link is not readable (another user's
// process); kernel threads have neither and are left out.
QString executableNameOf(const QString& pidText) {
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pidText));
    if (!target.isEmpty()) {
        target.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)\\z")));
        return QFileInfo(target).fileName();
    }
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pidText));
    if (!commandLine.open(QIODevice::ReadOnly))
        return {};
    const QByteArray program = commandLine.read(4096).split('\0').value(0);
    return QFileInfo(QString::fromUtf8(program)).fileName();
}

class ProcProcessList final : public ProcessList {
public:
    std::vector<ProcessEntry> snapshot() const override {
        std::vector<ProcessEntry> entries;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& pidText : pids) {
            bool numeric = false;
            const quint32 pid = pidText.toUInt(&numeric);
            if (!numeric)
                continue;
            const QString name = executableNameOf(pidText);
            if (!name.isEmpty())
                entries.push_back({pid, name});
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
        return entries;
    }

    bool hasEnded(quint32 pid) const override {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        // "pid (comm) S ...": the state follows the last ')', since comm may hold one.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
        return state == 'Z' || state == 'X';
    }
};

} // namespace

std::unique_ptr<ProcessList> ProcessList::createSystem() {
    return std::make_unique<ProcProcessList>();
}

} // namespace belmiq::runner
