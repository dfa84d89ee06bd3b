/*
 * Keeps one server's channel list current, with its categories, rights, mention patterns and
 * pinned threads. start(), and update() on a change of server, paint a cached snapshot if there is
 * one, then load() fetches fresh lists; results go out as signals. Socket events, app resume and a
 * timer bring reloads or presence refreshes. Message streams, one per watched channel or thread,
 * feed unread counts, mention badges and the sound. The loading steps are coroutines, so after a
 * wait they check that the controller is still there before they touch its fields.
 */
#include "features/channels/services/channel_list_controller.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/models/member.h"
#include "core/models/permissions.h"
#include "core/services/channel_service.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/message_service.h"
#include "core/services/read_state_service.h"
#include "core/services/server_service.h"
#include "core/services/voice_presence_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/spawn.h"
#include "features/servers/providers/server_providers.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace belmiq {

namespace {

// A channel that says nothing about access counts as accessible; only an explicit false denies it.
bool channelListAccessible(const Channel& channel) {
    return channel.hasAccess.value_or(true);
}

// Gives an empty string for a non-object, a missing key or a null, so callers need only test
// isEmpty(). The key must be known to exist before a const object is indexed.
QString channelListText(const Json& message, const char* key) {
    if (!message.is_object() || !message.contains(key) || message[key].is_null())
        return {};
    return jsonTextForm(message[key]);
}

// Stable, so items with equal positions keep the order they came in and do not swap places between
// loads.
template <typename T> void sortChannelListByPosition(QList<T>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return a.position < b.position; });
}

} // namespace

ChannelListServices ChannelListServices::process() {
    return {ApiConfig::instance(),
            ChannelService::instance(),
            ServerService::instance(),
            MessageService::instance(),
            ReadStateService::instance(),
            VoicePresenceService::instance(),
            MentionPatternsService::instance(),
            TokenManager::instance(),
            ChannelSnapshotCache::instance(),
            [] {
                // Spawned with no owner, so the sound is not tied to the life of a controller.
                spawn(SoundNotificationService::instance().play(SoundType::newMessage), nullptr,
                      QStringLiteral("playing the new-message sound"));
            }};
}

// _voice asks for the room through a callback instead of holding a copy, so it sees the inputs as
// they stand after each update(). Loading waits for start().
ChannelListController::ChannelListController(ChannelListInputs inputs, ChannelListServices services,
                                             QObject* parent)
    : QObject(parent)
    , _inputs(std::move(inputs))
    , _services(std::move(services))
    , _voice(
          _services.presence, _services.tokens,
          [this] {
              return ChannelVoicePresence::Room{_inputs.connectedVoiceChannelId, _inputs.voiceDisplayNames};
          })
    , _presenceRefresh(Clock::instance(), kPresenceRefreshMs, [this] { refreshPresence(); }) {
    connect(&_voice, &ChannelVoicePresence::presenceChanged, this, [this] {
        emit changed();
        emit channelsChanged(_channels, _voice.presence());
    });
    connect(&_services.readState, &ReadStateService::changed, this, &ChannelListController::changed);
    // A replaced community socket ends every stream bound to it.
    connect(&_services.endpoints, &ApiConfig::communityServerSwitched, this, [this] {
        // Does nothing when the socket is the same one, whereas the message streams are renewed in
        // either case.
        ensureWsSubscriptions();
        subscribeToServerMessages();
    });
}

// Ends the socket connections and message streams while the members their callbacks use still
// exist.
ChannelListController::~ChannelListController() {
    unbindWs();
    unsubscribeServerMessages();
}

