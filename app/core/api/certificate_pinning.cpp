#include "core/api/certificate_pinning.h"

#include "core/api/trust_store.h"
#include "core/config/env.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QWebSocket>

namespace belmiq {

namespace {

bool pinningInstalled = false;
const char* const kRefusedProperty = "belmiq_certificate_refused";

// Pins are made for self-hosted servers and the media hosts they name. The core server and the
// site that serves updates are held to the system's trust alone, whatever host a self-hosted
// server named and the user trusted.
bool isOnHost(const QUrl& url, const QString& host) {
    return !host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0;
}

bool mayBePinned(const QUrl& url) {
    return !isOnHost(url, QUrl(env(QStringLiteral("CORE_SERVER_URL"))).host()) &&
           !isOnHost(url, QStringLiteral(BELMIQ_DOWNLOAD_HOST));
}

bool accepts(const QSslCertificate& peer, const QList<QSslError>& errors, const QUrl& url) {
    if (!pinningInstalled || !mayBePinned(url))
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
