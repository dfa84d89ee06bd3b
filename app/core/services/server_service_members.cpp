// ServerService: the selected community's members, its bots and their commands.
#include "core/services/server_service.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/cache/cache_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/models/channel_profile.h"
#include "core/services/bot_service.h"
#include "core/services/guarded_request.h"
#include "core/services/profile_service.h"
#include "core/services/request_path.h"
#include "core/services/rivovur_server_store.h"
#include "core/utils/clock.h"

namespace belmiq {

namespace {

// The nickname and avatar stay unset when the element gives none, while the two bot flags fall
// back to false, so an element without "is_bot" is treated as a person.
CommunityMemberOverlay overlayOfElement(const JsonReader& element) {
    CommunityMemberOverlay overlay;
    overlay.nickname = element.optText("nickname");
    overlay.avatarUrl = element.optText("avatar_url");
    overlay.isBot = element.optBool("is_bot").value_or(false);
    overlay.botOnline = element.optBool("bot_online").value_or(false);
    return overlay;
}

// A key the element lacks reads as null, so memberObject can name all its keys without checking
// each one first.
Json memberValue(const Json& element, const char* key) {
    return element.value(key, Json());
}

// The member object the Member record reads, from one element of "/members".
Json memberObject(const Json& element, const std::optional<QString>& ownerId, Json profiles) {
    const QString userId = JsonReader(element).text("user_id");
    // Missing or null roles become an empty array; any other value is passed on as it came.
    const auto roles = element.find("roles");
    // A null or missing join time is handed on as empty text, not as null.
    const Json joinedAt = memberValue(element, "joined_at");
    return {{"user_id", memberValue(element, "user_id")},
            {"member_id", memberValue(element, "id")},
            {"nickname", memberValue(element, "nickname")},
            {"avatar_url", memberValue(element, "avatar_url")},
            {"role", ownerId && userId == *ownerId ? "owner" : "member"},
            {"roles", roles != element.end() && !roles->is_null() ? *roles : Json::array()},
            {"worn_hat_id", memberValue(element, "worn_hat_id")},
            {"is_bot", memberValue(element, "is_bot")},
            {"bot_online", memberValue(element, "bot_online")},
            {"timed_out_until", memberValue(element, "timed_out_until")},
            {"profiles", std::move(profiles)},
            {"joined_at", joinedAt.is_null() ? Json("") : joinedAt}};
}

// Elements that are not objects are dropped without an error, so the result can be shorter than
// the list in the answer.
QList<Json> recordsOfList(const Json& answer, std::string_view key) {
    QList<Json> records;
    for (const Json& record : JsonReader(answer).array(key))
        if (record.is_object())
            records.append(record);
    return records;
}

} // namespace

QCoro::Task<QList<Member>> ServerService::loadMembers(QString serverId, std::chrono::milliseconds maxAge) {
    // "/members" is asked of the selected community and does not name the server, so the
    // community's URL belongs in the key: the same id under another URL must not share a load or a
    // kept list.
    const QString key = _clients.currentCommunityUrl() + QLatin1Char('|') + serverId;
    // A running load is joined before the age is looked at, so even a caller with no maxAge shares
    // it.
    if (_membersInFlight && _membersInFlight->key == key) {
        auto sharing = MemberList::wait(_membersInFlight->result);
        co_return co_await sharing;
    }
    const qint64 now = Clock::instance().monotonicMs();
    // The age limit is inclusive: with a maxAge of 5000 ms a list 5000 ms old is still handed out,
    // one of 5001 ms is not. An empty list is never reused, and since fetchMembers turns a failure
    // into an empty list, a failed load is tried again on the next call.
    if (maxAge.count() > 0 && _lastMembersKey == key && !_lastMembers.isEmpty() && now - _membersLastAt <= maxAge.count())
        co_return QList<Member>(_lastMembers); // a copy: co_return of a non-const lvalue moves from it
    const int loadId = ++_memberLoads;
    std::shared_ptr<MemberList> result = shareTask(runMemberLoad(serverId, key, loadId));
    // A load that finished without waiting has already passed its own clearing of the slot.
    // Storing it now would leave a finished load there, and later calls for the same key would
    // keep joining it instead of asking again.
    if (!result->isDone())
        _membersInFlight = MemberLoad{key, loadId, result};
    auto waiting = MemberList::wait(result);
    co_return co_await waiting;
}

QCoro::Task<QList<Member>> ServerService::runMemberLoad(QString serverId, QString key, int loadId) {
    // Taken before the first wait, while the service surely exists. Afterwards only this weak
    // pointer tells whether the members may still be touched; callers that share the load get
    // their list either way.
    const std::weak_ptr<bool> alive = _alive;
    auto fetching = fetchMembers(serverId);
    const QList<Member> members = co_await fetching;
    if (alive.expired())
        co_return members;
    // Key, list and time are set together with no wait between them, so the kept list always
    // matches its key. If load 1 for server A ends while load 2 for server B holds the slot, A's
    // list is kept but the ids differ and B's load stays joinable.
    _lastMembersKey = key;
    _lastMembers = members;
    _membersLastAt = Clock::instance().monotonicMs();
    // A newer load of another server may have taken the slot meanwhile.
    if (_membersInFlight && _membersInFlight->id == loadId)
        _membersInFlight.reset();
    co_return members;
}

void ServerService::presenceChanged(const QString& userId) {
    (_clients.profiles ? *_clients.profiles : ProfileService::instance()).invalidateCache(userId);
}

// The service is used only before the wait, so no look at _alive is needed after it. A failed
// request is not caught here; it surfaces in fetchMembers where the owner is awaited.
QCoro::Task<std::optional<QString>> ServerService::ownerOf(QString serverId) {
    if (AppModeController::isRivovur()) {
        const std::optional<RivovurBookmark> bookmark = RivovurServerStore::instance().byUrl(_clients.currentCommunityUrl());
        // Without a bookmark or an owner id in it there is no owner, and memberObject then gives
        // each member the role "member".
        if (!bookmark || bookmark->ownerId.isEmpty())
            co_return std::nullopt;
        co_return bookmark->ownerId;
    }
    auto fetching = core()->get(QStringLiteral("/servers/") + pathSegment(serverId));
    const Json record = co_await fetching;
    co_return JsonReader(record).optText("owner_id");
}

// Runs in three stages: the member list, then profiles and owner side by side, then the bots'
// clans, before the records are joined by user id. Any exception on the way gives an empty list,
// so callers cannot tell a failure from a community without members.
QCoro::Task<QList<Member>> ServerService::fetchMembers(QString serverId) {
    const std::weak_ptr<bool> alive = _alive;
    try {
        auto listing = _clients.selected()->get(QStringLiteral("/members"));
        const Json answer = co_await listing;
        if (alive.expired())
            co_return QList<Member>();
        const Json& elements = JsonReader(answer).array("members");
        if (elements.empty())
            co_return QList<Member>();
        QStringList userIds;
        QStringList botIds;
        for (const Json& element : elements) {
            const JsonReader reader(element);
            userIds.append(reader.text("user_id"));
            if (reader.optBool("is_bot") == true)
                botIds.append(reader.text("user_id"));
        }

        // The owner is asked for while the profiles load; both must succeed.
        auto owner = ownerOf(serverId);
        ProfileService& profileSource = _clients.profiles ? *_clients.profiles : ProfileService::instance();
        std::exception_ptr profileFailure;
        QHash<QString, User> profiles;
        // The profile error is held back so that the owner request, already started, is still
        // awaited before this method gives up.
        try {
            auto profileLoad = profileSource.getProfiles(userIds);
            profiles = co_await profileLoad;
        } catch (...) {
            profileFailure = std::current_exception();
        }
        // If both requests fail, the owner's exception is thrown here and the profile error is
        // dropped.
        const std::optional<QString> ownerId = co_await owner;
        if (profileFailure)
            std::rethrow_exception(profileFailure);
        if (alive.expired())
            co_return QList<Member>();

        BotService& botSource = _clients.bots ? *_clients.bots : BotService::instance();
        // Nothing is read from this result here; the wait only makes sure the load is over before
        // the members are built. From here on no member of the service is used, so _alive is not
        // looked at again.
        auto clans = botSource.loadBotClans(botIds);
        co_await clans;

        QList<Member> members;
        for (const Json& element : elements) {
            const JsonReader reader(element);
            const QString userId = reader.text("user_id");
            const CommunityMemberOverlay overlay = overlayOfElement(reader);
            // An element without a user id gets no overlay entry, as there is no key for it, but
            // it still becomes a member below.
            if (!userId.isEmpty())
                CacheManager::instance().memberOverlays.put(communityMemberOverlayKey(userId), overlay);
            // A known profile is combined with the overlay, and a bot without a profile is
            // described by its overlay alone. A person without a profile keeps the empty object.
            Json profileMap = Json::object();
            if (const auto profile = profiles.constFind(userId); profile != profiles.cend())
                profileMap = buildChannelProfileMap(*profile, overlay);
            else if (overlay.isBot)
                profileMap = buildBotProfileMap(overlay);
            members.append(Member::fromJson(memberObject(element, ownerId, std::move(profileMap))));
        }
        // Told once after the loop, when all overlays are in the cache, rather than once per
        // member.
        notifyCommunityOverlaysChanged();
        co_return members;
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("loadMembers"), std::current_exception(), false);
    }
    co_return QList<Member>();
}