// The snapshot comes first, so that there is something to show while load() waits for its answers.
// Channels and voice presence then load side by side, with no order between them.
void ChannelListController::start() {
    if (paintFromCache())
        emit changed();
    spawn(load(), this, QStringLiteral("loading channels"));
    // Registered here only and not in update(), so it lasts across changes of server and reloads
    // whichever server is current when the app resumes.
    AppResumeRefresh::listen(this, [this] {
        _presenceRefresh.restart();
        spawn(load(), this, QStringLiteral("loading channels"));
        spawn(_voice.loadInitial(), this, QStringLiteral("loading voice presence"));
    });
    bindWsSubscriptions();
    spawn(_voice.loadInitial(), this, QStringLiteral("loading voice presence"));
    _presenceRefresh.restart();
}

// The new inputs are in place before anything else runs, so every call below sees them. On the
// same server the message streams are renewed only when the selected channel's id changes, because
// each callback holds the id that was open when it was made. Another server means tearing down and
// starting again.
void ChannelListController::update(ChannelListInputs inputs) {
    const ChannelListInputs old = std::exchange(_inputs, std::move(inputs));
    if (old.server.id == _inputs.server.id) {
        ensureWsSubscriptions();
        const auto idOf = [](const std::optional<Channel>& channel) {
            return channel ? std::optional<QString>(channel->id) : std::nullopt;
        };
        if (idOf(old.selectedChannel) != idOf(_inputs.selectedChannel))
            subscribeToServerMessages();
    } else {
        // What is bound to the old server is dropped before the new one is painted and loaded, so
        // that its events no longer reach the new list.
        unbindWs();
        _presenceRefresh.stop();
        _voice.reset();
        unsubscribeServerMessages();
        _pinnedThreads.clear();
        _loadFailed = false;
        if (paintFromCache())
            emit changed();
        spawn(load(), this, QStringLiteral("loading channels"));
        bindWsSubscriptions();
        spawn(_voice.loadInitial(), this, QStringLiteral("loading voice presence"));
        _presenceRefresh.restart();
    }
    // Runs when the connection goes from some channel to none. The participants come from the old
    // inputs, which still describe the room that was left.
    if (old.connectedVoiceChannelId && !_inputs.connectedVoiceChannelId)
        _voice.noteLeft(*old.connectedVoiceChannelId, old.voiceParticipants);
    // A new name counts for mentions at once, without waiting for a load. It is lower-cased
    // because onNewMessage() compares against lower-cased text.
    if (_inputs.username && !_inputs.username->isEmpty() && old.username != _inputs.username)
        _mentionPatterns.insert(_inputs.username->toLower());
    if (_inputs.connectedVoiceChannelId)
        _voice.notifyIdentities(*_inputs.connectedVoiceChannelId);
}

// Snapshots are found by account and server together. Returns false, with nothing changed, when
// nobody is signed in or no snapshot exists. On success the caller still has to emit changed().
bool ChannelListController::paintFromCache() {
    const std::optional<QString> account = _services.tokens.currentUserId();
    if (!account)
        return false;
    const std::optional<ChannelSnapshot> snapshot = _services.cache.find(*account, _inputs.server.id);
    if (!snapshot)
        return false;
    applySnapshot(*snapshot);
    emit permissionsChanged(_permissions);
    emit channelsChanged(_channels, _voice.presence());
    return true;
}

// The counterpart of the store() call in load(), which fills the snapshot by position: a new field
// has to be added in both places and in the declared order.
void ChannelListController::applySnapshot(const ChannelSnapshot& snapshot) {
    _channels = snapshot.channels;
    _categories = snapshot.categories;
    _permissions = snapshot.permissions;
    _seesAllChannels = snapshot.seesAllChannels;
    _mentionPatterns = snapshot.mentionPatterns;
    _accessibleIds = snapshot.accessibleIds;
}

