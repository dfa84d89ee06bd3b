#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace belmiq {

// The last certificate the pinning hook refused, for the dialog that asks the user to trust it.
struct RejectedCertificate {
    QString host;
    int port = 0;
    // SHA-256 of the DER encoding, 64 lower-case hex digits.
    QString sha256;
    QString issuer;
    std::optional<QDateTime> notAfter;
    // A pin existed for this host and port: the certificate changed since it was trusted.
    bool hadPin = false;

    // The key of the pin table: host + ":" + port.
    QString hostPort() const;
    // Upper-case pairs joined with ":".
    QString displayFingerprint() const;
};

} // namespace belmiq
