/*
 * Expands one seed into the user's identity keys and lays out their public halves for publishing
 * and fingerprinting. The chain is deterministic: phrase entropy gives the seed, and the seed
 * gives both keys, so changing a label would give existing users a different identity.
 */
#include "core/crypto/identity.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"

namespace belmiq {

using namespace CryptoConstants;

Identity::Identity(X25519Pair x25519, QByteArray ed25519PublicKey)
    : _x25519(std::move(x25519)), _ed25519PublicKey(std::move(ed25519PublicKey)) {}

Identity Identity::fromSeed(QByteArrayView seed) {
    if (seed.size() != kKeyLength)
        throw EnvelopeException(QStringLiteral("identity seed is %1 bytes, want %2").arg(seed.size()).arg(kKeyLength));
    // Separate labels make the two derived seeds independent, so one raw key never serves both
    // curves. Each is wiped even if a later step throws.
    QByteArray x25519Seed = hkdfSha256(seed, kIdentityX25519Label, kKeyLength);
    const WipeOnExit wipeX25519(x25519Seed);
    QByteArray ed25519Seed = hkdfSha256(seed, kIdentityEd25519Label, kKeyLength);
    const WipeOnExit wipeEd25519(ed25519Seed);
    return Identity(x25519FromSeed(x25519Seed), ed25519PublicKeyFromSeed(ed25519Seed));
}

QByteArray Identity::publicKeyBlob() const {
    return identityBlob(_x25519.publicKey(), _ed25519PublicKey);
}

QString Identity::publicKeyBase64() const {
    return QString::fromLatin1(publicKeyBlob().toBase64());
}

// Lengths are not checked: callers must pass 32-byte keys to get 1 + 32 + 32 = 65 bytes.
QByteArray identityBlob(QByteArrayView x25519PublicKey, QByteArrayView ed25519PublicKey) {
    QByteArray blob;
    blob.reserve(kIdentityBlobLength);
    blob.append(char(kIdentityBlobPrefix));
    blob.append(x25519PublicKey);
    blob.append(ed25519PublicKey);
    return blob;
}

QString identityFingerprint(QByteArrayView blob) {
    return QString::fromLatin1(sha256(blob).first(8).toHex());
}

QByteArray identitySeedFromPhraseEntropy(QByteArrayView entropy) {
    return hkdfSha256(entropy, kIdentitySeedLabel, kKeyLength);
}

} // namespace belmiq
