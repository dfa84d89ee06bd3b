/*
 * Makes a fresh self-signed RSA certificate and its key in memory, for a TLS server built on Qt.
 * OpenSSL creates and signs them, and both then cross over to Qt's types as PEM text. A failed
 * check throws, and the owning pointers free whatever was made so far.
 */
#include "tools/devserver/tls_identity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace belmiq::devserver {

namespace {

constexpr long kValiditySeconds = 30L * 24 * 3600;

// The free function is part of the type, so the pointer stores no deleter and cannot be built
// without one.
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("cannot make the TLS certificate: ") + what);
}

// The bytes belong to the BIO, so they are copied; the result stays valid after the BIO is freed.
QByteArray pemOf(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

} // namespace

TlsIdentity TlsIdentity::generate(const QByteArray& hostName) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_RSA_gen(2048));
    check(key != nullptr, "key");
    Owned<X509, X509_free> certificate(X509_new());
    check(certificate != nullptr, "certificate");

    unsigned char serial[8];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7f; // positive
    Owned<BIGNUM, BN_free> serialNumber(BN_bin2bn(serial, sizeof serial, nullptr));
    check(serialNumber && BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(certificate.get())), "serial");
    // X.509 versions count from zero, so 2 means version 3.
    check(X509_set_version(certificate.get(), 2) == 1, "version");
    // Starting an hour back lets clients whose clock runs slightly behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
    check(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");

    // Points into the certificate and must not be freed separately.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Belmiq devserver"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(hostName.constData()),
                               -1, -1, 0);
    // Issuer equal to subject makes it self-issued.
    check(X509_set_issuer_name(certificate.get(), name) == 1, "issuer");
    // Signing comes last because the signature covers the fields set above.
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");

    Owned<BIO, BIO_free_all> certificatePem(BIO_new(BIO_s_mem()));
    Owned<BIO, BIO_free_all> keyPem(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(certificatePem.get(), certificate.get()) == 1, "PEM");
    // No cipher is given, so the key is written unencrypted and Qt can read it without a
    // passphrase.
    check(PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM");

    TlsIdentity identity{QSslCertificate(pemOf(certificatePem.get()), QSsl::Pem),
                         QSslKey(pemOf(keyPem.get()), QSsl::Rsa, QSsl::Pem)};
    // Qt reports unreadable PEM through null objects, not exceptions.
    check(!identity.certificate.isNull() && !identity.privateKey.isNull(), "Qt import");
    return identity;
}

} // namespace belmiq::devserver