// Notes the server and account at the start and drops the lists if either has changed when they
// arrive. A failed load keeps what is shown and sets _loadFailed. A good one replaces the lists,
// reports and caches them, renews the message streams and starts the follow-up requests.
QCoro::Task<> ChannelListController::load() {
    StillShown shown(this);
    const QString serverId = _inputs.server.id;
    const std::optional<QString> account = _services.tokens.currentUserId();
    QCoro::Task<ChannelLoadResult> channelsRequest = _services.channels.loadChannelsResult();
    QCoro::Task<QList<Category>> categoriesRequest = _services.channels.loadCategories();
    QCoro::Task<qint64> permissionsRequest = computePermissions(serverId);
    // All three run together; each is awaited to its end, whatever happens meanwhile.
    ChannelLoadResult loaded = co_await std::move(channelsRequest);
    QList<Category> categories = co_await std::move(categoriesRequest);
    // The returned bits are not needed, but the wait is: the task sets _permissions,
    // _seesAllChannels and _mentionPatterns, which are used and cached below.
    co_await std::move(permissionsRequest);
    // Lists of the server the load was started for are not this server's.
    if (!shown || _inputs.server.id != serverId || _services.tokens.currentUserId() != account)
        co_return;
    // Counts failed loads too, but not those dropped above.
    ++_loadsCompleted;
    if (loaded.failed) {
        // Keep what is shown: an unreachable list is not an empty server.
        _loadFailed = true;
        emit changed();
        co_return;
    }
    _loadFailed = false;
    sortChannelListByPosition(loaded.channels);
    sortChannelListByPosition(categories);
    // Has to read the channels before they are moved away in the next statement.
    buildAccessibleIds(loaded.channels);
    _channels = std::move(loaded.channels);
    _categories = std::move(categories);
    emit changed();
    reportChannels();
    // Failed loads have returned by now, so they never overwrite a good snapshot.
    if (account)
        _services.cache.store(
            *account, serverId,
            {_channels, _categories, _permissions, _mentionPatterns, _seesAllChannels, _accessibleIds});
    // Covers the channels and the threads known so far; loadPinnedThreads() subscribes again once
    // it has the new threads.
    subscribeToServerMessages();
    spawn(loadPinnedThreads(), this, QStringLiteral("loading pinned threads"));
    spawn(_services.readState.fetchUnreadCounts(), this, QStringLiteral("fetching unread counts"));
    // Comes last, so whoever receives the selected channel has already been sent the list it
    // belongs to.
    autoSelect();
}

// Shows a given order at once, without saving it to the cache; the next successful load() replaces
// it.
void ChannelListController::showOrder(QList<Channel> channels, QList<Category> categories) {
    _channels = std::move(channels);
    _categories = std::move(categories);
    emit changed();
}

void ChannelListController::reportChannels() {
    emit permissionsChanged(_permissions);
    emit channelsChanged(_channels, _voice.presence());
}

// A requested channel wins after every successful load, even over the current selection, provided
// it is in the list. If it is not, the default is chosen, but only when nothing is selected yet.
void ChannelListController::autoSelect() {
    if (_channels.isEmpty())
        return;
    if (_inputs.requestedChannelId) {
        for (const Channel& channel : std::as_const(_channels))
            if (channel.id == *_inputs.requestedChannelId) {
                emit channelSelected(channel);
                return;
            }
    }
    if (!_inputs.selectedChannel)
        if (const std::optional<Channel> first = defaultChannel(_channels))
            emit channelSelected(*first);
}

// Prefers an accessible text channel, then any accessible one, then simply the first, so only an
// empty list gives none. With an open voice channel A, a closed text channel B and an open text
// channel C the result is C; without C it is A.
std::optional<Channel> ChannelListController::defaultChannel(const QList<Channel>& channels) {
    for (const Channel& channel : channels)
        if (channel.isText() && channelListAccessible(channel))
            return channel;
    for (const Channel& channel : channels)
        if (channelListAccessible(channel))
            return channel;
    if (channels.isEmpty())
        return std::nullopt;
    return channels.first();
}

