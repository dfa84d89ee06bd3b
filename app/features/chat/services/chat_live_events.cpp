/*
 * Turns socket events into changes of the chat view's own state: its message list, reactions,
 * tips, time-out and typists. start() must run first, since it stores the viewer's id that the
 * handlers compare with and then subscribes; a change of community socket runs subscribe() again.
 * Handlers look a message up by id for each event, because positions shift as rows come and go,
 * and then redraw just the rows concerned where they can. Work that waits for the network goes
 * through coroutines, which check that the view is still shown before changing it.
 */
#include "features/chat/services/chat_live_events.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/server_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace belmiq {

namespace {

// A missing key and a null value both give an empty string, so callers need a single check. Other
// values are turned into text, which lets ids be compared whatever their JSON type.
QString liveEventText(const Json& holder, const char* key) {
    const auto found = holder.find(key);
    return found == holder.end() || found->is_null() ? QString() : jsonTextForm(*found);
}

// The event's object under `key`, when it is one.
const Json* liveEventObject(const Json& event, const char* key) {
    const auto found = event.find(key);
    return found != event.end() && found->is_object() ? &*found : nullptr;
}

// Prefers the display name from the profile map, which includes the user's overlay for the current
// community, then the account's display name, then the username. The result can be empty, and
// onTyping then shows nobody.
QString typistNameOf(const User& user) {
    const Json map = buildChannelProfileMap(user, overlayForCurrentCommunity(user.id));
    const auto name = map.find("display_name");
    if (name != map.end() && name->is_string() && !name->get<std::string>().empty())
        return jsonToQString(*name);
    return user.displayName && !user.displayName->isEmpty() ? *user.displayName : user.username;
}

} // namespace

// The view is the QObject parent, so this object is deleted along with it and the stored reference
// needs no null check.
ChatLiveEvents::ChatLiveEvents(ChatView& view, SendStartLookup sendStartedAt)
    : QObject(&view)
    , _view(view)
    , _sendStartedAt(std::move(sendStartedAt))
    , _reactionService(*view._services.endpoints)
    , _tipService(*view._services.endpoints) {}

void ChatLiveEvents::start() {
    _myUserId = TokenManager::instance().currentUserId().value_or(QString());
    subscribe(_view._services.endpoints->communityWs());
    // A new community socket: the view's channel belongs to the old community, yet events
    // reach it only through the socket of the moment.
    connect(_view._services.endpoints, &ApiConfig::communityServerSwitched, this,
            [this](WsClient* socket) { subscribe(socket); });
    spawn(loadMyTimeout(), this, QStringLiteral("load own time-out"));
}

// Runs at the start and again for each new community socket. The old subscriptions are cancelled
// first, so an event is not handled twice. A null socket skips only the last subscription, the one
// behind onSocketEvent.
void ChatLiveEvents::subscribe(WsClient* socket) {
    _messageSubscription.cancel();
    _reactionSubscription.cancel();
    _tipSubscription.cancel();
    _typingSubscription.cancel();
    _socketSubscription.cancel();
    MessageService& messages = *_view._services.messages;
    const QString channelId = _view._channelId;
    _messageSubscription = messages.subscribeToMessages(
        channelId, this,
        {[this](const Json& message) { onNewMessage(message); }, [this](const Json& message) { onUpdatedMessage(message); },
         [this](const QString& messageId, const QString&) { onDeletedMessage(messageId); },
         [this](const QStringList& messageIds) { onPurgedMessages(messageIds); }});
    _reactionSubscription = _reactionService.subscribeToReactions(
        channelId, this, [this](const QString& messageId, const QList<Json>& reactions) {
            // An empty list means the last reaction was removed, so the entry is dropped rather
            // than kept as an empty array. Each event carries the full list, which replaces what
            // was held. Tips below work the same way.
            if (reactions.isEmpty()) {
                _view._reactions.remove(messageId);
            } else {
                Json list = Json::array();
                for (const Json& reaction : reactions)
                    list.push_back(reaction);
                _view._reactions.insert(messageId, std::move(list));
            }
            _view.refreshRows({_view.messageIndexOf(messageId)});
        });
    _tipSubscription = _tipService.subscribeToTips(channelId, this, [this](const QString& messageId, const QList<Tipper>& tippers) {
        if (tippers.isEmpty())
            _view._tips.remove(messageId);
        else
            _view._tips.insert(messageId, tippers);
        _view.refreshRows({_view.messageIndexOf(messageId)});
    });
    _typingSubscription = messages.subscribeToTyping(channelId, this, [this](const Json& event) { onTyping(event); });
    if (socket)
        _socketSubscription = listen(socket, &WsClient::message, this, [this](const Json& event) { onSocketEvent(event); });
}

