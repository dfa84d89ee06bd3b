#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace belmiq {

// The user-facing category of a failed exchange. The last three are set by the code that
// probes servers; classification yields the others.
enum class NetworkFailureKind { dns, tls, tlsHandshake, refused, timeout, http, notRivovur, notBelmiq, unknown };

// "NetworkFailureKind." + the value's name.
QString networkFailureKindName(NetworkFailureKind kind);

// Categories of Qt's error codes. A failed TLS handshake counts as tlsHandshake here; the HTTP
// and socket layers report a refused certificate as tls themselves.
NetworkFailureKind classifyNetworkFailure(QNetworkReply::NetworkError error);
NetworkFailureKind classifyNetworkFailure(QAbstractSocket::SocketError error);
// The category carried by the transport's own errors; unknown for any other error.
NetworkFailureKind classifyNetworkFailure(const std::exception& error);

} // namespace belmiq
