#include "core/api/certificate_pinning.h"

#include "core/api/trust_store.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QWebSocket>

namespace belmiq {

namespace {

bool pinningInstalled = false;
const char* const kRefusedProperty = "belmiq_certificate_refused";

bool accepts(const QSslCertificate& peer, const QList<QSslError>& errors, const QUrl& url) {
    if (!pinningInstalled)
        return false;
    const QSslCertificate certificate = peer.isNull() && !errors.isEmpty() ? errors.first().certificate() : peer;
    return TrustStore::instance().checkCertificate(certificate, url.host(), url.port(443));
}

} // namespace

void installCertificatePinning() {
    pinningInstalled = true;
}

void attachCertificateHook(QNetworkAccessManager& manager) {
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors, &manager,
                     [](QNetworkReply* reply, const QList<QSslError>& errors) {
                         if (accepts(reply->sslConfiguration().peerCertificate(), errors, reply->url()))
                             reply->ignoreSslErrors();
                         else
                             reply->setProperty(kRefusedProperty, true);
                     });
}

void attachCertificateHook(QWebSocket& socket) {
    QObject::connect(&socket, &QWebSocket::sslErrors, &socket, [&socket](const QList<QSslError>& errors) {
        if (accepts(socket.sslConfiguration().peerCertificate(), errors, socket.requestUrl()))
            socket.ignoreSslErrors();
    });
}

bool certificateRefused(const QNetworkReply& reply) {
    return reply.property(kRefusedProperty).toBool();
}

} // namespace belmiq
