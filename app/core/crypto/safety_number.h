#pragma once

#include <QString>

namespace belmiq {

class PeerIdentity;

// Safety numbers: 60 digits two users compare to be sure no one stands between them. Both
// sides compute the same digits, whatever the order of the arguments.

// 30 digits of one user: 5200 rounds of SHA-512 over the identity blob and the user id.
QString userFingerprint(const PeerIdentity& identity, const QString& userId);
// Both users' fingerprints, the lower one first.
QString safetyNumber(const PeerIdentity& identityA, const QString& userIdA, const PeerIdentity& identityB,
                     const QString& userIdB);
// Groups of five separated by single spaces; a shorter last piece is dropped.
QString formatSafetyNumber(const QString& digits);
// Base64 of version 1 and both users' blobs and 16-byte ids, the smaller user id first.
// Throws EnvelopeException for an id that is not a UUID.
QString safetyNumberQrPayload(const PeerIdentity& identityA, const QString& userIdA, const PeerIdentity& identityB,
                              const QString& userIdB);

} // namespace belmiq
