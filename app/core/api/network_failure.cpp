/*
 * Sorts Qt's HTTP and socket error codes and the app's own exceptions into one set of categories,
 * and gives each category a printable name. The two overloads for codes are plain mappings that
 * fall back to unknown. The overload for exceptions mostly hands back the kind the exception was
 * built with, which is how a refused certificate stays tls: neither mapping of codes returns that
 * value.
 */
#include "core/api/network_failure.h"

#include "core/api/api_exception.h"
#include "core/api/http_client.h"

namespace belmiq {

QString networkFailureKindName(NetworkFailureKind kind) {
    // Preset so that unknown, or a value outside the enum, still gets a name. The switch has no
    // default, which lets compilers warn when a new kind lacks its case.
    const char* name = "unknown";
    switch (kind) {
    case NetworkFailureKind::dns: name = "dns"; break;
    case NetworkFailureKind::tls: name = "tls"; break;
    case NetworkFailureKind::tlsHandshake: name = "tlsHandshake"; break;
    case NetworkFailureKind::refused: name = "refused"; break;
    case NetworkFailureKind::timeout: name = "timeout"; break;
    case NetworkFailureKind::http: name = "http"; break;
    case NetworkFailureKind::notRivovur: name = "notRivovur"; break;
    case NetworkFailureKind::notBelmiq: name = "notBelmiq"; break;
    case NetworkFailureKind::unknown: break;
    }
    return QStringLiteral("NetworkFailureKind.") + QLatin1String(name);
}

NetworkFailureKind classifyNetworkFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return NetworkFailureKind::dns;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkFailureKind::tlsHandshake;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    // These two are no refusal by the server, but share its category: no connection came about.
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return NetworkFailureKind::refused;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return NetworkFailureKind::timeout;
    // RemoteHostClosedError ends here, so a dropped connection counts as unknown.
    default:
        return NetworkFailureKind::unknown;
    }
}

NetworkFailureKind classifyNetworkFailure(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        return NetworkFailureKind::dns;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
        return NetworkFailureKind::tlsHandshake;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::NetworkError:
        return NetworkFailureKind::refused;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return NetworkFailureKind::timeout;
    default:
        return NetworkFailureKind::unknown;
    }
}

NetworkFailureKind classifyNetworkFailure(const std::exception& error) {
    if (const auto* network = dynamic_cast<const NetworkException*>(&error))
        return network->kind;
    if (const auto* tls = dynamic_cast<const TlsError*>(&error))
        return tls->kind();
    if (const auto* client = dynamic_cast<const HttpClientError*>(&error))
        return client->kind();
    // This type carries no kind, so the category is fixed here. A connect time-out arrives as
    // HttpClientError with the kind timeout, and both waits end in the same category.
    if (dynamic_cast<const HttpTimeoutError*>(&error))
        return NetworkFailureKind::timeout;
    return NetworkFailureKind::unknown;
}

} // namespace belmiq
