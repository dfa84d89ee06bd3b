/*
 * Formats a refused certificate's address and fingerprint as text.
 */
#include "core/api/rejected_certificate.h"

#include <QStringList>

namespace belmiq {

QString RejectedCertificate::hostPort() const {
    return host + QLatin1Char(':') + QString::number(port);
}

QString RejectedCertificate::displayFingerprint() const {
    QStringList pairs;
    // Steps by two digits: "ab12" becomes "AB:12", and an empty fingerprint stays empty.
    for (qsizetype at = 0; at < sha256.size(); at += 2)
        pairs << sha256.mid(at, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}

} // namespace belmiq
