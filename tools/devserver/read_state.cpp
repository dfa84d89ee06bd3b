/*
 * Decides whether a message mentions a user, ignoring case: by "@everyone", by their id or by
 * their display name.
 */
#include "tools/devserver/read_state.h"

#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

bool mentionsUser(const DemoState& demo, const Json& message, const QString& userId) {
    const QString text = textMember(message, "content").toLower();
    if (text.contains(QLatin1String("@everyone")) || text.contains(QLatin1Char('@') + userId.toLower()))
        return true;
    const QString name = textMember(demo.profiles.value(userId.toStdString(), Json::object()), "display_name");
    // An empty name is ruled out, since a bare "@" would match.
    return !name.isEmpty() && text.contains(QLatin1Char('@') + name.toLower());
}

} // namespace belmiq::devserver
