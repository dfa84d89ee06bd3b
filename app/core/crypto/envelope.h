#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// The binary envelopes of end-to-end encryption: layouts, parsing with its exact error
// texts, and the associated data that binds each kind to its context. Integers are
// big-endian; text forms are standard base64 with padding. Parsing throws EnvelopeException.
namespace belmiq {

class Identity;

// The 16 raw bytes of a user or conversation id: dashes removed, then exactly 32
// hexadecimal digits in either case. Throws "not a UUID: " and the text as given.
QByteArray uuidBytes(const QString& id);

// The encrypted body of a direct message (its `content_enc`).
struct MessageEnvelope {
    std::uint8_t version = 1;
    std::uint8_t algorithm = 1;
    std::uint32_t epoch = 0;
    QByteArray salt;   // 24 bytes
    QByteArray sealed; // ciphertext, then the tag

    static MessageEnvelope fromBase64(const QString& text);
    static MessageEnvelope fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
    QString toBase64() const;
};

// The bytes uploaded in place of an attachment file.
struct FileEnvelope {
    std::uint8_t version = 1;
    std::uint8_t algorithm = 1;
    QByteArray salt;   // 24 bytes
    QByteArray sealed; // ciphertext, then the tag

    static FileEnvelope fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
};

// A conversation key wrapped to one recipient (its `wrapped_key`); always 98 bytes.
struct WrapEnvelope {
    std::uint8_t version = 1;
    std::uint8_t algorithm = 1;
    QByteArray ephemeralPublicKey; // 32 bytes
    QByteArray salt;               // 16 bytes
    QByteArray sealed;             // 48 bytes

    static WrapEnvelope fromBase64(const QString& text);
    static WrapEnvelope fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
    QString toBase64() const;
};

// The identity seed sealed under the recovery phrase (the backup `blob`); always 73 bytes.
struct BackupEnvelope {
    std::uint8_t version = 1;
    std::uint8_t keyDerivation = 1;
    std::uint32_t memoryKib = 0;
    std::uint16_t iterations = 0;
    std::uint8_t parallelism = 0;
    QByteArray salt;   // 16 bytes
    QByteArray sealed; // 48 bytes

    static BackupEnvelope fromBase64(const QString& text);
    static BackupEnvelope fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
    QString toBase64() const;
};

// Another user's published identity (`identity_pub`): the 65-byte identity blob.
class PeerIdentity {
public:
    static PeerIdentity fromBase64(const QString& text);
    static PeerIdentity fromBytes(QByteArrayView bytes);
    // The own identity seen as a peer would see it.
    static PeerIdentity of(const Identity& identity);

    const QByteArray& x25519PublicKey() const { return _x25519PublicKey; }
    const QByteArray& ed25519PublicKey() const { return _ed25519PublicKey; }
    QByteArray toBytes() const;

private:
    PeerIdentity(QByteArray x25519PublicKey, QByteArray ed25519PublicKey);

    QByteArray _x25519PublicKey;
    QByteArray _ed25519PublicKey;
};

// Associated data of each envelope kind.
QByteArray messageAssociatedData(const QString& conversationId, const QString& senderId, std::uint32_t epoch);
QByteArray fileAssociatedData();
struct ConversationKeyParties {
    QString conversationId;
    std::uint32_t epoch = 0;
    QString senderId;
    QByteArray senderX25519PublicKey;
    QString recipientId;
    QByteArray recipientX25519PublicKey;
    QByteArray ephemeralPublicKey;
};
QByteArray conversationKeyAssociatedData(const ConversationKeyParties& parties);
QByteArray backupAssociatedData(std::uint32_t memoryKib, std::uint16_t iterations, std::uint8_t parallelism);

// The key schedule every envelope shares: HKDF-SHA-256(ikm, salt, info = associated data)
// gives 44 bytes, the AES-256 key and the GCM nonce, used with the same associated data.
// The derived bytes are wiped before returning.
QByteArray sealWithDerivedKey(QByteArrayView ikm, QByteArrayView salt, QByteArrayView associatedData,
                              QByteArrayView plaintext);
// Throws DecryptionFailure with `context` when the envelope does not open.
QByteArray openWithDerivedKey(QByteArrayView ikm, QByteArrayView salt, QByteArrayView associatedData,
                              const QString& context, QByteArrayView sealed);

} // namespace belmiq