// Sets the rights fields and, from the same member list, the voice avatars and mention patterns.
// The owner's full rights are set before the first wait, so they are there while the members load
// and remain if that fails.
QCoro::Task<qint64> ChannelListController::computePermissions(QString serverId) {
    StillShown shown(this);
    const std::optional<QString> userId = _services.tokens.currentUserId();
    if (!userId)
        co_return 0;
    const bool isOwner = _inputs.server.ownerId == *userId;
    if (isOwner) {
        _permissions = kAllPermissions;
        _seesAllChannels = true;
    }
    // No member list, no entry for this user and an error all end here. The owner is left alone,
    // since ownership does not depend on the member list.
    const auto noRights = [&] {
        if (!isOwner) {
            _permissions = 0;
            _seesAllChannels = false;
        }
    };
    try {
        // The list every view of the server reads: loaded once, reloaded on member events.
        QCoro::Task<std::optional<QList<Member>>> loading =
            ServerProviders::instance().members().at(serverId).get();
        const std::optional<QList<Member>> loaded = co_await std::move(loading);
        if (!shown)
            co_return 0;
        if (!loaded) {
            noRights();
            co_return _permissions;
        }
        const QList<Member>& members = *loaded;
        if (_inputs.server.id != serverId)
            co_return _permissions;
        // Points into loaded, which lives in the coroutine's frame, so it stays valid after the
        // loop.
        const Member* mine = nullptr;
        for (const Member& member : members) {
            // The member's own avatar goes before the profile's and is resolved to a full address;
            // the profile's is taken as it is. With neither, an empty string is passed on.
            QString avatar;
            if (member.avatarUrl && !member.avatarUrl->isEmpty())
                avatar = _services.endpoints.resolveAttachmentUrl(*member.avatarUrl);
            else if (member.profile && member.profile->avatarUrl)
                avatar = *member.profile->avatarUrl;
            _voice.noteMemberAvatar(member.userId, avatar);
            if (member.userId == *userId)
                mine = &member;
        }
        if (!mine) {
            noRights();
            co_return _permissions;
        }
        const QStringList patterns = buildMentionPatterns(*mine, _inputs.username);
        _mentionPatterns = QSet<QString>(patterns.begin(), patterns.end());
        // onNewMessage() asks this service under the same community address.
        _services.mentions.setPatterns(_services.endpoints.currentCommunityBaseUrl(), _mentionPatterns);
        // The owner needed the patterns above as well; only the calculation from roles is skipped.
        if (isOwner)
            co_return kAllPermissions;
        const qint64 bits = effectiveMemberPermissions(false, mine);
        _seesAllChannels = (bits & kAdministrator) != 0;
        _permissions = bits;
        co_return bits;
    } catch (const std::exception& error) {
        // noRights() writes to the controller's fields, so the guard has to come first.
        if (!shown)
            co_return 0;
        noRights();
        debugPrint(QStringLiteral("ChannelList._computePermissions error: ") +
                   QString::fromUtf8(error.what()));
        co_return _permissions;
    }
}

// With sight of all channels, every id goes in. Otherwise the set holds only the non-public
// channels the user may enter, so a missing id does not mean no access: public A, private B with
// access and private C without give just B.
void ChannelListController::buildAccessibleIds(const QList<Channel>& channels) {
    _accessibleIds.clear();
    for (const Channel& channel : channels)
        if (_seesAllChannels || (channel.visibility != u"public" && channelListAccessible(channel)))
            _accessibleIds.insert(channel.id);
}

