/*
 * Keeps one account's server list as JSON text under a single preferences key. save() writes the
 * account id beside the list, and read() compares that id before it hands out any server. A
 * sign-out removes the key, while an expired session leaves it.
 */
#include "features/home/services/server_list_snapshot.h"

#include "core/api/token_manager.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"
#include "core/utils/preferences.h"
#include "core/utils/prefs_put.h"

namespace belmiq {

ServerListSnapshot::ServerListSnapshot(Preferences& preferences)
    : _preferences(preferences) {}

QList<Server> ServerListSnapshot::read(const QString& accountId) const {
    const std::optional<QString> stored = _preferences.getString(QString::fromLatin1(kKey));
    if (!stored || accountId.isEmpty())
        return {};
    QList<Server> servers;
    try {
        const Json snapshot = parseJson(stored->toUtf8());
        // The account is compared before a server is parsed. at() throws on a missing key, and the
        // handler below then drops even the servers already appended, so a damaged list reads as
        // empty and not as half a list.
        if (jsonToQString(snapshot.at("account")) != accountId)
            return {};
        for (const Json& server : snapshot.at("servers"))
            servers.append(Server::fromJson(server));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("The stored server list cannot be read: ") + errorText(error));
        return {};
    }
    return servers;
}

void ServerListSnapshot::save(const QString& accountId, const QList<Server>& servers) {
    if (accountId.isEmpty() || servers.isEmpty())
        return;
    Json list = Json::array();
    for (const Server& server : servers)
        list.push_back(server.toJson());
    const Json snapshot = {{"account", accountId}, {"servers", std::move(list)}};
    PrefsPut::putString(_preferences, QString::fromLatin1(kKey), QString::fromStdString(snapshot.dump()));
}

void ServerListSnapshot::forgetOnSignOut(TokenManager& tokens, QObject* context) {
    // The connection can outlive this object, so the lambda holds the preferences themselves and
    // not this. The preferences and the token manager must live as long as the connection.
    Preferences* preferences = &_preferences;
    QObject::connect(&tokens, &TokenManager::authStateChanged, context,
                     [&tokens, preferences](AuthStatus status) {
                         if (status != AuthStatus::authenticated && !tokens.sessionExpired())
                             preferences->remove(QString::fromLatin1(kKey));
                     });
}

} // namespace belmiq