// Covers a time-out that was already running when the view opened; later changes arrive through
// onSocketEvent. An expired one is ignored.
QCoro::Task<> ChatLiveEvents::loadMyTimeout() {
    StillShown shown(this);
    ServerService& servers = *_view._services.servers;
    const std::optional<Member> me = co_await servers.getMemberMe();
    if (!shown || !me || !me->timeout || me->timeout->hasExpired())
        co_return;
    _view.setMyTimeout(me->timeout);
}

std::optional<Json> ChatLiveEvents::profileMapOf(const QString& authorId) const {
    return buildAuthorProfileMap(CacheManager::instance().users.get(authorId), overlayForCurrentCommunity(authorId));
}

// Handles an arrival in a fixed order: replace the viewer's own pending row, ignore a known id,
// then append. The echo check must precede the append, or a sent message would show twice. Sound,
// unread count and scrolling apply only to a message that is really new to the list.
void ChatLiveEvents::onNewMessage(const Json& json) {
    ChatMessage incoming;
    try {
        incoming = ChatMessage::fromJson(json);
    } catch (const std::exception&) {
        return; // not a message this view can show
    }
    const QDateTime now = Clock::instance().now();
    QList<ChatMessage>& messages = _view._messages;

    const QList<qsizetype> optimistic =
        _view._optimistic.indexes([this](const QString& id) { return _view.messageIndexOf(id); });
    if (const int echo = findEchoOf(messages, optimistic, incoming, now, _sendStartedAt); echo >= 0) {
        // The echo may come without profile data. Keeping what the pending row had avoids a change
        // of name or picture as the row is replaced.
        if (!incoming.profiles)
            incoming.profiles = messages[echo].profiles ? messages[echo].profiles : profileMapOf(incoming.authorId);
        messages[echo] = incoming;
        _view.refreshRows({echo});
        _view.resolveProfiles({incoming});
        return;
    }
    // The same message can already be in the list, for example when the reply to a poll post has
    // filled its row before the socket event arrives.
    if (_view.messageIndexOf(incoming.id) >= 0)
        return;

    const bool own = incoming.authorId == _myUserId;
    if (!own) {
        ringFor(incoming);
        // The message the typist was typing has come: they are no longer typing it.
        removeTypist(incoming.authorId);
    }
    if (!incoming.profiles && !incoming.authorId.isEmpty())
        incoming.profiles = profileMapOf(incoming.authorId);
    // A copy is kept because incoming is moved into the list below, while resolveProfiles still
    // needs the message afterwards.
    const ChatMessage arrived = incoming;

    // Someone else's message must not pull a reader away from older rows. Scrolled up, it adds one
    // to the count of new messages below and leaves the channel unread. The viewer's own message
    // scrolls to the bottom even then, but without marking the channel read here. At the bottom,
    // either kind marks it read and clears the unread separator.
    const bool keepPosition = _view._scrolledUp && !own;
    messages.append(std::move(incoming));
    if (keepPosition) {
        ++_view._newBelowCount;
    } else if (!_view._scrolledUp) {
        _view._unreadAtOpen = 0;
        _view._unreadSeparatorCleared = true;
        _view._services.readState->markRead(_view._channelId);
    }
    _view.refreshRows();
    // Authors not known yet are fetched, and the row follows once they are.
    _view.resolveProfiles({arrived});
    if (!keepPosition && _view._list)
        _view._list->scrollToBottom();
    _view.dropMessagesAboveWindow();
}

