/*
 * Holds who is in which voice channel, merging two sources: a fetched map of all channels and
 * pushed updates that replace one channel's list. Both pass through the filter that hides the user
 * just after leaving, and both feed a store of avatars used where an entry carries none. Events
 * are numbered so that a slow fetch cannot undo a newer update, and reset() raises a generation
 * that makes fetches still on their way void. From the connected channel's list it also derives
 * identity and avatar maps, sent out only when they differ from the last ones.
 */
#include "features/channels/services/channel_voice_presence.h"

#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/services/voice_presence_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"

#include <utility>

namespace belmiq {

namespace {

// Gives an empty string for a non-object, a missing key or a value that is not a string, JSON null
// included, so callers need only test isEmpty().
QString voicePresenceText(const Json& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
        return {};
    return jsonToQString(entry[key]);
}

} // namespace

ChannelVoicePresence::ChannelVoicePresence(VoicePresenceService& service, TokenManager& tokens,
                                           std::function<Room()> room, QObject* parent)
    : QObject(parent), _service(service), _tokens(tokens), _room(std::move(room)) {}

QCoro::Task<> ChannelVoicePresence::loadInitial() {
    StillShown shown(this);
    // Both counters are read before the await. Read after it, the generation would always match,
    // and updates that arrived during the fetch would count as older than its answer.
    const int generation = _generation;
    const quint64 eventsBefore = _events;
    std::optional<VoicePresenceMap> fetched = co_await _service.fetchPresence();
    if (!shown || !fetched || generation != _generation)
        co_return;
    VoicePresenceMap presence = std::move(*fetched);
    if (_selfLeaveChannelId && presence.contains(*_selfLeaveChannelId)) {
        QList<Json>& list = presence[*_selfLeaveChannelId];
        stripSelfIfLeaveActive(*_selfLeaveChannelId, list);
        if (list.isEmpty())
            presence.remove(*_selfLeaveChannelId);
    }
    keepNewerEvents(presence, eventsBefore);
    for (const QList<Json>& list : std::as_const(presence))
        for (const Json& entry : list) {
            const QString userId = voicePresenceText(entry, "user_id");
            const QString avatar = voicePresenceText(entry, "avatar_url");
            if (!userId.isEmpty() && !avatar.isEmpty())
                _memberAvatars.insert(userId, avatar);
        }
    // The 30 s refresh mostly finds what the list already shows; that repaints nothing.
    if (std::exchange(_loaded, true) && presence == _presence)
        co_return;
    // The first load after reset() gets here even with an empty map, because `_loaded` was false,
    // so listeners still hear of it. The assignment comes before notifyIdentities(), which reads
    // `_presence`.
    _presence = std::move(presence);
    if (const std::optional<QString> connected = _room().connectedChannelId)
        notifyIdentities(*connected);
    emit presenceChanged();
}

void ChannelVoicePresence::subscribe() {
    // Ending the earlier subscription first keeps a repeated call from having two deliver the same
    // update.
    _subscription.cancel();
    _subscription = _service.subscribe(
        this, [this](const QString& channelId, const QList<Json>& users) { onUpdate(channelId, users); });
}

void ChannelVoicePresence::keepNewerEvents(VoicePresenceMap& fetched, quint64 eventsBefore) const {
    // The server may have read its answer before such an event: someone who joined while the
    // fetch was on its way would vanish from the column until the next refresh.
    for (auto event = _lastEventOf.cbegin(); event != _lastEventOf.cend(); ++event) {
        // With eventsBefore at 4, a channel last updated by event 4 keeps the fetched list, while
        // one updated by event 5 takes the list held now, or is removed if that event emptied it.
        if (event.value() <= eventsBefore)
            continue;
        if (const auto now = _presence.constFind(event.key()); now != _presence.cend())
            fetched.insert(event.key(), *now);
        else
            fetched.remove(event.key());
    }
}

void ChannelVoicePresence::onUpdate(const QString& channelId, QList<Json> users) {
    // Numbered before the list is looked at, so an update that empties a channel also outranks a
    // fetch already under way.
    _lastEventOf.insert(channelId, ++_events);
    stripSelfIfLeaveActive(channelId, users);
    if (users.isEmpty()) {
        _presence.remove(channelId);
    } else {
        for (const Json& entry : users) {
            const QString userId = voicePresenceText(entry, "user_id");
            const QString avatar = voicePresenceText(entry, "avatar_url");
            if (!userId.isEmpty() && !avatar.isEmpty())
                _memberAvatars.insert(userId, avatar);
        }
        _presence.insert(channelId, std::move(users));
    }
    notifyIdentities(channelId);
    emit presenceChanged();
}

void ChannelVoicePresence::reset() {
    // A fetch that is still waiting compares this number when it resumes and drops its answer.
    ++_generation;
    _subscription.cancel();
    _presence.clear();
    _lastEventOf.clear();
    _loaded = false;
    _memberAvatars.clear();
}

void ChannelVoicePresence::noteMemberAvatar(const QString& userId, const QString& url) {
    // Only fills a gap: an avatar already stored stays, whereas those in presence entries
    // overwrite it.
    if (!userId.isEmpty() && !url.isEmpty() && !_memberAvatars.contains(userId))
        _memberAvatars.insert(userId, url);
}

// Asking also expires: once the window has passed, the noted leave is forgotten here. Exactly
// kSelfLeaveWindowMs after leaving still counts as active.
bool ChannelVoicePresence::isSelfLeaveActive(const QString& channelId) {
    if (!_selfLeaveChannelId || *_selfLeaveChannelId != channelId || !_selfLeaveAtMs)
        return false;
    if (Clock::instance().monotonicMs() - *_selfLeaveAtMs <= kSelfLeaveWindowMs)
        return true;
    _selfLeaveChannelId.reset();
    _selfLeaveAtMs.reset();
    return false;
}

// True means the user was still listed and has been taken out, so the leave stays noted for the
// next list.
bool ChannelVoicePresence::stripSelfIfLeaveActive(const QString& channelId, QList<Json>& list) {
    const std::optional<QString> me = _tokens.currentUserId();
    if (!isSelfLeaveActive(channelId) || !me)
        return false;
    const qsizetype removed =
        list.removeIf([&](const Json& entry) { return voicePresenceText(entry, "user_id") == *me; });
    if (removed > 0)
        return true;
    // The server no longer lists the user: the leave has arrived.
    _selfLeaveChannelId.reset();
    _selfLeaveAtMs.reset();
    return false;
}

// Shows the leave at once, without waiting for an update. The noted channel and time let later
// lists that still name the user be filtered.
void ChannelVoicePresence::noteLeft(const QString& channelId, const QList<VoiceRoomMember>& room) {
    _selfLeaveChannelId = channelId;
    _selfLeaveAtMs = Clock::instance().monotonicMs();
    const QList<Json> remaining = seedRemaining(channelId, room);
    if (remaining.isEmpty())
        _presence.remove(channelId);
    else
        _presence.insert(channelId, remaining);
    emit presenceChanged();
}

// Builds the list from the room's members except the local one, preferring what presence already
// says about each and filling gaps from the room. It reads `_presence`, so noteLeft() calls it
// before replacing that entry.
QList<Json> ChannelVoicePresence::seedRemaining(const QString& channelId, const QList<VoiceRoomMember>& room) const {
    const QList<Json> current = _presence.value(channelId);
    const TextMap displayNames = _room().displayNames;
    QList<Json> remaining;
    for (const VoiceRoomMember& member : room) {
        if (member.isLocal)
            continue;
        // Points into `current`, a local copy that is not modified, so it stays valid for the
        // whole pass.
        const Json* known = nullptr;
        for (const Json& entry : current)
            if (voicePresenceText(entry, "user_id") == member.identity)
                known = &entry;
        // A flag counts only if stored as a JSON boolean; a missing key, null or number gives the
        // fallback.
        const auto flag = [&](const char* key, bool fallback) {
            return known && known->contains(key) && (*known)[key].is_boolean() ? (*known)[key].get<bool>() : fallback;
        };
        // The first non-empty name wins: presence, room member, display names, then the identity
        // itself, so a member known nowhere else appears under their id.
        QString name = known ? voicePresenceText(*known, "username") : QString();
        if (name.isEmpty())
            name = member.name;
        if (name.isEmpty())
            name = displayNames.value(member.identity);
        if (name.isEmpty())
            name = member.identity;
        QString avatar = known ? voicePresenceText(*known, "avatar_url") : QString();
        if (avatar.isEmpty())
            avatar = _memberAvatars.value(member.identity);
        remaining.append(Json{{"user_id", member.identity.toStdString()},
                              {"username", name.toStdString()},
                              {"avatar_url", avatar.toStdString()},
                              {"mic_enabled", flag("mic_enabled", member.micPublishedUnmuted)},
                              {"ptt_active", flag("ptt_active", false)},
                              {"deafened", flag("deafened", false)},
                              {"server_muted", flag("server_muted", false)},
                              {"server_deafened", flag("server_deafened", false)},
                              {"camera_enabled", flag("camera_enabled", member.cameraPublishedUnmuted)},
                              {"screen_sharing", flag("screen_sharing", member.screenShareReceived)}});
    }
    return remaining;
}

// Does nothing unless channelId is the connected channel and has a presence entry; the maps sent
// last then stand.
void ChannelVoicePresence::notifyIdentities(const QString& channelId) {
    const std::optional<QString> connected = _room().connectedChannelId;
    if (!connected || *connected != channelId || !_presence.contains(channelId))
        return;
    TextMap identities;
    TextMap avatars;
    for (const Json& entry : _presence.value(channelId)) {
        const QString userId = voicePresenceText(entry, "user_id");
        if (userId.isEmpty())
            continue;
        // Each id maps to itself, so a new username or a toggled microphone leaves this map equal
        // and sends nothing.
        identities.insert(userId, userId);
        QString avatar = voicePresenceText(entry, "avatar_url");
        if (avatar.isEmpty())
            avatar = _memberAvatars.value(userId);
        if (!avatar.isEmpty())
            avatars.insert(userId, avatar);
    }
    // The new map is stored before the signal, so a slot that leads back here finds it already
    // sent.
    if (identities != _sentIdentities) {
        _sentIdentities = identities;
        emit voiceIdentitiesChanged(identities);
    }
    if (avatars != _sentAvatars) {
        _sentAvatars = avatars;
        emit voiceAvatarsChanged(avatars);
    }
}

} // namespace belmiq
