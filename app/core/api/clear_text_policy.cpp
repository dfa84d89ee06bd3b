/*
 * Decides whether a URL may carry a session credential. TLS schemes pass at once, plain http and
 * ws pass for loopback hosts or for an address in the confirmed set, and any other scheme is
 * refused. Confirming, forgetting and checking must build the same key, or a confirmed server
 * would not be found again.
 */
#include "core/api/clear_text_policy.h"

#include <QHostAddress>

namespace belmiq {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

bool isPlainScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("ws");
}

// http://host and ws://host are the same server: the address is host and port.
QString plainAddressOf(const QUrl& url) {
    // A missing port becomes 80, so "Example" and "example:80" share the key "example:80".
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(80));
}

} // namespace

ClearTextPolicy& ClearTextPolicy::instance() {
    static ClearTextPolicy policy;
    return policy;
}

bool ClearTextPolicy::allowsCredentials(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return true;
    if (!isPlainScheme(scheme) || url.host().isEmpty())
        return false;
    return isLoopbackHost(url.host()) || _confirmed.contains(plainAddressOf(url));
}

void ClearTextPolicy::confirmPlainAddress(const QUrl& url) {
    if (isPlainScheme(url.scheme().toLower()) && !url.host().isEmpty())
        _confirmed.insert(plainAddressOf(url));
}

void ClearTextPolicy::forgetPlainAddress(const QUrl& url) {
    _confirmed.remove(plainAddressOf(url));
}

QString ClearTextPolicy::refusalText(const QUrl& url) {
    return QStringLiteral("Refusing to send the session to %1 over an unencrypted connection").arg(url.host());
}

} // namespace belmiq
