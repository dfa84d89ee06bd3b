#pragma once

#include "core/crypto/crypto_primitives.h"

#include <QByteArray>
#include <QString>

namespace belmiq {

// The user's own identity keys, fully determined by a 32-byte seed: the X25519 pair for
// key agreement and the Ed25519 public key that is only published. Neither the seed nor
// the Ed25519 private key is kept.
class Identity {
public:
    // Throws EnvelopeException "identity seed is N bytes, want 32".
    static Identity fromSeed(QByteArrayView seed);

    const X25519Pair& x25519() const { return _x25519; }
    const QByteArray& ed25519PublicKey() const { return _ed25519PublicKey; }

    // 65 bytes: prefix 1, X25519 public key, Ed25519 public key.
    QByteArray publicKeyBlob() const;
    // Standard base64 of the blob (88 characters): the published `identity_pub`.
    QString publicKeyBase64() const;

private:
    Identity(X25519Pair x25519, QByteArray ed25519PublicKey);

    X25519Pair _x25519;
    QByteArray _ed25519PublicKey;
};

// The 65-byte blob from its two public keys.
QByteArray identityBlob(QByteArrayView x25519PublicKey, QByteArrayView ed25519PublicKey);

// 16 lowercase hexadecimal digits: the first 8 bytes of the blob's SHA-256. Names the
// identity whose seed a device stored, without revealing anything secret.
QString identityFingerprint(QByteArrayView blob);

// The identity seed of a recovery phrase's 16 entropy bytes (no length check: callers pass
// what phrase validation produced).
QByteArray identitySeedFromPhraseEntropy(QByteArrayView entropy);

} // namespace belmiq
