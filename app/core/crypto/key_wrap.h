#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace belmiq {

class Identity;
class PeerIdentity;

// Wraps a 32-byte conversation key to one recipient: X25519 with a fresh ephemeral key and
// with the sender's identity key, so only the recipient can open it and only if the named
// sender made it. Wrapping to oneself passes the own identity as both sides. Gives the
// base64 `wrapped_key`; throws EnvelopeException for a key that is not 32 bytes.
QString wrapConversationKey(const QString& conversationId, QByteArrayView conversationKey, std::uint32_t epoch,
                            const PeerIdentity& recipient, const QString& recipientId, const Identity& sender,
                            const QString& senderId);

// The 32-byte conversation key. Parse errors are EnvelopeException; every failure to open,
// a low-order key included, is DecryptionFailure "conversation key".
QByteArray unwrapConversationKey(const QString& conversationId, std::uint32_t epoch, const Identity& own,
                                 const QString& ownId, const PeerIdentity& sender, const QString& senderId,
                                 const QString& wrappedKey);

} // namespace belmiq
