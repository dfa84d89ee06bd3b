#pragma once

#include <QSslCertificate>
#include <QSslKey>

namespace belmiq::devserver {

// A self-signed certificate for 127.0.0.1 (or another host name), made fresh at every start,
// so that clients see a certificate their system does not trust (the case certificate pinning
// is for).
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey privateKey;

    // Throws std::runtime_error when OpenSSL cannot make one.
    static TlsIdentity generate(const QByteArray& hostName = "127.0.0.1");
};

} // namespace belmiq::devserver
