/*
 * Keeps uploaded files in memory and decides which of their addresses still work. One counter
 * numbers signatures and expiries alike, so a larger number is always the later one.
 */
#include "tools/devserver/stored_objects.h"

#include <QUrl>

namespace belmiq::devserver {

namespace {

QString storedObjectAddress(const QString& key) {
    return QStringLiteral("/files/") + key;
}

} // namespace

// Uploading to an existing key replaces the file and puts its bound back to 0.
QString StoredObjects::put(const QString& key, QByteArray bytes, QByteArray contentType) {
    objects.insert(key, {std::move(bytes), std::move(contentType), 0});
    return storedObjectAddress(key);
}

std::optional<QString> StoredObjects::presign(const QString& key) {
    if (!objects.contains(key))
        return std::nullopt;
    return storedObjectAddress(key) + QStringLiteral("?sig=") + QString::number(nextSignature++);
}

// After an upload and a presign (sig=1), expiring sets the bound to 2: 0 and 1 are refused, and
// the next presign gives 3.
void StoredObjects::expire(const QString& key) {
    if (const auto found = objects.find(key); found != objects.end())
        found->firstValidSignature = nextSignature++;
}

bool isOwnPictureAddress(const QString& text) {
    if (text.isEmpty())
        return true;
    const QUrl address(text, QUrl::StrictMode);
    if (!address.isValid() || !address.path().startsWith(QLatin1String("/files/")))
        return false;
    // A dot segment, written or escaped, would step out of the stored files to another route.
    for (const QString& segment : address.path(QUrl::FullyDecoded).split(u'/'))
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    // "//host/files/x" has no scheme and so counts as relative, yet it names another host.
    if (address.isRelative())
        return address.host().isEmpty();
    return (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")) &&
           address.host() == QLatin1String("127.0.0.1") && address.userInfo().isEmpty();
}

// The pointer leads into the hash and holds only until the hash changes.
const StoredObjects::Object* StoredObjects::serve(const QString& key, qint64 signature) const {
    const auto found = objects.constFind(key);
    if (found == objects.cend() || signature < found->firstValidSignature)
        return nullptr;
    return &*found;
}

} // namespace belmiq::devserver
