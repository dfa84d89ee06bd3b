#pragma once

#include "core/api/rejected_certificate.h"

#include <QMap>
#include <QSslCertificate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

// Certificates the user trusted for self-hosted servers, one SHA-256 fingerprint per host and
// port, kept in secure storage under "rivovur_cert_pins". Consulted only for certificates the
// system refused: a certificate that verifies normally is accepted, pinned or not.
class TrustStore {
public:
    // The process's store unless a test installed another one.
    static TrustStore& instance();
    // Not owning; nullptr restores the process's store.
    static void setInstance(TrustStore* store);

    // Never fails: unreadable or undecodable pins give an empty table; a stored value that is
    // JSON but not an object leaves the table as it is.
    QCoro::Task<> load();
    QCoro::Task<> pin(QString hostPort, QString sha256);
    QCoro::Task<> unpin(QString hostPort);

    QMap<QString, QString> pins() const { return _pins; }
    // The last refusal, cleared.
    std::optional<RejectedCertificate> takeRejection();

    // The bad-certificate hook: true accepts exactly the pinned certificate of the endpoint;
    // anything else is refused and recorded as the last rejection.
    bool checkCertificate(const QSslCertificate& certificate, const QString& host, int port);

    static QString fingerprintOf(const QSslCertificate& certificate);

private:
    QCoro::Task<> persist();

    QMap<QString, QString> _pins;
    std::optional<RejectedCertificate> _lastRejection;
};

} // namespace belmiq
