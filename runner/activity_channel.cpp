#include "runner/activity_channel.h"

#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdlib>

namespace belmiq::runner {

namespace {

QHash<quint32, QString> namesByPid(const std::vector<ProcessEntry>& snapshot) {
    QHash<quint32, QString> names;
    for (const ProcessEntry& entry : snapshot)
        names.insert(entry.pid, entry.executableName);
    return names;
}

// A window id as strtoll reads it in base 10: leading blanks and a sign allowed, nothing
// after the digits, in range, not zero.
std::optional<quint64> parseWindowId(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(bytes.constData(), &end, 10);
    if (errno != 0 || end == bytes.constData() || *end != '\0' || value == 0)
        return std::nullopt;
    return static_cast<quint64>(value);
}

} // namespace

ActivityChannel::ActivityChannel(std::unique_ptr<ProcessList> processes, std::unique_ptr<WindowList> windows,
                                 quint32 ownPid)
    : _processes(std::move(processes))
    , _windows(std::move(windows))
    , _ownPid(ownPid)
    , _registration(QString::fromLatin1(kName),
                    [this](const engine::MethodCall& call, engine::MethodResult result) { handle(call, result); }) {}

QStringList ActivityChannel::runningProcessNames() const {
    QStringList names;
    for (const ProcessEntry& entry : _processes->snapshot())
        if (!_processes->hasEnded(entry.pid))
            names << entry.executableName;
    return names;
}

QVariantList ActivityChannel::windowedProcesses() const {
    const QHash<quint32, QString> names = namesByPid(_processes->snapshot());
    QVariantList result;
    QSet<QString> listed;
    for (const ListedWindow& window : _windows->windows()) {
        if (window.pid == 0 || window.pid == _ownPid || window.title.isEmpty())
            continue;
        const auto name = names.constFind(window.pid);
        if (name == names.constEnd() || listed.contains(*name))
            continue;
        listed.insert(*name);
        result << QVariantMap{{QStringLiteral("process"), *name}, {QStringLiteral("title"), window.title}};
    }
    return result;
}

QVariantMap ActivityChannel::windowProcessNames(const QVariant& ids) const {
    QVariantMap result;
    if (ids.typeId() != QMetaType::QVariantList && ids.typeId() != QMetaType::QStringList)
        return result;
    std::optional<QHash<quint32, QString>> names;
    for (const QVariant& element : ids.toList()) {
        if (element.typeId() != QMetaType::QString)
            continue;
        const QString text = element.toString();
        const auto id = text.isEmpty() ? std::nullopt : parseWindowId(text);
        if (!id)
            continue;
        const auto pid = _windows->processOfWindow(*id);
        if (!pid || *pid == 0)
            continue;
        // One snapshot per call, and only once some id names a live window.
        if (!names)
            names = namesByPid(_processes->snapshot());
        if (const auto name = names->constFind(*pid); name != names->constEnd())
            result.insert(text, *name);
    }
    return result;
}

void ActivityChannel::handle(const engine::MethodCall& call, const engine::MethodResult& result) const {
    if (call.method == QLatin1String("getRunningProcessNames"))
        result.success(runningProcessNames());
    else if (call.method == QLatin1String("getWindowedProcesses"))
        result.success(windowedProcesses());
    else if (call.method == QLatin1String("getWindowProcessNames"))
        result.success(windowProcessNames(call.arguments));
    else
        result.notImplemented();
}

} // namespace belmiq::runner
