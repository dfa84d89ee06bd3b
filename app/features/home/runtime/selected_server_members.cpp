/*
 * Keeps the member-derived part of the home state in step with the selected server.
 * followSelectedServer() picks the provider to listen to, takeFollowedMembers() passes on its list
 * once there is one, and onServerMembersLoaded() computes avatars, bot names, mention patterns and
 * permissions from it and stores them in one update. Bot names also come from two requests, one
 * for the whole list and one for a single identity, and share the voiceDisplayNames map with the
 * member list.
 */
#include "features/home/runtime/selected_server_members.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/models/permissions.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/server_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/event_fields.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/home_services.h"
#include "features/servers/providers/server_providers.h"

namespace belmiq {

SelectedServerMembers::SelectedServerMembers(HomeState& state, HomeServices& services, RuntimeServices& runtime,
                                             QObject* parent)
    : QObject(parent), _state(state), _services(services), _runtime(runtime) {}

void SelectedServerMembers::followSelectedServer() {
    const HomeStateData& data = _state.data();
    const std::optional<Server>& server = data.selectedServer;
    // Reachability must be known to be true: while it is still unset, the comparison fails and
    // nothing is followed.
    const bool shown = server && !data.showHome && data.serverReachable == true && !data.kickedBanned.contains(server->id);
    Provider<QList<Member>>* provider = shown ? &ServerProviders::instance().members().at(server->id) : nullptr;
    if (provider == _followed)
        return;
    unfollow();
    if (!provider)
        return;
    // Stored before the calls below, because taking the members updates the state, which can call
    // this method again; the comparison above then ends the nested call.
    _followed = provider;
    connect(provider, &ProviderBase::changed, this, &SelectedServerMembers::takeFollowedMembers);
    // Asked once the server answers, so the request goes to its community.
    if (_botNamesServerId != server->id) {
        // Kept apart from the followed provider, so leaving for the home view and coming back to
        // the same server does not ask again. Going from server A to B and back to A does.
        _botNamesServerId = server->id;
        spawn(loadVoiceBotDisplayNames(), this, QStringLiteral("loading voice bot names"));
    }
    provider->ensure();
    // Takes a list the provider already holds, for which no change signal need come.
    takeFollowedMembers();
}

void SelectedServerMembers::unfollow() {
    // The QPointer turns null when the provider is destroyed, so there is then nothing to
    // disconnect.
    if (_followed)
        disconnect(_followed, nullptr, this, nullptr);
    _followed = nullptr;
}

void SelectedServerMembers::takeFollowedMembers() {
    if (_followed && _followed->value())
        onServerMembersLoaded(*_followed->value());
}

void SelectedServerMembers::onServerMembersLoaded(const QList<Member>& members) {
    const std::optional<Server> server = _state.data().selectedServer;
    const std::optional<QString> myId = _services.tokens.currentUserId();
    if (!server || !myId)
        return;
    QHash<QString, QString> avatars;
    // The two voice maps start from what is known, so entries learned elsewhere survive; the
    // avatars above start empty, so members who left drop out.
    QHash<QString, QString> botNames = _state.data().voiceDisplayNames;
    QHash<QString, QString> voiceAvatars = _state.data().voiceAvatars;
    const Member* own = nullptr;
    for (const Member& member : members) {
        if (member.userId.isEmpty())
            continue;
        const QString avatar = member.effectiveAvatarUrl().value_or(QString());
        if (!avatar.isEmpty())
            avatars.insert(member.userId, avatar);
        if (member.isBot) {
            // Bots appear in voice under a prefixed identity: user id "7" becomes "bot:7".
            const QString identity = QString::fromLatin1(kBotPrefix) + member.userId;
            botNames.insert(identity, member.effectiveName());
            if (!avatar.isEmpty())
                voiceAvatars.insert(identity, avatar);
        }
        if (member.userId == *myId)
            own = &member;
    }
    if (own) {
        const QStringList names = buildMentionPatterns(*own, _state.data().username);
        _runtime.mentions.setPatterns(_services.endpoints.currentCommunityBaseUrl(),
                                      QSet<QString>(names.begin(), names.end()));
    }
    // The own member row is null when the list does not hold the user; ownership is judged from
    // the server itself and does not need that row.
    const qint64 permissions = effectiveMemberPermissions(server->ownerId == *myId, own);
    _state.update([&](HomeStateData& data) {
        data.memberAvatars = std::move(avatars);
        data.voiceDisplayNames = std::move(botNames);
        data.voiceAvatars = std::move(voiceAvatars);
        data.myPermissions = permissions;
        data.serverMembers = members;
        // Set together with the list, so a reader can tell which server the members belong to.
        data.serverMembersServerId = server->id;
        ++data.membersVersion;
    });
}

QCoro::Task<> SelectedServerMembers::loadVoiceBotDisplayNames() {
    StillShown shown(this);
    QList<Json> bots;
    try {
        bots = co_await _services.servers.loadBots();
    } catch (const std::exception&) {
        co_return; // the names stay as they were
    }
    if (!shown)
        co_return;
    QHash<QString, QString> names;
    for (const Json& bot : std::as_const(bots))
        names.insert(QString::fromLatin1(kBotPrefix) + eventText(bot, "id"),
                     eventField(bot, "name").value_or(QStringLiteral("Bot")));
    // Replaces the whole map, so names from a former server do not stay behind.
    _state.update([&](HomeStateData& data) { data.voiceDisplayNames = std::move(names); });
}

QCoro::Task<> SelectedServerMembers::fetchVoiceBotName(QString identity) {
    const QString prefix = QString::fromLatin1(kBotPrefix);
    // The prefix alone is refused: "bot:" has 4 characters and leaves no id, while "bot:7" asks
    // for "7". A known name or a running request also ends here.
    if (!identity.startsWith(prefix) || identity.size() <= prefix.size() ||
        _state.data().voiceDisplayNames.contains(identity) || _botNamesInFlight.contains(identity))
        co_return;
    StillShown shown(this);
    _botNamesInFlight.insert(identity);
    std::optional<QString> name;
    try {
        name = co_await _services.servers.loadBotName(identity.mid(prefix.size()));
    } catch (...) {
        // The mark is taken back on failure too, or this identity could not be asked for again.
        // The error still reaches the caller.
        if (shown)
            _botNamesInFlight.remove(identity);
        throw;
    }
    if (!shown)
        co_return;
    _botNamesInFlight.remove(identity);
    if (name && !name->isEmpty())
        _state.update([&](HomeStateData& data) { data.voiceDisplayNames.insert(identity, *name); });
}

} // namespace belmiq
