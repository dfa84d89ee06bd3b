/*
 * Serves per-user settings, voice volumes and feedback from JSON values held in memory. Each
 * handler runs inside signedIn, which supplies the user id that the tables are keyed by. Reads
 * turn a user's table into rows, and writes check the body before they touch the state.
 */
#include "tools/devserver/account_settings_routes.h"

#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {
using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Turns an object into an array of two-member rows: {"theme": "dark"} with "key" and "value" gives
// [{"key": "theme", "value": "dark"}]. An empty object gives an empty array.
Json rowsOf(const Json& table, const char* keyName, const char* valueName) {
    Json rows = Json::array();
    for (const auto& [key, value] : table.items())
        rows.push_back({{keyName, key}, {valueName, value}});
    return rows;
}
} // namespace

void AccountSettingsRoutes::addRoutes(QHttpServer& http) {
    http.route("/settings", Method::Get, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest&) {
            // Reading through value() with a default leaves the table alone, so a user without
            // settings gets an empty list and no entry.
            return jsonResponse({{"data", rowsOf(settings.value(user.toStdString(), Json::object()), "key", "value")}});
        });
    });
    http.route("/settings", Method::Put, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest& put) {
            const Json body = jsonBody(put);
            const QString key = textMember(body, "key");
            // contains() has to precede the indexing, because reading a missing member of a const
            // Json is undefined.
            if (key.isEmpty() || !body.contains("value") || !body["value"].is_string())
                return errorResponse(Status::BadRequest, QStringLiteral("key and value are required"));
            // Indexing creates the user's object on the first write, and a repeated key replaces
            // its earlier value.
            settings[user.toStdString()][key.toStdString()] = body["value"];
            return jsonResponse({{"key", key.toStdString()}, {"value", body["value"]}});
        });
    });
    http.route("/settings/<arg>", Method::Delete, [this](const QString& key, const QHttpServerRequest& request) {
        return signedIn(request, [this, key](const QString& user, const QHttpServerRequest&) {
            // The check keeps a delete from creating an entry for an unknown user. Deleting a key
            // that isn't there gets the same answer as a real delete.
            if (settings.contains(user.toStdString()))
                settings[user.toStdString()].erase(key.toStdString());
            return jsonResponse({{"deleted", true}});
        });
    });
    http.route("/settings/voice/volumes", Method::Get, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest&) {
            return jsonResponse(
                {{"data", rowsOf(volumes.value(user.toStdString(), Json::object()), "target_user_id", "volume")}});
        });
    });
    http.route("/settings/voice/volumes", Method::Put, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest& put) {
            const Json body = jsonBody(put);
            const QString target = textMember(body, "target_user_id");
            // Both ends of the range are accepted: 0 and 2 are stored, 2.1 is refused.
            if (target.isEmpty() || !body.contains("volume") || !body["volume"].is_number() ||
                body["volume"].get<double>() < 0 || body["volume"].get<double>() > 2)
                return errorResponse(Status::BadRequest, QStringLiteral("target_user_id and a volume of 0..2 are required"));
            volumes[user.toStdString()][target.toStdString()] = body["volume"];
            return jsonResponse({{"target_user_id", target.toStdString()}, {"volume", body["volume"]}});
        });
    });
    http.route("/feedback", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest& post) {
            Json body = jsonBody(post);
            // The mere presence of "rating" counts, whatever its value, and lifts the length rule.
            const bool rated = body.contains("rating");
            // Surrounding spaces don't count: 39 characters padded to 50 are still too short.
            if (!rated && textMember(body, "message").trimmed().size() < 40)
                return jsonResponse({{"error", "too_short"}}, Status::BadRequest);
            // Only unrated feedback can be granted, and only if this user has no earlier unrated
            // entry. A rating followed by two messages gives false, true, false.
            bool granted = !rated;
            for (const Json& earlier : feedback)
                if (earlier.value("user_id", "") == user.toStdString() && !earlier.contains("rating"))
                    granted = false;
            // Set after parsing, so it replaces any "user_id" the client sent. The append must
            // follow the loop above, or the new entry would count as an earlier one.
            body["user_id"] = user.toStdString();
            feedback.push_back(body);
            return jsonResponse({{"ok", true}, {"granted", granted}});
        });
    });
}

} // namespace belmiq::devserver
