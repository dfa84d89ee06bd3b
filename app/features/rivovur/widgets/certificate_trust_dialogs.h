#pragma once

#include "core/api/rejected_certificate.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

namespace belmiq {

// What the user is asked about a refused certificate.
enum class CertificateQuestion {
    trust,   // never pinned: trust it?
    changed, // differs from the pinned one: forget the old pin?
};

// The certificate of a self-hosted server (or of its voice server) with its fingerprint,
// issuer and validity, and the one positive answer; dismissing counts as no.
class CertificateTrustDialog : public QDialog {
    Q_OBJECT
public:
    CertificateTrustDialog(CertificateQuestion question, RejectedCertificate certificate, bool forMedia,
                           QWidget* parent = nullptr);
};

// True when the user trusted the certificate, which is then pinned for exactly its host and port.
QCoro::Task<bool> showCertificateTrustDialog(QWidget* parent, RejectedCertificate certificate, bool forMedia = false);
// True when the user forgot the old pin, which is then removed; the new one is never pinned here.
QCoro::Task<bool> showCertificateChangedDialog(QWidget* parent, RejectedCertificate certificate);

} // namespace belmiq
