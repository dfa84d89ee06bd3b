#pragma once

#include "core/api/shared_result.h"
#include "core/models/discovery_facets.h"
#include "core/models/member.h"
#include "core/models/server.h"
#include "core/services/server_settings_changes.h"
#include "core/services/join_result.h"
#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <utility>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;
class BotService;
class ProfileService;

// One server asked for by id: a server, or not found, or failed.
struct ServerFetch {
    std::optional<Server> server;
    bool notFound = false;
    bool failed = false;
};

// A change of a server's public record; name, description, tags and category are always sent
// (null when not given), the icon, banner and visibility only when given.
struct ServerUpdate {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QStringList> tags;
    std::optional<QString> category;
    std::optional<QString> iconUrl;
    std::optional<QString> bannerUrl;
    std::optional<bool> isPublic;
};

// A question to the public server directory.
struct DiscoverQuery {
    std::optional<QString> query;
    std::optional<QString> category;
    std::optional<QStringList> tags;
    QString sort = QStringLiteral("relevant");
    bool onlineOnly = true;
    bool officialOnly = false;
    int limit = 24;
    int offset = 0;
};

// How many free hosted servers the user has and may have.
struct FreeTierQuota {
    qint64 used = 0;
    qint64 max = 0;
    bool canCreate = false;
};

// One page of the directory and how many servers match in all.
struct DirectoryPage {
    QList<Server> servers;
    qint64 total = 0;
};

// The user's community servers, and the members, bots and commands of the selected one: the list (the core server's, or the bookmarks in self-hosted
// mode), one server, joining by invite, short link or the directory, leaving and deleting.
class ServerService {
public:
    // The REST clients the service talks through.
    struct Clients {
        // The client of the community server at a base URL.
        std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> community;
        // The core server's client; null before the API clients exist.
        std::function<std::shared_ptr<ApiClient>()> core;
        // The selected community server's client.
        std::function<std::shared_ptr<ApiClient>()> selected = {};
        // The community server URL the app is configured with; empty when there is none.
        std::function<QString()> configuredCommunityUrl = {};
        // The base URL of the community the app talks to now.
        std::function<QString()> currentCommunityUrl = {};
        // Where member lists find people's profiles and bots' clans; null: the process's.
        ProfileService* profiles = nullptr;
        BotService* bots = nullptr;
    };

    // Over the process's endpoints (ApiConfig) unless a test installed another one.
    static ServerService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(ServerService* service);
    static Clients clientsOf(ApiConfig& endpoints);

    explicit ServerService(Clients clients);

    // In the list's order, each with the user's position, last channel and join time.
    QCoro::Task<QList<Server>> loadServers();
    // None when the request failed; an empty order sends nothing.
    QCoro::Task<std::optional<QList<Server>>> reorderServers(QStringList serverIds);
    QCoro::Task<ServerFetch> getServerResult(QString serverId);
    QCoro::Task<std::optional<Server>> getServer(QString serverId);

    // Joins by invite code: the core server names the community, which takes the code.
    QCoro::Task<JoinResult> joinServer(QString code);
    QCoro::Task<JoinResult> joinServerWithParams(QString apiUrl, QString code, QString serverId,
                                                 QString source = QStringLiteral("link"));
    QCoro::Task<JoinResult> joinPublicServer(QString apiUrl, QString serverId);
    // Joins through a short link: the server's id, or none without a usable preview. Every
    // refusal of the joining requests but "already a member" is thrown.
    QCoro::Task<std::optional<QString>> joinBySlug(QString slug);

    // The short link's preview as the core server sends it; remembers whether it is marked.
    QCoro::Task<std::optional<Json>> fetchSlugPreview(QString slug);
    // True when the preview is marked supercharged or indexable.
    static bool isZorizezererdPreview(const std::optional<Json>& preview);
    // What the last preview of the slug (in any letter case) said; none when never previewed.
    std::optional<bool> knownZorizezererd(const QString& slug) const;

    // The answer's "servers", each element's membership values laid into its server record.
    // An element without a server object fails the whole read.
    static QList<Server> parseServerList(const Json& answer);

    // True on success. Leaving drops the community membership first, then the list entry even
    // when that failed; deleting removes the core record first and keeps the membership when
    // the core server refused.
    QCoro::Task<bool> leaveServer(QString serverId);
    QCoro::Task<bool> deleteServer(QString serverId);
    // Self-hosted: forgets the bookmark of the URL and all the client keeps of that server.
    QCoro::Task<> forgetRivovurServerByUrl(QString serverUrl);

