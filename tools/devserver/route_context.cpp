/*
 * Decodes path arguments, reads the user id from claims and hands out rising timestamps.
 */
#include "tools/devserver/route_context.h"

#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

namespace belmiq::devserver {

QString pathArg(const QString& arg) {
    return QUrl::fromPercentEncoding(arg.toUtf8());
}

QString userIdOf(const Json& claims) {
    return textMember(claims, "sub");
}

QString nextTimestamp() {
    static qint64 lastMs = 0;
    // Three calls within millisecond 1000 give 1000, 1001 and 1002, and a clock set back still
    // moves forward.
    lastMs = std::max(QDateTime::currentMSecsSinceEpoch(), lastMs + 1);
    return QDateTime::fromMSecsSinceEpoch(lastMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace belmiq::devserver
