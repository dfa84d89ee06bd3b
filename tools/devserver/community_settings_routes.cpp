/*
 * Serves the community's settings and makes its invites, both kept in the shared membership state.
 * The handlers run inside the API's guard, which hands them the caller's claims. The two that
 * write check the caller's right first, then the body, and store something once both have passed.
 * An invite is stored under its code with the community and then made known to the core server.
 */
#include "tools/devserver/community_settings_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Each setting the community knows, and the JSON type its value must have.
bool isValidSetting(const std::string& key, const Json& value) {
    static const QStringList texts = {"server_name", "server_icon_url", "registration_mode", "welcome_channel_id",
                                      "welcome_message", "welcome_mode"};
    static const QStringList flags = {"push_notifications_enabled", "push_content_enabled", "push_sender_name_enabled",
                                      "show_voice_activity", "allow_external_emojis", "allow_personal_emojis",
                                      "allow_guest_join", "welcome_enabled"};
    static const QStringList counts = {"guest_autokick_days", "spam_max_messages_per_minute", "spam_timeout_seconds"};
    const QString name = QString::fromStdString(key);
    if (texts.contains(name))
        return value.is_string();
    if (flags.contains(name))
        return value.is_boolean();
    // The type is tested first because get<qint64>() throws on a text. 0 passes, while -1 and 1.5
    // are refused.
    if (counts.contains(name))
        return value.is_number_integer() && value.get<qint64>() >= 0;
    if (name == QLatin1String("welcome_image_urls"))
        return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& url) { return url.is_string(); });
    if (name == QLatin1String("welcome_image_overlays"))
        return value.is_object();
    // An unknown key is refused whatever its value, so a new setting has to be named in one of the
    // groups above before a patch may carry it.
    return false;
}

QString newInviteCode() {
    // The 32 signs leave out I, O, 0 and 1, which are easily mistaken for one another. sizeof
    // counts the closing null as well, 33 in all, so the draw is bounded by 32 and gives an index
    // from 0 to 31.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return code;
}

} // namespace

void addCommunitySettingsRoutes(const RouteContext& c, bool readable) {
    if (readable) {
        c.http.route("/settings", Method::Get, [c](const QHttpServerRequest& request) {
            return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
                return jsonResponse(c.community.membership.settings);
            });
        });
    }
    c.http.route("/settings", Method::Patch, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& patch) {
            const Json body = jsonBody(patch);
            // The emoji policy alone may also be set by a holder of the emoji-policy right.
            const bool onlyEmojiPolicy =
                body.is_object() && !body.empty() &&
                std::all_of(body.items().begin(), body.items().end(), [](const auto& item) {
                    return item.key() == "allow_personal_emojis" || item.key() == "allow_external_emojis";
                });
            const QString userId = userIdOf(claims);
            // An empty object does not count as an emoji-policy patch, though all_of would be true
            // of no keys at all. One other key spoils it too: allow_personal_emojis together with
            // welcome_enabled needs the manage-server right.
            if (!hasPermission(c.demo, userId, grant::manageServer) &&
                !(onlyEmojiPolicy && hasPermission(c.demo, userId, grant::manageEmojiPolicy)))
                return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
            // Every entry is checked before the first is stored, so a patch with one bad value
            // changes nothing, even if the entries before it were good.
            for (const auto& [key, value] : body.items())
                if (!isValidSetting(key, value))
                    return errorResponse(Status::BadRequest, QStringLiteral("invalid setting: ") + QString::fromStdString(key));
            Json& settings = c.community.membership.settings;
            for (const auto& [key, value] : body.items())
                settings[key] = value;
            return jsonResponse(settings);
        });
    });
    c.http.route("/invites", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& create) {
            const QString userId = userIdOf(claims);
            if (!hasPermission(c.demo, userId, grant::createInvite))
                return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
            const Json body = jsonBody(create);
            Json expiresAt = nullptr;
            if (body.contains("expires_at")) {
                // The text is checked as a moment in time but stored as it came. A time equal to
                // now is refused too.
                const QDateTime at = QDateTime::fromString(textMember(body, "expires_at"), Qt::ISODateWithMs);
                if (!at.isValid() || at <= QDateTime::currentDateTimeUtc())
                    return errorResponse(Status::BadRequest, QStringLiteral("expires_at must be a future time"));
                expiresAt = body["expires_at"];
            }
            Json maxUses = nullptr;
            // Leaving max_uses out stores null, but sending null is refused, as are 0 and 2.5: the
            // key's presence alone brings on the check.
            if (body.contains("max_uses")) {
                if (!body["max_uses"].is_number_integer() || body["max_uses"].get<qint64>() < 1)
                    return errorResponse(Status::BadRequest, QStringLiteral("max_uses must be a positive integer"));
                maxUses = body["max_uses"];
            }
            QString code = newInviteCode();
            while (c.community.membership.invites.contains(code))
                code = newInviteCode();
            Json invite = {{"id", c.community.membership.newId("inv-")},
                           {"code", code},
                           {"server_id", c.demo.communityServerId},
                           {"created_by", userId},
                           {"max_uses", maxUses},
                           {"uses", 0},
                           {"expires_at", expiresAt},
                           {"created_at", nextTimestamp()}};
            // The community's record holds the limits and the count of uses; the core record gets
            // the address and name as they stand at this moment. With no server record for
            // communityServerId, the community alone keeps the invite.
            c.community.membership.invites.insert(code, invite);
            // The core server learns of every invite, so that the code alone leads to this community.
            if (const Json* server = c.demo.server(c.demo.communityServerId))
                c.demo.invites[code.toStdString()] = {{"server_id", c.demo.communityServerId},
                                                      {"api_url", server->value("api_url", "")},
                                                      {"name", server->value("name", "")}};
            return jsonResponse(invite, Status::Created);
        });
    });
}

} // namespace belmiq::devserver
