/*
 * Polls the voice presence of the reachable servers, takes live updates for the selected one, and
 * writes both into the shared home state. A poll fetches per address, spreads the answers over the
 * servers, and updates the state only when something differs or the selected server's view must be
 * worked out anew. The selected server has a second copy, voicePresence, from which the user's own
 * stale entries are filtered. Both paths leave that copy alone while the channel list is on
 * screen, because the list keeps it then.
 */
#include "features/home/runtime/cross_server_presence.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/services/voice_presence_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/channel_list_visibility.h"
#include "features/home/runtime/event_fields.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/home_services.h"

#include <vector>

namespace belmiq {

CrossServerPresence::CrossServerPresence(HomeState& state, HomeServices& services, RuntimeServices& runtime,
                                         QObject* parent)
    : QObject(parent), _state(state), _services(services), _runtime(runtime) {}

bool CrossServerPresence::isPolled(const Server& server) {
    return server.online && !server.apiUrl.isEmpty() && !isPendingServerPlaceholder(server.apiUrl);
}

void CrossServerPresence::startPoll() {
    // Stopping first keeps a repeated start from leaving two timers running. While the app is
    // hidden this makes a single poll and no timer, so it has to be called again for regular
    // polling to resume.
    stopPoll();
    spawn(pollAll(), this, QStringLiteral("polling voice presence"));
    if (!_state.data().appHidden)
        _pollTimer = _runtime.clock.periodic(kPollMs, this, [this] {
            spawn(pollAll(), this, QStringLiteral("polling voice presence"));
        });
}

void CrossServerPresence::stopPoll() {
    _runtime.clock.cancel(std::exchange(_pollTimer, 0));
}

QCoro::Task<> CrossServerPresence::pollAll() {
    // Between the first wait and the check of this guard the coroutine uses only its own locals,
    // because the object may be gone by the time an answer arrives. Keep member access out of that
    // stretch.
    StillShown shown(this);
    QList<Server> polled;
    for (const Server& server : _state.data().servers)
        if (isPolled(server))
            polled.append(server);
    if (polled.isEmpty())
        co_return;
    // All at once: the tasks run from the moment they are made. Servers hosted at one address
    // share its answer, so each address is asked once.
    QStringList addresses;
    for (const Server& server : std::as_const(polled))
        addresses.append(server.apiUrl);
    addresses.removeDuplicates();
    std::vector<QCoro::Task<std::optional<VoicePresenceDetail>>> fetches;
    for (const QString& address : std::as_const(addresses))
        fetches.push_back(_runtime.voicePresence.fetchPresenceDetailFor(address));
    QHash<QString, VoicePresenceDetail> details;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        // Waiting in the order of creation pairs answer i with address i. An address without an
        // answer gets no entry, so what is stored for its servers stays as it was; an answer with
        // no channels clears them instead.
        std::optional<VoicePresenceDetail> detail = co_await std::move(fetches[size_t(i)]);
        if (detail)
            details.insert(addresses[i], std::move(*detail));
    }
    QList<Polled> answers;
    // With servers 1 and 2 at address A and server 3 at B, two fetches give three answers here. If
    // only A answered, server 3 is left out.
    for (const Server& server : std::as_const(polled))
        if (const auto detail = details.constFind(server.apiUrl); detail != details.cend())
            answers.append({server.id, detail->channels, detail->channelNames});
    if (!shown)
        co_return;
    const std::optional<QString> selectedId = _state.selectedServerId();
    const bool selectedAnswered =
        selectedId && std::any_of(answers.begin(), answers.end(), [&](const Polled& answer) {
            return answer.serverId == *selectedId;
        });
    // The selected server's view also depends on the user's voice call, which can change while the
    // polled data stays equal. So an answer for that server is applied even without a difference,
    // unless the channel list is on screen.
    if (changedBy(answers) || (selectedAnswered && !channelListOnScreen(_state.data())))
        apply(answers);
}

// An empty answer counts as a change only if something is stored for that server, since apply
// removes such entries rather than keeping empty ones. Channel names are compared too, so a rename
// with the same members is still noticed.
bool CrossServerPresence::changedBy(const QList<Polled>& answers) const {
    const HomeStateData& data = _state.data();
    for (const Polled& answer : answers) {
        const auto stored = data.voicePresenceByServer.constFind(answer.serverId);
        const bool hasStored = stored != data.voicePresenceByServer.constEnd();
        if (answer.channels.isEmpty()) {
            if (hasStored)
                return true;
            continue;
        }
        if (!hasStored || *stored != answer.channels)
            return true;
        if (data.voiceChannelNamesByServer.value(answer.serverId) != answer.names)
            return true;
    }
    return false;
}

