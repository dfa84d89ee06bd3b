/*
 * Turns a password into a salted hash and checks later attempts by deriving again with the stored
 * salt.
 */
#include "tools/devserver/stored_password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace belmiq::devserver {

namespace {

// Shared by storing and checking: other rounds or another length would stop stored hashes from
// matching.
QByteArray derivePasswordHash(const QString& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 2000, 32);
}

} // namespace

StoredPassword StoredPassword::of(const QString& password) {
    StoredPassword stored;
    stored.salt = QByteArray(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(stored.salt.begin(), stored.salt.end());
    stored.hash = derivePasswordHash(password, stored.salt);
    return stored;
}

bool StoredPassword::matches(const QString& password) const {
    const QByteArray candidate = derivePasswordHash(password, salt);
    // An unset password matches nothing, and equal sizes keep the loop within both arrays.
    if (!isSet() || candidate.size() != hash.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ hash[i]);
    return difference == 0;
}

} // namespace belmiq::devserver
