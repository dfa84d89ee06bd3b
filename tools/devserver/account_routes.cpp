/*
 * Small helpers that decode path arguments and look up users for the account routes.
 */
#include "tools/devserver/account_routes.h"

#include "tools/devserver/http_helpers.h"

#include <QUrl>

namespace belmiq::devserver {

QString accountPathArg(const QString& arg) {
    return QUrl::fromPercentEncoding(arg.toUtf8());
}

QString accountUserOf(const Json& claims) {
    return textMember(claims, "sub");
}

Json knownProfileOf(const DemoState& demo, const QString& userId) {
    const auto entry = demo.profiles.find(userId.toStdString());
    if (entry == demo.profiles.end() || !entry->is_object())
        return nullptr;
    // The id stands in for both members first, then the stored entry overrides them, so a stored
    // "username" wins.
    Json profile = {{"id", userId.toStdString()}, {"username", userId.toStdString()}};
    profile.update(*entry);
    return profile;
}

} // namespace belmiq::devserver
