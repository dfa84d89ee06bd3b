/*
 * Builds storage keys in layers, so prefix "p" and item "x" give "p@", the user's 16 digits, then
 * ":x", and one user's items share a beginning.
 */
#include "core/crypto/e2ee_storage_keys.h"

#include "core/crypto/crypto_primitives.h"

namespace belmiq {

QString e2eeUserNamespace(const QString& userId) {
    return QString::fromLatin1(sha256(userId.toUtf8()).toHex().left(16));
}

QString e2eeUserKey(const QString& prefix, const QString& userId) {
    return prefix + u'@' + e2eeUserNamespace(userId);
}

QString e2eeUserItemKey(const QString& prefix, const QString& userId, const QString& item) {
    return e2eeUserKey(prefix, userId) + u':' + item;
}

} // namespace belmiq
