#pragma once

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

namespace belmiq {

// From now on every HTTP client and socket puts certificates that the system refused before
// the trust store's hook; before this, such certificates are simply refused.
void installCertificatePinning();

// Called by the HTTP client and the WebSocket client for each of their connections.
void attachCertificateHook(QNetworkAccessManager& manager);
void attachCertificateHook(QWebSocket& socket);

// The reply failed its handshake over a certificate that was refused.
bool certificateRefused(const QNetworkReply& reply);

} // namespace belmiq