// Collects the answers in a local map and puts it in place at the end, so views never see a
// half-filled one. The server is compared again after each stretch of waiting, since the user may
// have moved on.
QCoro::Task<> ChannelListController::loadPinnedThreads() {
    StillShown shown(this);
    const QString serverId = _inputs.server.id;
    // One request per text channel: sent before the column's frame, they and their answers
    // would hold back the channels being painted.
    co_await nextFrame(_column);
    if (!shown || _inputs.server.id != serverId)
        co_return;
    QStringList ids;
    for (const Channel& channel : std::as_const(_channels))
        if (channel.isText() && channelListAccessible(channel))
            ids.append(channel.id);
    // All at once, then awaited in order.
    std::vector<QCoro::Task<QList<Channel>>> requests;
    for (const QString& id : std::as_const(ids))
        requests.push_back(_services.channels.loadThreadsForChannel(id));
    QHash<QString, QList<Channel>> pinned;
    // The index ties each answer to its channel, so ids and requests must keep the same order.
    // Channels without threads get no entry.
    for (size_t i = 0; i < requests.size(); ++i) {
        QList<Channel> threads = co_await std::move(requests[i]);
        if (!threads.isEmpty())
            pinned.insert(ids[qsizetype(i)], std::move(threads));
    }
    if (!shown || _inputs.server.id != serverId)
        co_return;
    _pinnedThreads = std::move(pinned);
    emit changed();
    subscribeToServerMessages();
}

// Drops the old connections first, so that calling it again does not deliver events twice.
// _boundWs records the socket for ensureWsSubscriptions() to compare; without a socket only the
// voice part is subscribed.
void ChannelListController::bindWsSubscriptions() {
    unbindWs();
    _boundWs = _services.endpoints.communityWs();
    _voice.subscribe();
    if (!_boundWs)
        return;
    _wsConnections << connect(
        _boundWs, &WsClient::connectionStateChanged, this, [this](WsConnectionState state) {
            // Events sent while the socket was down cannot have arrived on it, so the presence is
            // read afresh on each connect.
            if (state == WsConnectionState::connected)
                spawn(_voice.loadInitial(), this, QStringLiteral("loading voice presence"));
        });
    _wsConnections << connect(_boundWs->on(QStringLiteral("channel_read_update")), &WsEventChannel::event,
                              this, [this](const Json& event) {
                                  const QString channelId = channelListText(event, "channel_id");
                                  if (!channelId.isEmpty())
                                      _services.readState.handleReadUpdate(channelId);
                              });
    _wsConnections << connect(
        _boundWs->on(QStringLiteral("channel_access_updated")), &WsEventChannel::event, this,
        [this](const Json&) { spawn(onAccessUpdated(), this, QStringLiteral("reloading channels")); });
    // The signed-in member's roles give the rights the list offers (the managers' entries) and
    // the channels it shows: a change of a role, or of the member's own roles, is read again.
    _wsConnections << connect(
        _boundWs->on(QStringLiteral("roles_updated")), &WsEventChannel::event, this,
        [this](const Json&) { spawn(onAccessUpdated(), this, QStringLiteral("reloading channels")); });
    _wsConnections << connect(_boundWs->on(QStringLiteral("member_updated")), &WsEventChannel::event, this,
                              [this](const Json& event) {
                                  // Only a change to the signed-in user's own entry leads to a
                                  // reload.
                                  const auto member = event.find("member");
                                  const bool mine = member != event.end() && member->is_object() &&
                                                    channelListText(*member, "user_id") ==
                                                        _services.tokens.currentUserId().value_or(QString());
                                  if (mine)
                                      spawn(onAccessUpdated(), this, QStringLiteral("reloading channels"));
                              });
    // Takes the whole message stream, because onThreadEvent() picks out its event types itself.
    _wsConnections << connect(_boundWs, &WsClient::message, this,
                              [this](const Json& event) { onThreadEvent(event); });
}

// Disconnects by stored handle, which leaves the controller's other connections, such as those
// made in the constructor, in place.
void ChannelListController::unbindWs() {
    for (const QMetaObject::Connection& connection : std::as_const(_wsConnections))
        disconnect(connection);
    _wsConnections.clear();
    _boundWs = nullptr;
}

// Costs one pointer comparison when nothing has changed, so it can be called often. A new socket
// also needs a presence load, as it brings only later events.
void ChannelListController::ensureWsSubscriptions() {
    if (_services.endpoints.communityWs() == _boundWs)
        return;
    bindWsSubscriptions();
    spawn(_voice.loadInitial(), this, QStringLiteral("loading voice presence"));
}