// Muting is checked before the sound hold is asked, so messages in a muted channel or community
// never count towards the hold. The hold gets monotonic time, which a change of the system clock
// does not disturb.
void ChatLiveEvents::ringFor(const ChatMessage& message) {
    ReadStateService& readState = *_view._services.readState;
    if (readState.isChannelMuted(_view._channelId) ||
        readState.isServerMuted(_view._services.endpoints->currentCommunityBaseUrl()))
        return;
    if (_soundHold.admit(message.authorId, message.hasAttachment(), Clock::instance().monotonicMs()))
        _view._services.playNewMessageSound();
}

// Stores the fetched user in the shared cache, so the next lookup by id needs no request. After
// the await it uses only its own parameter and the cache singleton, not this object, so it needs
// no check of its own; callers make theirs.
QCoro::Task<std::optional<User>> ChatLiveEvents::fetchProfile(QString userId) {
    ProfileService& profiles = *_view._services.profiles;
    std::optional<User> user = co_await profiles.getProfile(userId);
    if (user)
        CacheManager::instance().users.put(userId, *user);
    co_return user;
}

// Replaces the whole message, but keeps the profile data already held when the event has none. An
// edit to a message that is not loaded is ignored.
void ChatLiveEvents::onUpdatedMessage(const Json& json) {
    ChatMessage updated;
    try {
        updated = ChatMessage::fromJson(json);
    } catch (const std::exception&) {
        return;
    }
    const qsizetype index = _view.messageIndexOf(updated.id);
    if (index < 0)
        return;
    ChatMessage& message = _view._messages[index];
    if (!updated.profiles)
        updated.profiles = message.profiles ? message.profiles : profileMapOf(updated.authorId);
    message = std::move(updated);
    // Rows that quote this message show its text too, so they are redrawn along with it.
    _view.refreshRows(_view.withRowsQuoting(index));
}

// The row stays in the list with its text emptied and a deletion time set from the local clock, so
// positions do not shift. A purge, in contrast, removes its rows.
void ChatLiveEvents::onDeletedMessage(const QString& messageId) {
    const qsizetype index = _view.messageIndexOf(messageId);
    if (index < 0)
        return;
    ChatMessage& message = _view._messages[index];
    message = message.copyWith({.attachmentUrl = std::nullopt,
                                .content = QString(),
                                .deletedAt = Clock::instance().now().toUTC().toString(Qt::ISODateWithMs)});
    _view.refreshRows(_view.withRowsQuoting(index));
}

// Removing rows shifts the index of those after them, so the view is rebuilt instead of refreshing
// single rows. Nothing happens when none of the ids is loaded.
void ChatLiveEvents::onPurgedMessages(const QStringList& messageIds) {
    const QSet<QString> purged(messageIds.cbegin(), messageIds.cend());
    if (_view._messages.removeIf([&](const ChatMessage& message) { return purged.contains(message.id); }) > 0)
        _view.rebuild();
}

// Handles the event types that have no subscription of their own. The socket serves the whole
// community, so pin and thread events are first matched against this channel, and time-outs
// against the viewer.
void ChatLiveEvents::onSocketEvent(const Json& event) {
    if (!event.is_object())
        return;
    const QString type = liveEventText(event, "type");
    if (type == u"message_pinned" || type == u"message_unpinned") {
        const Json* message = liveEventObject(event, "message");
        if (!message || liveEventText(*message, "channel_id") != _view._channelId)
            return;
        if (const qsizetype index = _view.messageIndexOf(liveEventText(*message, "id")); index >= 0) {
            ChatMessage& held = _view._messages[index];
            held = held.copyWith({.isPinned = type == u"message_pinned"});
            _view.refreshRows({index});
        }
    } else if (type == u"thread_closed" || type == u"thread_reopened") {
        const Json* thread = liveEventObject(event, "thread");
        // A thread is shown as a channel of its own, so its id is compared with the view's channel
        // id.
        if (!thread || liveEventText(*thread, "id") != _view._channelId)
            return;
        _view._isArchived = type == u"thread_closed";
        _view.refreshChrome();
    } else if (type == u"member_timed_out") {
        // The check for an empty id matters: without a known viewer, an event lacking user_id
        // would also read as empty and the two would match.
        if (_myUserId.isEmpty() || liveEventText(event, "user_id") != _myUserId)
            return;
        if (std::optional<MemberTimeout> timeout = MemberTimeout::tryParse(event))
            _view.setMyTimeout(std::move(timeout));
    } else if (type == u"member_timeout_cleared") {
        if (!_myUserId.isEmpty() && liveEventText(event, "user_id") == _myUserId)
            _view.setMyTimeout(std::nullopt);
    } else if (type == u"member_updated") {
        // A member's roles changed: colours, icons and mention tables follow.
        spawn(_view.loadRoleColors(), this, QStringLiteral("reload role colours"));
        // So may their profile (the hat and weapon they wear): their messages show the new one.
        if (const Json* member = liveEventObject(event, "member"))
            _view.refetchAuthorProfile(liveEventText(*member, "user_id"));
    }
}

