/*
 * Seals and opens messages and files by the same route: a fresh salt goes into an envelope and,
 * with the associated data, into sealWithDerivedKey; opening parses the envelope and hands the
 * stored salt to openWithDerivedKey. Both directions must build the same associated data, or the
 * open fails. Keys come from the caller and are length-checked before sealing.
 */
#include "core/crypto/message_crypto.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/envelope.h"

namespace belmiq {

using namespace CryptoConstants;

namespace {

void checkKeyLength(QByteArrayView key, const char* what) {
    if (key.size() != kKeyLength)
        throw EnvelopeException(
            QStringLiteral("%1 is %2 bytes, want %3").arg(QString::fromLatin1(what)).arg(key.size()).arg(kKeyLength));
}

} // namespace

QString sealMessage(const QString& conversationId, QByteArrayView conversationKey, std::uint32_t epoch,
                    QByteArrayView plaintext, const QString& senderId) {
    checkKeyLength(conversationKey, "conversation key");
    MessageEnvelope envelope;
    envelope.epoch = epoch;
    envelope.salt = randomBytes(kMessageSaltLength);
    // The epoch is readable in the envelope and also bound here, so changing it there makes
    // openMessage build other associated data and fail.
    const QByteArray aad = messageAssociatedData(conversationId, senderId, epoch);
    envelope.sealed = sealWithDerivedKey(conversationKey, envelope.salt, aad, plaintext);
    return envelope.toBase64();
}

QByteArray openMessage(const QString& contentEnc, const QString& conversationId, QByteArrayView conversationKey,
                       const QString& senderId) {
    const MessageEnvelope envelope = MessageEnvelope::fromBase64(contentEnc);
    const QByteArray aad = messageAssociatedData(conversationId, senderId, envelope.epoch);
    return openWithDerivedKey(conversationKey, envelope.salt, aad, QStringLiteral("message"), envelope.sealed);
}

std::uint32_t peekEpoch(const QString& contentEnc) {
    // Parses the whole envelope, so malformed input throws here too. The epoch is unproven until
    // openMessage succeeds with it.
    return MessageEnvelope::fromBase64(contentEnc).epoch;
}

QByteArray generateFileKey() {
    return randomBytes(kKeyLength);
}

QByteArray sealFile(QByteArrayView plaintext, QByteArrayView fileKey) {
    checkKeyLength(fileKey, "file key");
    FileEnvelope envelope;
    envelope.salt = randomBytes(kFileSaltLength);
    // No conversation or sender goes in here: a file opens with its key alone.
    envelope.sealed = sealWithDerivedKey(fileKey, envelope.salt, fileAssociatedData(), plaintext);
    return envelope.toBytes();
}

QByteArray openFile(QByteArrayView envelopeBytes, QByteArrayView fileKey) {
    const FileEnvelope envelope = FileEnvelope::fromBytes(envelopeBytes);
    return openWithDerivedKey(fileKey, envelope.salt, fileAssociatedData(), QStringLiteral("attachment"),
                              envelope.sealed);
}

} // namespace belmiq
