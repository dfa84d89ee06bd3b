/*
 * Converts the binary envelopes to structs and back, and builds the associated data and derived
 * keys that seal them. Text passes through decodeEnvelopeBase64 into the type's fromBytes, which
 * checks the length before it reads a byte, then the leading version or prefix bytes, and then
 * slices the fields by fixed offsets. The toBytes methods write the same fields in the same order,
 * so both directions must change together. Parsing proves nothing about authenticity: that is
 * settled in openWithDerivedKey, which needs the associated data rebuilt byte for byte as it was
 * at sealing.
 */
#include "core/crypto/envelope.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/identity.h"

#include <QtEndian>

namespace belmiq {

using namespace CryptoConstants;

namespace {

// Standard base64 with padding; anything else is the caller's "not valid base64" message.
QByteArray decodeEnvelopeBase64(const QString& text, const char* field) {
    // Without the abort flag Qt would skip invalid characters. "QQ==" passes, while "QQ" decodes
    // in Qt but fails the multiple-of-four test. Empty text passes as zero bytes and is refused by
    // the length checks in fromBytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters outside Latin-1 into '?', which base64 rejects; Qt would
    // accept a missing padding, the format does not.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || text.size() % 4 != 0)
        throw EnvelopeException(QString::fromLatin1(field) + QStringLiteral(" is not valid base64"));
    return decoded.decoded;
}

QString base64Text(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// The cast keeps byte 0xFF at 255 where plain char is signed, which the comparisons and error
// texts rely on.
std::uint8_t byteAt(QByteArrayView bytes, qsizetype offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

// Reads four bytes without a bounds check, so the length check must come first. Unaligned offsets
// are fine for qFromBigEndian.
std::uint32_t u32At(QByteArrayView bytes, qsizetype offset) {
    return qFromBigEndian<quint32>(bytes.data() + offset);
}

std::uint16_t u16At(QByteArrayView bytes, qsizetype offset) {
    return qFromBigEndian<quint16>(bytes.data() + offset);
}

// Most significant byte first on any host: epoch 258 is appended as 00 00 01 02.
void appendU32(QByteArray& out, std::uint32_t value) {
    char buffer[4];
    qToBigEndian<quint32>(value, buffer);
    out.append(buffer, 4);
}

void appendU16(QByteArray& out, std::uint16_t value) {
    char buffer[2];
    qToBigEndian<quint16>(value, buffer);
    out.append(buffer, 2);
}

void appendVersionAndAlgorithm(QByteArray& out, std::uint8_t version, std::uint8_t algorithm) {
    out.append(char(version));
    out.append(char(algorithm));
}

// Version, then algorithm: each must be 1.
void checkVersionAndAlgorithm(QByteArrayView bytes, const QString& versionMessage, const QString& algorithmMessage) {
    if (byteAt(bytes, 0) != kEnvelopeVersion)
        throw EnvelopeException(versionMessage + QString::number(byteAt(bytes, 0)));
    if (byteAt(bytes, 1) != kEnvelopeAlgorithm)
        throw EnvelopeException(algorithmMessage + QString::number(byteAt(bytes, 1)));
}

void checkLength(QByteArrayView bytes, const char* what, int wanted) {
    if (bytes.size() != wanted)
        throw EnvelopeException(QStringLiteral("%1 is %2 bytes, want %3")
                                    .arg(QString::fromLatin1(what))
                                    .arg(bytes.size())
                                    .arg(wanted));
}

// ASCII ranges only: QChar::isDigit would also accept digits of other scripts, which do not
// survive toLatin1.
bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QByteArray uuidBytes(const QString& id) {
    QString digits = id;
    // Ids that differ only in dashes or letter case give the same 16 bytes, so both ends build
    // equal associated data from either spelling.
    digits.remove(u'-');
    if (digits.size() != 2 * kUuidLength || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        throw EnvelopeException(QStringLiteral("not a UUID: ") + id);
    // fromHex silently skips invalid characters, so without the check above a bad id would give a
    // shorter array instead of an error.
    return QByteArray::fromHex(digits.toLatin1());
}

MessageEnvelope MessageEnvelope::fromBase64(const QString& text) {
    return fromBytes(decodeEnvelopeBase64(text, "content_enc"));
}

MessageEnvelope MessageEnvelope::fromBytes(QByteArrayView bytes) {
    // An envelope with nothing after the header is refused too. Whether the sealed part is long
    // enough to hold a tag is not checked here.
    if (bytes.size() <= kMessageHeaderLength)
        throw EnvelopeException(QStringLiteral("message envelope too short"));
    checkVersionAndAlgorithm(bytes, QStringLiteral("unsupported envelope version "), QStringLiteral("unsupported alg "));
    // version and algorithm keep their defaults of 1, which the check above has just matched
    // against the input.
    MessageEnvelope envelope;
    envelope.epoch = u32At(bytes, 2);
    // With 24 bytes from offset 6, the salt ends before offset 30. toByteArray copies, so the
    // envelope outlives the viewed buffer, a temporary when called from fromBase64.
    envelope.salt = bytes.sliced(6, kMessageSaltLength).toByteArray();
    envelope.sealed = bytes.sliced(kMessageHeaderLength).toByteArray();
    return envelope;
}

// The format stores no field lengths, so the salt must already have its fixed size: a shorter one
// would shift the sealed bytes away from where fromBytes looks.
QByteArray MessageEnvelope::toBytes() const {
    QByteArray out;
    out.reserve(kMessageHeaderLength + sealed.size());
    appendVersionAndAlgorithm(out, version, algorithm);
    appendU32(out, epoch);
    out.append(salt);
    out.append(sealed);
    return out;
}

QString MessageEnvelope::toBase64() const {
    return base64Text(toBytes());
}

FileEnvelope FileEnvelope::fromBytes(QByteArrayView bytes) {
    if (bytes.size() <= kFileHeaderLength)
        throw EnvelopeException(QStringLiteral("file envelope too short"));
    checkVersionAndAlgorithm(bytes, QStringLiteral("unsupported file version "), QStringLiteral("unsupported file alg "));
    FileEnvelope envelope;
    // There is no epoch in this layout, so the salt directly follows the two leading bytes.
    envelope.salt = bytes.sliced(2, kFileSaltLength).toByteArray();
    envelope.sealed = bytes.sliced(kFileHeaderLength).toByteArray();
    return envelope;
}

QByteArray FileEnvelope::toBytes() const {
    QByteArray out;
    out.reserve(kFileHeaderLength + sealed.size());
    appendVersionAndAlgorithm(out, version, algorithm);
    out.append(salt);
    out.append(sealed);
    return out;
}

WrapEnvelope WrapEnvelope::fromBase64(const QString& text) {
    return fromBytes(decodeEnvelopeBase64(text, "wrapped_key"));
}

WrapEnvelope WrapEnvelope::fromBytes(QByteArrayView bytes) {
    // The exact size, 2 + 32 + 16 + 48 = 98, fixes the offsets at 2, 34 and 50 and lets the last
    // slice simply take the rest.
    checkLength(bytes, "wrap envelope", kWrapEnvelopeLength);
    checkVersionAndAlgorithm(bytes, QStringLiteral("unsupported wrap version "), QStringLiteral("unsupported wrap alg "));
    WrapEnvelope envelope;
    envelope.ephemeralPublicKey = bytes.sliced(2, kKeyLength).toByteArray();
    envelope.salt = bytes.sliced(2 + kKeyLength, kWrapSaltLength).toByteArray();
    envelope.sealed = bytes.sliced(2 + kKeyLength + kWrapSaltLength).toByteArray();
    return envelope;
}

QByteArray WrapEnvelope::toBytes() const {
    QByteArray out;
    out.reserve(kWrapEnvelopeLength);
    appendVersionAndAlgorithm(out, version, algorithm);
    out.append(ephemeralPublicKey);
    out.append(salt);
    out.append(sealed);
    return out;
}

QString WrapEnvelope::toBase64() const {
    return base64Text(toBytes());
}

BackupEnvelope BackupEnvelope::fromBase64(const QString& text) {
    return fromBytes(decodeEnvelopeBase64(text, "backup blob"));
}

BackupEnvelope BackupEnvelope::fromBytes(QByteArrayView bytes) {
    // The sum is 2 + 4 + 2 + 1 + 16 + 48 = 73, with the salt at 9 and the sealed seed at 25. The
    // cost numbers are passed on as read, with no limit applied here.
    checkLength(bytes, "backup envelope", kBackupEnvelopeLength);
    checkVersionAndAlgorithm(bytes, QStringLiteral("unsupported backup version "), QStringLiteral("unsupported kdf "));
    BackupEnvelope envelope;
    envelope.memoryKib = u32At(bytes, 2);
    envelope.iterations = u16At(bytes, 6);
    envelope.parallelism = byteAt(bytes, 8);
    envelope.salt = bytes.sliced(9, kBackupSaltLength).toByteArray();
    envelope.sealed = bytes.sliced(9 + kBackupSaltLength).toByteArray();
    return envelope;
}

QByteArray BackupEnvelope::toBytes() const {
    QByteArray out;
    out.reserve(kBackupEnvelopeLength);
    appendVersionAndAlgorithm(out, version, keyDerivation);
    appendU32(out, memoryKib);
    appendU16(out, iterations);
    out.append(char(parallelism));
    out.append(salt);
    out.append(sealed);
    return out;
}

QString BackupEnvelope::toBase64() const {
    return base64Text(toBytes());
}

PeerIdentity::PeerIdentity(QByteArray x25519PublicKey, QByteArray ed25519PublicKey)
    : _x25519PublicKey(std::move(x25519PublicKey)), _ed25519PublicKey(std::move(ed25519PublicKey)) {}

PeerIdentity PeerIdentity::fromBase64(const QString& text) {
    return fromBytes(decodeEnvelopeBase64(text, "identity_pub"));
}

// Checks size and prefix but not whether the keys are usable; an unusable X25519 key shows up when
// a key agreement is attempted.
PeerIdentity PeerIdentity::fromBytes(QByteArrayView bytes) {
    checkLength(bytes, "identity_pub", kIdentityBlobLength);
    if (byteAt(bytes, 0) != kIdentityBlobPrefix)
        throw EnvelopeException(QStringLiteral("unknown identity_pub prefix ") + QString::number(byteAt(bytes, 0)));
    return PeerIdentity(bytes.sliced(1, kKeyLength).toByteArray(), bytes.sliced(1 + kKeyLength).toByteArray());
}

PeerIdentity PeerIdentity::of(const Identity& identity) {
    return PeerIdentity(identity.x25519().publicKey(), identity.ed25519PublicKey());
}

QByteArray PeerIdentity::toBytes() const {
    return identityBlob(_x25519PublicKey, _ed25519PublicKey);
}

// After the label come 2 + 16 + 16 + 4 = 38 bytes of fixed-width fields, so different inputs
// cannot run together into the same bytes. Throws if either id is not a UUID.
QByteArray messageAssociatedData(const QString& conversationId, const QString& senderId, std::uint32_t epoch) {
    QByteArray aad;
    aad.reserve(50);
    aad.append(kMessageLabel);
    appendVersionAndAlgorithm(aad, kEnvelopeVersion, kEnvelopeAlgorithm);
    aad.append(uuidBytes(conversationId));
    aad.append(uuidBytes(senderId));
    appendU32(aad, epoch);
    return aad;
}

// Takes no ids, so the result is the same for every file; files differ by key material and salt.
QByteArray fileAssociatedData() {
    QByteArray aad;
    aad.append(kFileLabel);
    appendVersionAndAlgorithm(aad, kEnvelopeVersion, kEnvelopeAlgorithm);
    return aad;
}

// The sender is the party that wrapped the key, not whoever calls, so both ends must fill the
// roles alike. Reordering the fields would make existing wraps fail to open.
QByteArray conversationKeyAssociatedData(const ConversationKeyParties& parties) {
    QByteArray aad;
    aad.reserve(167);
    aad.append(kConversationKeyLabel);
    appendVersionAndAlgorithm(aad, kEnvelopeVersion, kEnvelopeAlgorithm);
    aad.append(uuidBytes(parties.conversationId));
    appendU32(aad, parties.epoch);
    aad.append(uuidBytes(parties.senderId));
    aad.append(parties.senderX25519PublicKey);
    aad.append(uuidBytes(parties.recipientId));
    aad.append(parties.recipientX25519PublicKey);
    aad.append(parties.ephemeralPublicKey);
    return aad;
}

// Binds the costs stored in the clear: a changed cost no longer matches the data used at sealing.
QByteArray backupAssociatedData(std::uint32_t memoryKib, std::uint16_t iterations, std::uint8_t parallelism) {
    QByteArray aad;
    aad.reserve(25);
    aad.append(kBackupLabel);
    appendVersionAndAlgorithm(aad, kEnvelopeVersion, kEnvelopeAlgorithm);
    appendU32(aad, memoryKib);
    appendU16(aad, iterations);
    aad.append(char(parallelism));
    return aad;
}

// The nonce is derived along with the key (32 + 12 bytes) and is not stored. Callers must
// therefore use a fresh salt per seal: the same ikm, salt and associated data would repeat both
// key and nonce, which GCM does not tolerate.
QByteArray sealWithDerivedKey(QByteArrayView ikm, QByteArrayView salt, QByteArrayView associatedData,
                              QByteArrayView plaintext) {
    QByteArray keyAndNonce = hkdfSha256(ikm, associatedData, kKeyAndNonceLength, salt);
    // Placed right after the derivation so that the bytes are also wiped if sealing throws. The
    // view below borrows this buffer and must not outlive it.
    const WipeOnExit wipeKey(keyAndNonce);
    const QByteArrayView view(keyAndNonce);
    return aesGcmSeal(associatedData, view.first(kKeyLength), view.sliced(kKeyLength), plaintext);
}

// Repeats the derivation of sealWithDerivedKey. A wrong ikm, salt or associated data leads to a
// different key, so it fails just as altered ciphertext does, and the error cannot tell them
// apart.
QByteArray openWithDerivedKey(QByteArrayView ikm, QByteArrayView salt, QByteArrayView associatedData,
                              const QString& context, QByteArrayView sealed) {
    QByteArray keyAndNonce = hkdfSha256(ikm, associatedData, kKeyAndNonceLength, salt);
    const WipeOnExit wipeKey(keyAndNonce);
    const QByteArrayView view(keyAndNonce);
    return aesGcmOpen(associatedData, context, view.first(kKeyLength), view.sliced(kKeyLength), sealed);
}

} // namespace belmiq
