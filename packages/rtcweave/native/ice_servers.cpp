/*
 * Rewrites each configured address by cutting it into scheme and rest, then joining the parts
 * again with "://" and, for TURN, the credentials. The first STUN address wins, while usable TURN
 * addresses are kept in the order given. An entry that does not fit is passed over without an
 * error, so the result can be empty.
 */
#include "rtcweave/native/ice_servers.h"

#include <QUrl>

namespace rtcweave::native {

namespace {

// "stun:host:port" and "turn:host:port?transport=udp" put the host right after the scheme.
QString iceServerRest(const QString& url, const QString& scheme) {
    // "turn:host:3478" has a scheme of 4 characters, so the rest starts at 5: "host:3478". Text
    // without a colon is all scheme and leaves an empty rest, which the caller skips.
    QString rest = url.mid(scheme.size() + 1);
    if (rest.startsWith(QLatin1String("//")))
        rest = rest.mid(2);
    return rest;
}

} // namespace

IceServerUris iceServerUris(const QVariantMap& configuration) {
    IceServerUris uris;
    for (const QVariant& entry : configuration.value(QStringLiteral("iceServers")).toList()) {
        const QVariantMap server = entry.toMap();
        QStringList urls;
        const QVariant given = server.value(QStringLiteral("urls"), server.value(QStringLiteral("url")));
        if (given.typeId() == QMetaType::QString)
            urls << given.toString();
        else
            urls = given.toStringList();
        // Escaped because ':' and '@' divide the URI: user "a:b" with password "p@q" becomes
        // "a%3Ab:p%40q@host".
        const QString user =
            QString::fromLatin1(QUrl::toPercentEncoding(server.value(QStringLiteral("username")).toString()));
        const QString password = QString::fromLatin1(
            QUrl::toPercentEncoding(server.value(QStringLiteral("credential")).toString()));
        for (const QString& raw : urls) {
            const QString url = raw.trimmed();
            const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
            const QString rest = iceServerRest(url, scheme);
            if (rest.isEmpty())
                continue;
            if (scheme == QLatin1String("stun") || scheme == QLatin1String("stuns")) {
                if (uris.stun.isEmpty())
                    uris.stun = QStringLiteral("stun://") + rest;
            } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
                // A relay without credentials cannot be used.
                if (user.isEmpty() || password.isEmpty())
                    continue;
                uris.turn << scheme + QStringLiteral("://") + user + u':' + password + u'@' + rest;
            }
        }
    }
    return uris;
}

} // namespace rtcweave::native
