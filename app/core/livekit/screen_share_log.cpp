/*
 * Turns one environment setting into a process-wide target and sends each diagnostic line through
 * it: first to the debug output, then, when a path is set, to the end of that file, which is
 * opened anew for each line.
 */
#include "core/livekit/screen_share_log.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QFile>

namespace belmiq {

ScreenShareLogTarget ScreenShareLogTarget::parse(const QString& text) {
    const QString setting = text.trimmed();
    if (setting.isEmpty() || setting == u"0")
        return {};
    if (setting == u"1")
        return {true, std::nullopt};
    // Only the exact texts 0 and 1 act as switches: " 1 " gives no file, while "true" gives a file
    // named true.
    return {true, setting};
}

const ScreenShareLogTarget& ScreenShareLogTarget::process() {
    static const ScreenShareLogTarget target = parse(qEnvironmentVariable("BELMIQ_SHARE_LOG"));
    return target;
}

bool screenShareLogEnabled() {
    return ScreenShareLogTarget::process().enabled;
}

void screenShareLog(const QString& line) {
    const ScreenShareLogTarget& target = ScreenShareLogTarget::process();
    if (!target.enabled)
        return;
    debugPrint(line);
    if (!target.path)
        return;
    QFile file(*target.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line +
                QLatin1Char('\n'))
                   .toUtf8());
}

} // namespace belmiq
