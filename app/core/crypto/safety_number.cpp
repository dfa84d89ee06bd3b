/*
 * Derives the comparison digits and the QR payload from two users' identities. Each user is hashed
 * alone into 30 digits, then the two results are joined in sorted order, so swapping the users
 * changes nothing. The user id is hashed as text, so both sides must spell it alike, letter case
 * included.
 */
#include "core/crypto/safety_number.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/envelope.h"

#include <QStringList>
#include <QtEndian>

namespace belmiq {

using namespace CryptoConstants;

namespace {

constexpr int kFingerprintChunks = 6;
constexpr int kChunkBytes = 5;
constexpr int kGroupLength = 5;

// A 40-bit big-endian chunk modulo 100000, as five digits.
QString chunkDigits(QByteArrayView chunk) {
    // Five bytes fit in 64 bits. 00 00 01 86 A5 is 100005, which leaves 5 and prints as "00005";
    // the zero padding keeps each chunk at five digits.
    quint64 value = 0;
    for (const char byte : chunk)
        value = (value << 8) | static_cast<unsigned char>(byte);
    return QStringLiteral("%1").arg(value % 100000, kGroupLength, 10, QLatin1Char('0'));
}

} // namespace

QString userFingerprint(const PeerIdentity& identity, const QString& userId) {
    const QByteArray blob = identity.toBytes();
    QByteArray input = kSafetyNumberPrefix.toByteArray() + blob + userId.toUtf8();
    QByteArray hash = sha512(input);
    // These rounds come on top of the first hash, and each mixes the blob in again.
    for (int round = 0; round < kSafetyNumberRounds; ++round)
        hash = sha512(hash + blob);
    QString digits;
    // Six chunks use the first 30 of the 64 hash bytes.
    for (int chunk = 0; chunk < kFingerprintChunks; ++chunk)
        digits += chunkDigits(QByteArrayView(hash).sliced(chunk * kChunkBytes, kChunkBytes));
    return digits;
}

QString safetyNumber(const PeerIdentity& identityA, const QString& userIdA, const PeerIdentity& identityB,
                     const QString& userIdB) {
    const QString a = userFingerprint(identityA, userIdA);
    const QString b = userFingerprint(identityB, userIdB);
    // Digit strings of equal length compare as their numbers would.
    return a > b ? b + a : a + b;
}

QString formatSafetyNumber(const QString& digits) {
    QStringList groups;
    for (qsizetype start = 0; start + kGroupLength <= digits.size(); start += kGroupLength)
        groups.append(digits.mid(start, kGroupLength));
    return groups.join(u' ');
}

QString safetyNumberQrPayload(const PeerIdentity& identityA, const QString& userIdA, const PeerIdentity& identityB,
                              const QString& userIdB) {
    // Sorted by id text, not by fingerprint, so the order can differ from safetyNumber's.
    const bool aFirst = userIdA <= userIdB;
    const auto append = [](QByteArray& out, const PeerIdentity& identity, const QString& userId) {
        out.append(identity.toBytes());
        out.append(uuidBytes(userId));
    };
    QByteArray payload(1, char(kSafetyNumberPayloadVersion));
    append(payload, aFirst ? identityA : identityB, aFirst ? userIdA : userIdB);
    append(payload, aFirst ? identityB : identityA, aFirst ? userIdB : userIdA);
    return QString::fromLatin1(payload.toBase64());
}

} // namespace belmiq