void CrossServerPresence::apply(const QList<Polled>& answers) {
    const std::optional<QString> selectedId = _state.selectedServerId();
    const bool listShown = channelListOnScreen(_state.data());
    _state.update([&](HomeStateData& data) {
        for (const Polled& answer : answers) {
            if (answer.channels.isEmpty()) {
                data.voicePresenceByServer.remove(answer.serverId);
                data.voiceChannelNamesByServer.remove(answer.serverId);
            } else {
                data.voicePresenceByServer.insert(answer.serverId, answer.channels);
                data.voiceChannelNamesByServer.insert(answer.serverId, answer.names);
            }
            // The per-server map takes the answer as polled; only the selected server's own view
            // goes through the filter.
            if (selectedId && answer.serverId == *selectedId && !listShown)
                data.voicePresence = selectedPresence(answer.channels, answer.serverId);
        }
    });
}

std::optional<VoicePresenceMap> CrossServerPresence::withoutStaleSelf(const std::optional<VoicePresenceMap>& presence,
                                                                      const QString& serverId,
                                                                      const std::optional<QString>& myId,
                                                                      const VoiceCallState& voice) {
    if (!presence || !myId || (voice.connected && voice.serverId == serverId))
        return presence;
    VoicePresenceMap kept;
    // For user u1, {c1: [u1], c2: [u1, u2]} becomes {c2: [u2]}, and {c1: [u1]} alone becomes none.
    for (auto it = presence->constBegin(); it != presence->constEnd(); ++it) {
        QList<Json> members;
        for (const Json& member : it.value())
            if (eventText(member, "user_id") != *myId)
                members.append(member);
        if (!members.isEmpty())
            kept.insert(it.key(), std::move(members));
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

std::optional<VoicePresenceMap> CrossServerPresence::selectedPresence(const std::optional<VoicePresenceMap>& presence,
                                                                      const QString& serverId) const {
    // The user id and the call are read at this moment, so the result holds only until either
    // changes.
    return withoutStaleSelf(presence, serverId, _services.tokens.currentUserId(), _runtime.voiceCall());
}

void CrossServerPresence::subscribeSelected() {
    _liveSub.cancel();
    _liveSub = _runtime.voicePresence.subscribe(
        this, [this](const QString& channelId, const QList<Json>& members) { onLiveUpdate(channelId, members); });
}

void CrossServerPresence::unsubscribe() {
    _liveSub.cancel();
    stopPoll();
}

void CrossServerPresence::onLiveUpdate(const QString& channelId, const QList<Json>& members) {
    const std::optional<QString> serverId = _state.selectedServerId();
    if (!serverId || channelListOnScreen(_state.data()))
        return;
    // An event carries the whole member list of one channel, so it replaces that channel's entry
    // and leaves the others. No stored presence counts as an empty map.
    VoicePresenceMap copy = _state.data().voicePresence.value_or(VoicePresenceMap());
    if (members.isEmpty())
        copy.remove(channelId);
    else
        copy.insert(channelId, members);
    const std::optional<VoicePresenceMap> shown = selectedPresence(copy, *serverId);
    QHash<QString, QString> avatars = _state.data().voiceAvatars;
    // Pictures come from the event first, then from the known member avatars. A member with
    // neither keeps any picture stored earlier, and the map is written back only if at least one
    // was found.
    bool avatarsFound = false;
    for (const Json& member : members) {
        const QString userId = eventText(member, "user_id");
        if (userId.isEmpty())
            continue;
        QString avatar = eventText(member, "avatar_url");
        if (avatar.isEmpty())
            avatar = _state.data().memberAvatars.value(userId);
        if (!avatar.isEmpty()) {
            avatars.insert(userId, avatar);
            avatarsFound = true;
        }
    }
    _state.update([&](HomeStateData& data) {
        data.voicePresence = shown;
        if (shown)
            data.voicePresenceByServer.insert(*serverId, *shown);
        else
            data.voicePresenceByServer.remove(*serverId);
        if (avatarsFound)
            data.voiceAvatars = std::move(avatars);
    });
}

} // namespace belmiq
