#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Sealing and opening of direct-message bodies and attachment files. Each seal draws its
// own salt and so its own key and nonce; nothing here keeps state.
namespace belmiq {

// The base64 `content_enc` of `plaintext` under the conversation key of `epoch`, bound to
// the conversation and the sender. Throws EnvelopeException for a key that is not 32 bytes
// or an id that is not a UUID.
QString sealMessage(const QString& conversationId, QByteArrayView conversationKey, std::uint32_t epoch,
                    QByteArrayView plaintext, const QString& senderId);
// The body bytes. Parse errors are EnvelopeException; anything that fails to open
// (another key, sender, conversation or epoch, a changed byte) is DecryptionFailure "message".
QByteArray openMessage(const QString& contentEnc, const QString& conversationId, QByteArrayView conversationKey,
                       const QString& senderId);
// The key epoch of an envelope, read without opening it.
std::uint32_t peekEpoch(const QString& contentEnc);

// A fresh random 32-byte key (for a file, or a new conversation key).
QByteArray generateFileKey();
// The FileEnvelope bytes of a whole file. Throws EnvelopeException for a key that is not 32 bytes.
QByteArray sealFile(QByteArrayView plaintext, QByteArrayView fileKey);
// The file. Parse errors are EnvelopeException; a failed open is DecryptionFailure "attachment".
QByteArray openFile(QByteArrayView envelopeBytes, QByteArrayView fileKey);

} // namespace belmiq