// Adds a typist on their first event and schedules a removal for every event. Someone already
// listed keeps their place and name. A bot takes its name from the community overlay, a cached
// user from the cache, and anyone else shows as "..." until fetchTypistProfile fills the name in.
void ChatLiveEvents::onTyping(const Json& event) {
    const QString userId = liveEventText(event, "user_id");
    if (userId.isEmpty() || userId == _myUserId)
        return;
    const bool known = std::any_of(_typists.cbegin(), _typists.cend(), [&](const auto& entry) { return entry.first == userId; });
    if (!known) {
        const std::optional<CommunityMemberOverlay> overlay = overlayForCurrentCommunity(userId);
        if (overlay && overlay->isBot) {
            setTypist(userId, {true, jsonToQString(buildBotProfileMap(*overlay).value("display_name", Json("Bot")))});
        } else if (const std::optional<User> cached = CacheManager::instance().users.get(userId)) {
            if (const QString name = typistNameOf(*cached); !name.isEmpty())
                setTypist(userId, {false, name});
        } else {
            setTypist(userId, {false, QStringLiteral("...")});
            spawn(fetchTypistProfile(userId), this, QStringLiteral("fetch typist profile"));
        }
    }
    // Each event schedules its own removal; a later event does not push an earlier one back.
    Clock::instance().singleShot(kTypistShownMs, this, [this, userId] { removeTypist(userId); });
}

// Looks the typist up again after the await, since the timer or their message may have removed
// them. Calling setTypist here would add them back, so only an existing entry is changed.
QCoro::Task<> ChatLiveEvents::fetchTypistProfile(QString userId) {
    StillShown shown(this);
    const std::optional<User> user = co_await fetchProfile(userId);
    if (!shown || !user)
        co_return;
    for (auto& [id, typist] : _typists)
        if (id == userId) {
            typist.name = typistNameOf(*user);
            publishTypists();
            co_return;
        }
}

// An existing entry is overwritten in place, which keeps the list in the order people began
// typing.
void ChatLiveEvents::setTypist(const QString& userId, const Typist& typist) {
    for (auto& [id, held] : _typists)
        if (id == userId) {
            held = typist;
            publishTypists();
            return;
        }
    _typists.append({userId, typist});
    publishTypists();
}

// Publishes only when an entry was really removed, so a timer that fires after the message has
// arrived causes no redraw.
void ChatLiveEvents::removeTypist(const QString& userId) {
    if (_typists.removeIf([&](const auto& entry) { return entry.first == userId; }) > 0)
        publishTypists();
}

void ChatLiveEvents::publishTypists() {
    QList<Typist> shown;
    for (const auto& entry : std::as_const(_typists))
        shown.append(entry.second);
    _view.setTypists(std::move(shown));
}

void ChatLiveEvents::attachComposer(MessageInput* input) {
    ComposerField* field = input->field();
    connect(field, &QPlainTextEdit::textChanged, this, &ChatLiveEvents::noteTyping);
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, &ChatLiveEvents::noteTyping);
}

// Limits the pings, since one keystroke can raise both the text and the caret signal. The first
// call sends at once. After a ping at 0 ms, a call at 2000 ms is still dropped and one at 2001 ms
// is sent.
void ChatLiveEvents::noteTyping() {
    const qint64 now = Clock::instance().monotonicMs();
    if (_lastTypingSentAt && now - *_lastTypingSentAt <= kTypingPingGapMs)
        return;
    _lastTypingSentAt = now;
    _view._services.messages->sendTypingIndicator(_view._channelId);
}

} // namespace belmiq
