/*
 * Wraps a conversation key so that one recipient can open it, and unwraps it on the other side.
 * Each end computes the same two X25519 results, one with a one-time key and one with the sender's
 * identity key, and feeds them joined to the shared key schedule. The associated data ties the
 * wrap to its conversation, epoch, both parties and the one-time key.
 */
#include "core/crypto/key_wrap.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/envelope.h"
#include "core/crypto/identity.h"

namespace belmiq {

using namespace CryptoConstants;

namespace {

// dh1 followed by dh2: the input keying material of a wrap.
QByteArray wrapSecret(const X25519Pair& first, QByteArrayView firstPeer, const X25519Pair& second,
                      QByteArrayView secondPeer) {
    QByteArray dh1 = x25519Agree(first, firstPeer);
    const WipeOnExit wipeDh1(dh1);
    QByteArray dh2 = x25519Agree(second, secondPeer);
    const WipeOnExit wipeDh2(dh2);
    QByteArray secret;
    // Room for both 32-byte results up front: growing the array later could leave a copy of dh1 in
    // freed memory that no wipe reaches.
    secret.reserve(2 * kKeyLength);
    secret.append(dh1);
    secret.append(dh2);
    return secret;
}

} // namespace

QString wrapConversationKey(const QString& conversationId, QByteArrayView conversationKey, std::uint32_t epoch,
                            const PeerIdentity& recipient, const QString& recipientId, const Identity& sender,
                            const QString& senderId) {
    if (conversationKey.size() != kKeyLength)
        throw EnvelopeException(
            QStringLiteral("conversation key is %1 bytes, want %2").arg(conversationKey.size()).arg(kKeyLength));
    QByteArray ephemeralSeed = randomBytes(kKeyLength);
    const WipeOnExit wipeSeed(ephemeralSeed);
    const X25519Pair ephemeral = x25519FromSeed(ephemeralSeed);

    // The first agreement is new for each wrap. The second needs the sender's or the recipient's
    // private key, so a successful opening also tells the recipient who wrapped it.
    QByteArray secret = wrapSecret(ephemeral, recipient.x25519PublicKey(), sender.x25519(), recipient.x25519PublicKey());
    const WipeOnExit wipeSecret(secret);

    WrapEnvelope envelope;
    envelope.ephemeralPublicKey = ephemeral.publicKey();
    envelope.salt = randomBytes(kWrapSaltLength);
    const QByteArray aad = conversationKeyAssociatedData({conversationId, epoch, senderId, sender.x25519().publicKey(),
                                                          recipientId, recipient.x25519PublicKey(),
                                                          envelope.ephemeralPublicKey});
    envelope.sealed = sealWithDerivedKey(secret, envelope.salt, aad, conversationKey);
    return envelope.toBase64();
}

QByteArray unwrapConversationKey(const QString& conversationId, std::uint32_t epoch, const Identity& own,
                                 const QString& ownId, const PeerIdentity& sender, const QString& senderId,
                                 const QString& wrappedKey) {
    // Parsing and the id checks stay outside the try below, so a malformed wrap is reported as
    // EnvelopeException and not as a failed decryption.
    const WrapEnvelope envelope = WrapEnvelope::fromBase64(wrappedKey);
    const QByteArray aad = conversationKeyAssociatedData({conversationId, epoch, senderId, sender.x25519PublicKey(),
                                                          ownId, own.x25519().publicKey(),
                                                          envelope.ephemeralPublicKey});
    const QString context = QStringLiteral("conversation key");
    QByteArray secret;
    try {
        // Mirrors the wrapping side with the roles swapped: one-time key first, sender's identity
        // key second. The other order would give a different secret, and nothing would open.
        secret = wrapSecret(own.x25519(), envelope.ephemeralPublicKey, own.x25519(), sender.x25519PublicKey());
    } catch (const CryptoLibraryError&) {
        // A low-order or otherwise unusable key cannot have come from an honest sender.
        throw DecryptionFailure(context);
    }
    // Declared once the secret is filled; had wrapSecret thrown, the array would still be empty.
    const WipeOnExit wipeSecret(secret);
    return openWithDerivedKey(secret, envelope.salt, aad, context, envelope.sealed);
}

} // namespace belmiq
