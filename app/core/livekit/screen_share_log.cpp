#include "core/livekit/screen_share_log.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QFile>

namespace belmiq {

namespace {

QString shareLogSetting() {
    return qEnvironmentVariable("BELMIQ_SHARE_LOG");
}

} // namespace

bool screenShareLogEnabled() {
    const QString setting = shareLogSetting();
    return !setting.isEmpty() && setting != QStringLiteral("0");
}

void screenShareLog(const QString& line) {
    if (!screenShareLogEnabled())
        return;
    debugPrint(line);
    const QString path = shareLogSetting();
    if (path == QStringLiteral("1"))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line +
                QLatin1Char('\n'))
                   .toUtf8());
}

} // namespace belmiq