// Off screen, the call below only cancels: this controller then adds no unread counts, badges or
// sounds until it is shown again.
void ChannelListController::setOnScreen(bool onScreen) {
    if (_onScreen == onScreen)
        return;
    _onScreen = onScreen;
    subscribeToServerMessages();
}

// Rebuilds all streams instead of patching them. Each callback holds copies of the channel, the
// user id and the open channel's id, so this has to run again when the lists, the selection or the
// screen state change.
void ChannelListController::subscribeToServerMessages() {
    unsubscribeServerMessages();
    const std::optional<QString> myId = _services.tokens.currentUserId();
    if (!myId || !_onScreen)
        return;
    const std::optional<QString> openId =
        _inputs.selectedChannel ? std::optional<QString>(_inputs.selectedChannel->id) : std::nullopt;
    QList<Channel> watched;
    for (const Channel& channel : std::as_const(_channels))
        if ((channel.isText() || channel.isVoice()) && channelListAccessible(channel))
            watched.append(channel);
    // value() gives an empty list for a channel without pinned threads and, unlike the index
    // operator, adds no entry.
    for (const Channel& channel : std::as_const(_channels))
        watched.append(_pinnedThreads.value(channel.id));
    for (const Channel& channel : std::as_const(watched)) {
        MessageEventCallbacks callbacks;
        callbacks.onNew = [this, channel, me = *myId, openId](const Json& message) {
            onNewMessage(channel, message, me, openId);
        };
        _messageSubs.append(_services.messages.subscribeToMessages(channel.id, this, std::move(callbacks)));
    }
}

// The member is emptied before the first cancel, so a call that comes back here meanwhile finds
// nothing to cancel twice.
void ChannelListController::unsubscribeServerMessages() {
    const QList<CompositeStreamSubscription> old = std::exchange(_messageSubs, {});
    for (CompositeStreamSubscription subscription : old)
        subscription.cancel();
}

// Own messages count for nothing. For others the mention is settled first, because shouldNotify()
// needs it, then the unread count, then the sound. In the open channel only the mention part runs.
void ChannelListController::onNewMessage(const Channel& channel, const Json& message, const QString& myId,
                                         const std::optional<QString>& openId) {
    const QString author = channelListText(message, "author_id");
    if (author == myId)
        return;
    // A selected voice channel counts as open only if it is also among openVoiceChatIds. That set
    // is read at the moment of the message, while openId dates from the subscription.
    const bool isOpen =
        openId == channel.id && (!channel.isVoice() || _inputs.openVoiceChatIds.contains(channel.id));
    const QString text = channelListText(message, "content").toLower();
    bool mentioned = false;
    // Every pattern begins with an @, so text without one skips the whole search. Text and
    // username are both lower-cased: "Hi @Ana" matches the username "ana".
    if (text.contains(QLatin1Char('@'))) {
        const QString username = _inputs.username.value_or(QString()).toLower();
        // The shared patterns follow the member list as it reloads (a new server nickname), where
        // the column's own are those of its last load.
        mentioned = text.contains(u"@everyone") || (!username.isEmpty() && text.contains(u'@' + username)) ||
                    _services.mentions.isMentioned(_services.endpoints.currentCommunityBaseUrl(), text);
        for (const QString& pattern : std::as_const(_mentionPatterns))
            mentioned = mentioned || (!pattern.isEmpty() && text.contains(u'@' + pattern));
        if (mentioned) {
            // A set has no fixed order; sorting keeps the log line the same for the same patterns.
            QStringList patterns(_mentionPatterns.begin(), _mentionPatterns.end());
            patterns.sort();
            debugPrint(QStringLiteral(
                           "[ChannelList] MENTION detected on %1 (selected=%2, username=%3, patterns={%4})")
                           .arg(channel.id, isOpen ? u"true" : u"false", _inputs.username.value_or(QString()),
                                patterns.join(QStringLiteral(", "))));
            // The channel on screen is being read: its chat marks the message read as it
            // arrives, and a badge would stay on the row and the server until the user left.
            if (!isOpen)
                _services.readState.incrementMention(channel.id);
        }
        // Scheduled for any text with an @, even if no pattern matched here or the channel is
        // open.
        _services.readState.scheduleMentionRefresh();
    }
    if (isOpen)
        return;
    // Counted before the notification check, so a channel that may not make a sound still shows
    // its unread messages.
    _services.readState.incrementUnread(channel.id);
    if (!_services.readState.shouldNotify(_services.endpoints.currentCommunityBaseUrl(), channel.id,
                                          mentioned))
        return;
    const bool hasAttachment = !channelListText(message, "attachment_url").isEmpty();
    const qint64 now = Clock::instance().monotonicMs();
    // After an attachment has sounded, more messages from the same author stay silent for
    // kSoundHoldMs, in whichever watched channel they arrive. Each further attachment restarts the
    // time: with a hold of 1000 ms, attachments at 0, 800 and 1600 sound once. A message without
    // one does not extend it. The clock is monotonic, so a change of the system time has no
    // effect.
    if (_soundHoldAuthorId == author && _soundHoldAtMs && now - *_soundHoldAtMs < kSoundHoldMs) {
        if (hasAttachment)
            _soundHoldAtMs = now;
        return;
    }
    _services.playNewMessageSound();
    if (hasAttachment) {
        _soundHoldAuthorId = author;
        _soundHoldAtMs = now;
    } else {
        // A message without an attachment that sounded ends the hold, so the next one sounds
        // whoever sends it.
        _soundHoldAuthorId.reset();
        _soundHoldAtMs.reset();
    }
}