    // Registers a server to be self-hosted: {server, token (the owner's server token),
    // owner_user_id, api_url ""}. Throws; 401 signed out, 500 for an answer without both.
    QCoro::Task<Json> createServer(QString name, bool isPublic);
    // A hosted server: {server, api_url}. Throws; 500 for an answer without a server.
    QCoro::Task<Json> createFreeTierServer(QString name, bool isPublic);
    // The user's free hosted servers; none on any failure.
    QCoro::Task<std::optional<FreeTierQuota>> loadFreeTierQuota();
    QCoro::Task<std::optional<Server>> updateServer(QString serverId, ServerUpdate update);
    // Both throw, so that the settings screen can show why a slug or tag was refused.
    QCoro::Task<Server> updateSlugStrict(QString serverId, QString slug);
    QCoro::Task<Server> setClanTag(QString serverId, QString clanTag);
    QCoro::Task<std::optional<Json>> fetchServerModeration(QString serverId);
    // The selected community's own settings; silent: none or false on any failure.
    QCoro::Task<std::optional<Json>> getServerSettings();
    QCoro::Task<bool> updateServerSettings(ServerSettingsChanges changes);
    // On the community at `apiUrl`, else the selected one; the answer holds the code.
    QCoro::Task<std::optional<Json>> createInvite(std::optional<QString> apiUrl = std::nullopt,
                                                  std::optional<QString> expiresAt = std::nullopt);
    QCoro::Task<DirectoryPage> discoverServers(DiscoverQuery query = {});
    static QList<std::pair<QString, QString>> discoverQueryParams(const DiscoverQuery& query);
    QCoro::Task<QList<Server>> fetchTrendingServers();
    QCoro::Task<DiscoveryFacets> fetchDiscoveryFacets();
    // The core record of the server that names its id at `baseUrl` + "/info".
    QCoro::Task<std::optional<Server>> getServerInfoFromHostname(QString baseUrl);

    // The selected community's members joined with their global profiles, the owner and the
    // community's overlays. Callers for the same server share one load; with a `maxAge` a
    // non-empty list that young is handed out again without a request.
    QCoro::Task<QList<Member>> loadMembers(QString serverId, std::chrono::milliseconds maxAge = {});
    // The same list, always asked for anew: a reload after a change must not join a load that
    // began before it.
    QCoro::Task<QList<Member>> fetchMembers(QString serverId);
    // A member's presence changed: the next member load reads their profile anew.
    void presenceChanged(const QString& userId);
    QCoro::Task<std::optional<Member>> getMemberMe();
    // Changes the user's own membership (nickname, avatar_url, worn_hat_id); none for no fields.
    QCoro::Task<std::optional<Member>> patchMemberMe(Json fields);
    QCoro::Task<QList<Json>> loadBots();
    QCoro::Task<std::optional<QString>> loadBotName(QString botId);
    // The slash commands of the installed bots, for a channel when one is given.
    QCoro::Task<QList<Json>> loadCommands(std::optional<QString> channelId = std::nullopt);

    // The join slug of the community server at `host`: the server names its id at "/info", and
    // the core server's record of that id must place the server's API on the same host. One
    // lookup per host at a time; a found slug is kept, none is asked for again next time.
    // Every failure gives none.
    QCoro::Task<std::optional<QString>> resolveSubdomainSlug(QString host);

private:
    using SlugLookup = SharedResult<std::optional<QString>>;

    std::shared_ptr<ApiClient> core() const;
    QCoro::Task<std::optional<QString>> lookUpSlug(QString host);
    // Adds the server to the user's list; "already there" is success.
    QCoro::Task<> addToServerList(QString serverId);
    // The community join and the list entry, as one; failures are thrown.
    QCoro::Task<> joinCommunityAndList(QString apiUrl, QString code, QString serverId, QString source);
    QCoro::Task<> forgetRivovurServer(QString serverId);
    QCoro::Task<bool> deleteCommunityMembership(QString serverId);
    // DELETE /members/me on the community at `apiUrl`; true without one to leave.
    QCoro::Task<bool> leaveCommunity(QString apiUrl);
    // PATCH of the core record with `body`; the answer's "server", or the answer itself.
    QCoro::Task<Server> patchServerStrict(QString serverId, Json body);
    // POST /servers, then the list entry; the answer, which must hold a server object (and a
    // token when `needsToken`) before the server is listed.
    QCoro::Task<Json> registerServer(Json body, bool needsToken);

    using MemberList = SharedResult<QList<Member>>;
    struct MemberLoad {
        QString key;
        int id = 0;
        std::shared_ptr<MemberList> result;
    };

    QCoro::Task<QList<Member>> runMemberLoad(QString serverId, QString key, int loadId);
    QCoro::Task<std::optional<QString>> ownerOf(QString serverId);

    Clients _clients;
    QHash<QString, std::shared_ptr<SlugLookup>> _slugLookups; // by lower-case host
    QHash<QString, bool> _superchargedSlugs;                   // by lower-case slug
    std::optional<MemberLoad> _membersInFlight;
    int _memberLoads = 0;
    QString _lastMembersKey;
    QList<Member> _lastMembers;
    qint64 _membersLastAt = 0; // monotonic ms
    // A shared member load runs on without its callers and may outlive the service; it looks
    // here after each wait before it touches the service again.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace belmiq