QCoro::Task<std::optional<Member>> ServerService::getMemberMe() {
    auto fetching = guardedRequest(QStringLiteral("getMemberMe"), std::optional<Member>(),
                                   _clients.selected()->get(QStringLiteral("/members/me")),
                                   [](const Json& answer) { return std::optional(Member::fromJson(answer)); });
    co_return co_await fetching;
}

QCoro::Task<std::optional<Member>> ServerService::patchMemberMe(Json fields) {
    // Nothing is sent in this case, so an empty result does not by itself mean that the server
    // refused the change.
    if (!fields.is_object() || fields.empty())
        co_return std::nullopt;
    auto patching = guardedRequest(QStringLiteral("patchMemberMe"), std::optional<Member>(),
                                   _clients.selected()->patch(QStringLiteral("/members/me"), std::move(fields)),
                                   [](const Json& answer) { return std::optional(Member::fromJson(answer)); });
    co_return co_await patching;
}

QCoro::Task<QList<Json>> ServerService::loadBots() {
    auto loading = guardedRequest(QStringLiteral("loadBots"), QList<Json>(),
                                  _clients.selected()->get(QStringLiteral("/bots")),
                                  [](const Json& answer) { return recordsOfList(answer, "bots"); });
    co_return co_await loading;
}

QCoro::Task<std::optional<QString>> ServerService::loadBotName(QString botId) {
    auto loading = guardedRequest(QStringLiteral("loadBotName"), std::optional<QString>(),
                                  _clients.selected()->get(QStringLiteral("/bots/") + pathSegment(botId)),
                                  [](const Json& answer) { return JsonReader(answer).optText("name"); });
    co_return co_await loading;
}

QCoro::Task<QList<Json>> ServerService::loadCommands(std::optional<QString> channelId) {
    QList<std::pair<QString, QString>> query;
    // An empty channel id counts as no channel, and the parameter is left out altogether.
    if (channelId && !channelId->isEmpty())
        query.append({QStringLiteral("channel_id"), *channelId});
    auto loading = guardedRequest(QStringLiteral("loadCommands"), QList<Json>(),
                                  _clients.selected()->get(QStringLiteral("/commands"), query),
                                  [](const Json& answer) { return recordsOfList(answer, "commands"); });
    co_return co_await loading;
}

} // namespace belmiq
