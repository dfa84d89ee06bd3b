#pragma once

#include <QString>

namespace belmiq {

// The storage namespace of a user: the first 16 hexadecimal digits of the SHA-256 of the
// UTF-8 user id, so stored keys do not spell out who used the device.
QString e2eeUserNamespace(const QString& userId);
// `prefix` + "@" + the namespace of `userId`.
QString e2eeUserKey(const QString& prefix, const QString& userId);
// The same + ":" + `item` (a peer or conversation id).
QString e2eeUserItemKey(const QString& prefix, const QString& userId, const QString& item);

} // namespace belmiq