// Applies a thread change to the map directly, without a reload. Other event types, events whose
// thread cannot be read and threads without a parent are ignored, the last because the map is
// keyed by parent channel.
void ChannelListController::onThreadEvent(const Json& event) {
    const QString type = channelListText(event, "type");
    const bool adds = type == u"thread_created" || type == u"thread_pinned";
    const bool removes = type == u"thread_unpinned" || type == u"thread_closed";
    if ((!adds && !removes) || !event.contains("thread") || !event["thread"].is_object())
        return;
    std::optional<Channel> thread;
    try {
        thread = Channel::fromJson(event["thread"]);
    } catch (const std::exception&) {
        return;
    }
    if (!thread->parentChannelId)
        return;
    const QString parentId = *thread->parentChannelId;
    const auto sameThread = [&](const Channel& shown) { return shown.id == thread->id; };
    if (adds) {
        // Creates the entry for a parent's first thread. Removing before prepending keeps the
        // thread single when it is first created and then pinned, and moves it to the front.
        QList<Channel>& list = _pinnedThreads[parentId];
        list.removeIf(sameThread);
        list.prepend(*thread);
    } else if (_pinnedThreads.contains(parentId)) {
        _pinnedThreads[parentId].removeIf(sameThread);
    }
    emit changed();
}

// Reloads, then moves the user to the default channel if the selected one is gone or no longer
// accessible. With no selection or an empty list nothing is emitted here.
QCoro::Task<> ChannelListController::onAccessUpdated() {
    StillShown shown(this);
    co_await load();
    if (!shown || !_inputs.selectedChannel || _channels.isEmpty())
        co_return;
    const QString selectedId = _inputs.selectedChannel->id;
    const bool stillOpen = std::any_of(_channels.begin(), _channels.end(), [&](const Channel& channel) {
        return channel.id == selectedId && channelListAccessible(channel);
    });
    if (!stillOpen)
        if (const std::optional<Channel> first = defaultChannel(_channels))
            emit channelSelected(*first);
}

// Checks the socket first, so that connections bound to a replaced one are renewed here even if no
// signal announced the change.
void ChannelListController::refreshPresence() {
    ensureWsSubscriptions();
    spawn(_voice.loadInitial(), this, QStringLiteral("loading voice presence"));
}

} // namespace belmiq
