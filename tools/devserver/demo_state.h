#pragma once

#include "tools/devserver/held_answer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The app's JSON alias, for its QString conversions (header-only).
#include "app/core/utils/json.h"

namespace belmiq::devserver {

using Json = nlohmann::ordered_json;

// The in-memory world the devserver serves: a small demo community to start from.
struct DemoState {
    Json users = Json::array();
    Json servers = Json::array();
    // By user id: that user's membership as "/members/me" answers it, and members laid over
    // the user's "/profiles/me".
    Json members = Json::object();
    // The bits of the community's @everyone role; every member holds them. None: the built-in set.
    std::optional<qint64> everyonePermissions;
    Json profiles = Json::object();
    // By user id: the user's server list, entries {server_id, position, last_channel_id, joined_at}.
    Json serverLists = Json::object();
    // While set, each read of "/me/servers" is answered with the list as it stood when it was
    // read, but only once a test lets it go (releaseHeldAnswers): a slow answer overtaken by a
    // later one.
    bool holdServerLists = false;
    std::vector<HeldAnswer> heldServerLists;
    // By invite code: the core server's record of a community's invite {server_id, api_url, name}.
    Json invites = Json::object();
    // By bot id: the developers' bots {id, owner_id, name, ..., secret, clan_server_id,
    // worn_banner_id, commands}.
    Json bots = Json::object();
    // How many free hosted servers one account may own.
    int freeServerLimit = 1;
    // The server this devserver answers for as a community server ("/info").
    QString communityServerId;
    // Every account finds these servers on its list the first time it reads the list.
    QStringList openServerIds;
    Json seatedUsers = Json::object(); // ids of the accounts already put on it
    // What the app posted to the analytics and crash-report stand-ins, in order.
    Json analyticsCaptures = Json::array();
    Json crashEnvelopes = Json::array();
    // The bodies of "/analytics/first-message", with the reporting user's id under "user_id".
    Json firstMessageReports = Json::array();

    static DemoState seeded();
    // The record in `servers` with this id, or null.
    Json* server(const QString& id);
    const Json* server(const QString& id) const;
};

// The name a user shows: the profile's display name, else its username, else the id.
std::string displayNameOf(const DemoState& demo, const std::string& userId);

} // namespace belmiq::devserver
