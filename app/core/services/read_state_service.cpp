/*
 * Keeps unread and mention counters and the notification levels of channels and servers, stored by
 * server key and then by channel id. Live events and user actions change the tables at once, while
 * fetched answers are merged in by mergeFetched under rules that favour what happened locally.
 * Level changes show before the server answers and are taken back when the request fails. Public
 * changes end in notify(), which compares a signature of the shown state and queues one `changed`
 * signal if it differs. Code that resumes after a wait checks that the service still lives before
 * it touches a member.
 */
#include "core/services/read_state_service.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/services/request_path.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QStringList>

#include <algorithm>

namespace belmiq {

namespace {

// Only the channel id is escaped; `rest` is appended as it is and brings its own leading slash.
QString readStateChannelPath(const QString& channelId, const QString& rest) {
    return QStringLiteral("/channels/") + pathSegment(channelId) + rest;
}

// A fire-and-forget request whose outcome nobody reads.
QCoro::Task<> ignoreMarkReadOutcome(QCoro::Task<Json> request) {
    // Catching everything means the task given to spawn does not end in an exception.
    try {
        co_await std::move(request);
    } catch (...) {
    }
}

ReadStateService* installedReadStateService = nullptr;

} // namespace

// An installed service is returned untouched, without being tied to a session here. The process's
// own one is told to follow TokenManager::instance() at each call, not just when it is built.
ReadStateService& ReadStateService::instance() {
    if (installedReadStateService)
        return *installedReadStateService;
    static ReadStateService process(ApiConfig::instance());
    process.followSession(TokenManager::instance());
    return process;
}

void ReadStateService::setInstance(ReadStateService* service) {
    installedReadStateService = service;
}

// True while the service lives and has not forgotten the account it was made under.
class ReadStateService::SameAccount {
public:
    explicit SameAccount(const ReadStateService& service)
        : _alive(&service)
        , _service(service)
        , _account(service._account) {}
    // The order matters: `_service` is a plain reference, so it may be read only after `_alive`
    // has confirmed that the service exists.
    explicit operator bool() const { return _alive && _service._account == _account; }

private:
    StillShown _alive;
    const ReadStateService& _service;
    // The account number at construction. forgetAccount() raises the service's number, after which
    // this guard stays false.
    quint64 _account;
};

ReadStateService::ReadStateService(ApiConfig& endpoints, QObject* parent)
    : QObject(parent)
    , _endpoints(endpoints)
    , _session(this, [this] { forgetAccount(); }) {}

void ReadStateService::followSession(TokenManager& session) {
    _session.follow(session);
}

// Raising `_account` makes the SameAccount guards of running requests false, so an answer for the
// former account cannot fill the tables emptied here. Protections and held marks go too, since
// they describe what that account did.
void ReadStateService::forgetAccount() {
    ++_account;
    _unreadCache.clear();
    _mutedCache.clear();
    _mentionsOnlyCache.clear();
    _serverMutedCache.clear();
    _serverMentionsOnlyCache.clear();
    _markedReadChannels.clear();
    _protectionEnds.clear();
    _heldUnread.clear();
    notify();
}

// The base URL of the selected community serves as its server key, so the key changes when the
// user switches. Coroutines that must stay with one server take it once, before waiting.
QString ReadStateService::currentKey() const {
    return _endpoints.currentCommunityBaseUrl();
}

// The selected community goes through its own client; any other server gets one looked up by its
// key.
std::shared_ptr<ApiClient> ReadStateService::apiFor(const QString& serverKey) const {
    return serverKey == currentKey() ? _endpoints.communityApi() : _endpoints.apiClientFor(serverKey);
}

// Unknown servers and channels read as an empty entry, and value() inserts nothing, so asking for
// a count does not change the signature.
ReadStateService::ChannelUnread ReadStateService::entryOf(const QString& serverKey, const QString& channelId) const {
    return _unreadCache.value(serverKey).value(channelId);
}

int ReadStateService::getUnreadCount(const QString& channelId) const {
    return entryOf(currentKey(), channelId).unreadCount;
}

int ReadStateService::getMentionCount(const QString& channelId) const {
    return entryOf(currentKey(), channelId).mentionCount;
}

// Muted channels are left out, and a muted server gives 0. Channels with 2, 3 and 1 mentions, the
// second of them muted, give 2 + 1 = 3. Mentions-only channels count in full.
int ReadStateService::getTotalMentionsForServer(const QString& serverKey) const {
    if (_serverMutedCache.contains(serverKey))
        return 0;
    const QSet<QString> muted = _mutedCache.value(serverKey);
    int total = 0;
    const Entries entries = _unreadCache.value(serverKey);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (!muted.contains(it.key()) && it->mentionCount > 0)
            total += it->mentionCount;
    return total;
}

bool ReadStateService::hasUnmutedUnreadForServer(const QString& serverKey) const {
    if (_serverMutedCache.contains(serverKey) || !_unreadCache.contains(serverKey))
        return false;
    const QSet<QString> muted = _mutedCache.value(serverKey);
    const QSet<QString> mentionsOnly = _mentionsOnlyCache.value(serverKey);
    const bool serverMentionsOnly = _serverMentionsOnlyCache.contains(serverKey);
    // On a const hash operator[] returns a copy and inserts nothing; binding it to a reference
    // keeps that copy alive for the loop.
    const Entries& entries = _unreadCache[serverKey];
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (muted.contains(it.key()))
            continue;
        // In mentions-only mode, set on the server or on the channel, plain unread messages do not
        // count: 5 unread with 0 mentions is quiet, 5 unread with 1 mention is not.
        const bool counts = serverMentionsOnly || mentionsOnly.contains(it.key()) ? it->mentionCount > 0
                                                                                   : it->unreadCount > 0;
        if (counts)
            return true;
    }
    return false;
}

// Leaves the queued end in `_protectionEnds`. A due end may therefore find nothing to remove,
// which is why a missing server or channel is accepted here.
void ReadStateService::unprotect(const QString& serverKey, const QString& channelId) {
    auto it = _markedReadChannels.find(serverKey);
    if (it == _markedReadChannels.end())
        return;
    it->remove(channelId);
    if (it->isEmpty())
        _markedReadChannels.erase(it);
}

// No timer ends a protection; this runs when a fetch is merged or a channel is marked read. Marks
// append the same delay to a monotonic time, so the queue is in order and looking at its front is
// enough. With ends at 10000 and 12000 and a clock of 11000, only the first is taken.
void ReadStateService::endDueProtections() {
    const qint64 now = Clock::instance().monotonicMs();
    while (!_protectionEnds.isEmpty() && _protectionEnds.constFirst().atMs <= now) {
        const ProtectionEnd end = _protectionEnds.takeFirst();
        unprotect(end.serverKey, end.channelId);
    }
}

void ReadStateService::incrementUnread(const QString& channelId) {
    incrementUnreadForServer(currentKey(), channelId);
}

void ReadStateService::incrementUnreadForServer(const QString& serverKey, const QString& channelId) {
    // A new message ends the marked-read protection at once.
    unprotect(serverKey, channelId);
    // operator[] creates a missing entry, so a message in a channel not fetched yet is counted
    // from zero.
    ChannelUnread& entry = _unreadCache[serverKey][channelId];
    ++entry.unreadCount;
    notify();
}

// Raises the mention counter alone, leaving the unread count and the marked-read protection as
// they are. mergeFetched keeps such a mention even when the server's answer does not contain it
// yet.
void ReadStateService::incrementMention(const QString& channelId) {
    const QString key = currentKey();
    ChannelUnread& entry = _unreadCache[key][channelId];
    ++entry.mentionCount;
    debugPrint(QStringLiteral("[ReadState] incrementMention(%1) → mentionCount=%2, serverKey=%3, totalForServer=%4")
                   .arg(channelId)
                   .arg(entry.mentionCount)
                   .arg(key)
                   .arg(getTotalMentionsForServer(key)));
    notify();
}

// Uses find() throughout, so clearing a channel that has no entry does not create one.
void ReadStateService::clearMentions(const QString& channelId) {
    const auto server = _unreadCache.find(currentKey());
    if (server == _unreadCache.end())
        return;
    const auto entry = server->find(channelId);
    if (entry == server->end() || entry->mentionCount == 0)
        return;
    entry->mentionCount = 0;
    notify();
}

// Zeroes both counters of a channel of the selected community. Its levels, protection and held
// mark are not touched, and an unknown channel is ignored.
void ReadStateService::handleReadUpdate(const QString& channelId) {
    const auto server = _unreadCache.find(currentKey());
    if (server == _unreadCache.end())
        return;
    const auto entry = server->find(channelId);
    if (entry == server->end())
        return;
    entry->unreadCount = 0;
    entry->mentionCount = 0;
    notify();
}

QCoro::Task<> ReadStateService::fetchUnreadCounts() {
    co_await fetchFor(currentKey(), QStringLiteral("ReadStateService.fetchUnreadCounts error: "));
}

QCoro::Task<> ReadStateService::fetchUnreadCountsForServer(QString serverKey) {
    co_await fetchFor(std::move(serverKey), QStringLiteral("ReadStateService.fetchUnreadCountsForServer error: "));
}

// Reads the whole answer before anything is merged, so a format error thrown here leaves the
// counters as they were. Rows without a channel id are skipped.
ReadStateService::FetchedChannels ReadStateService::readFetched(const Json& answer) {
    FetchedChannels fetched;
    for (const Json& element : JsonReader(answer).array("channels")) {
        const JsonReader channel(element);
        const QString channelId = channel.tolerantText("channel_id");
        if (channelId.isEmpty())
            continue;
        fetched.append({channelId, ChannelUnread{int(channel.truncated("unread_count")),
                                                 int(channel.truncated("mention_count")), channel.boolean("muted"),
                                                 channel.boolean("mentions_only")}});
    }
    return fetched;
}

QCoro::Task<> ReadStateService::fetchFor(QString serverKey, QString errorLabel) {
    // A placeholder key has no server to ask yet, so no request is made.
    if (isPendingServerPlaceholder(serverKey))
        co_return;
    const SameAccount alive(*this);
    try {
        auto fetching = apiFor(serverKey)->get(QStringLiteral("/channels/unread"));
        const Json answer = co_await fetching;
        // The service may have been destroyed or have changed account during the wait, so this
        // comes before any member is used. The handlers below need no such check: they use only
        // the label and the error.
        if (!alive)
            co_return;
        mergeFetched(serverKey, readFetched(answer));
    } catch (const ApiException&) {
        // The server said no; the counters stay as they were.
    } catch (const NetworkException& error) {
        debugPrint(errorLabel + error.toString());
    } catch (const std::exception& error) {
        debugPrint(errorLabel + errorText(error));
    }
}

void ReadStateService::mergeFetched(const QString& serverKey, const FetchedChannels& fetched) {
    // Ends that are due must go before the protected set is copied; otherwise an answer arriving
    // after the ten seconds would still be forced to zero unread.
    endDueProtections();
    const QSet<QString> markedRead = _markedReadChannels.value(serverKey);
    Entries& entries = _unreadCache[serverKey];
    QSet<QString> muted;
    QSet<QString> mentionsOnly;
    for (const auto& [channelId, answer] : fetched) {
        // Copied before the insert below overwrites it, because both mention rules need the old
        // count.
        const std::optional<ChannelUnread> cached =
            entries.contains(channelId) ? std::optional(entries.value(channelId)) : std::nullopt;
        ChannelUnread entry = answer;
        // Say the server reports 7 unread and 2 mentions. A protected channel with 0 cached
        // mentions ends at 0 and 0. An unprotected one with 3 cached mentions ends at 7 and 3. A
        // fetch therefore does not lower a cached mention count; that is left to clearMentions,
        // handleReadUpdate and the clearing methods.
        if (markedRead.contains(channelId)) {
            // A late answer must not bring back what the user just read.
            entry.unreadCount = 0;
            entry.mentionCount = cached ? cached->mentionCount : 0;
        } else if (cached && cached->mentionCount > entry.mentionCount) {
            // Nor hide a mention counted from a live event.
            entry.mentionCount = cached->mentionCount;
        }
        entries.insert(channelId, entry);
        if (entry.muted)
            muted.insert(channelId);
        if (entry.mentionsOnly)
            mentionsOnly.insert(channelId);
    }
    // The two sets are replaced whole, so a channel absent from the answer loses its level here,
    // while its counters stay in `_unreadCache`.
    _mutedCache.insert(serverKey, muted);
    _mentionsOnlyCache.insert(serverKey, mentionsOnly);
    notify();
}

void ReadStateService::scheduleMentionRefresh() {
    // One timer for the current community, whichever community it was started for; the
    // current key is taken when it fires.
    Clock& clock = Clock::instance();
    // A waiting timer is replaced, so calls in quick succession lead to one fetch, a full delay
    // after the last of them. Zero stands for no timer.
    if (_currentRefreshTimer != 0)
        clock.cancel(_currentRefreshTimer);
    _currentRefreshTimer = clock.singleShot(kMentionRefreshDelayMs, this, [this] {
        // Cleared before the fetch starts, so a later call does not try to cancel a timer that has
        // already fired.
        _currentRefreshTimer = 0;
        spawn(fetchUnreadCounts(), this, QStringLiteral("refreshing mentions"));
    });
}

// One timer per server, so a burst on one does not put off the refresh of another. A server
// without a timer reads as 0 and skips the cancel.
void ReadStateService::scheduleMentionRefreshForServer(const QString& serverKey) {
    Clock& clock = Clock::instance();
    if (const int pending = _mentionRefreshTimers.value(serverKey))
        clock.cancel(pending);
    _mentionRefreshTimers.insert(serverKey, clock.singleShot(kMentionRefreshDelayMs, this, [this, serverKey] {
        _mentionRefreshTimers.remove(serverKey);
        spawn(fetchUnreadCountsForServer(serverKey), this, QStringLiteral("refreshing mentions"));
    }));
}

void ReadStateService::markRead(const QString& channelId, bool opened) {
    const QString key = currentKey();
    auto held = _heldUnread.find(key);
    // markUnread holds a channel as unread. While it is held, marks that come without the user
    // opening the channel are ignored; opening it releases the hold and the mark goes ahead.
    if (held != _heldUnread.end() && held->contains(channelId)) {
        if (!opened)
            return;
        held->remove(channelId);
        if (held->isEmpty())
            _heldUnread.erase(held);
    }
    Entries& entries = _unreadCache[key];
    // An open channel is marked read at every message that comes: what is shown changes only at
    // the first, and working out the signature of every server's channels each time is not free.
    const auto shown = entries.constFind(channelId);
    // Worked out before the next line, which sets the count to 0 and may insert, making the
    // iterator invalid. A channel without an entry counts as not read, since creating its entry
    // changes the signature.
    const bool wasRead = shown != entries.cend() && shown->unreadCount == 0;
    // Mentions stay as they are; clearMentions takes them away.
    entries[channelId].unreadCount = 0;
    // An end that came before this mark ends what was protected then, not this mark's protection.
    endDueProtections();
    _markedReadChannels[key].insert(channelId);
    // Each mark protects for its own 10 s; the first end to come ends the protection.
    _protectionEnds.append({Clock::instance().monotonicMs() + kMarkedReadProtectionMs, key, channelId});
    if (!wasRead)
        notify();
    // Sent even when the channel already showed as read, because the server has to learn of the
    // newest message too.
    sendMarkRead(key, channelId);
}

// Tries the socket first and falls back to a PUT. The socket message names no server, so
// `serverKey` must be that of the selected community, as it is when markRead calls.
void ReadStateService::sendMarkRead(const QString& serverKey, const QString& channelId) {
    try {
        WsClient* socket = _endpoints.communityWs();
        // Thrown to reach the handler below, so a missing socket and a failed send take the same
        // fallback.
        if (!socket)
            throw std::logic_error("WsClient not connected");
        socket->send(Json{{"type", "mark_read"}, {"channel_id", channelId}});
    } catch (const std::exception&) {
        spawn(ignoreMarkReadOutcome(apiFor(serverKey)->put(readStateChannelPath(channelId, QStringLiteral("/read")))), this,
              QStringLiteral("marking a channel read"));
    }
}

QCoro::Task<bool> ReadStateService::markUnread(QString channelId) {
    const QString key = currentKey();
    const SameAccount alive(*this);
    try {
        auto marking = apiFor(key)->put(readStateChannelPath(channelId, QStringLiteral("/unread")));
        const Json answer = co_await marking;
        // Nothing local has changed up to here. An answer without a true "unread" counts as a
        // refusal, just like a failed request.
        if (!alive || !JsonReader(answer).boolean("unread"))
            co_return false;
    } catch (...) {
        co_return false;
    }
    _heldUnread[key].insert(channelId);
    // The protection has to end before the fetch; otherwise mergeFetched would set the unread
    // count the server now reports back to 0.
    unprotect(key, channelId);
    auto fetching = fetchUnreadCountsForServer(key);
    co_await fetching;
    // The server has accepted the mark, so the result is true even if the fetch failed, which
    // fetchFor handles itself. No member is used after that wait.
    co_return true;
}

// Unlike markRead, this waits for the server's consent before changing anything, so a failure
// needs no undoing. The counters are then zeroed in place, which keeps the entries and their
// levels.
QCoro::Task<> ReadStateService::markServerRead(QString serverKey) {
    const SameAccount alive(*this);
    try {
        auto marking = apiFor(serverKey)->put(QStringLiteral("/server/read"));
        co_await marking;
    } catch (...) {
        co_return;
    }
    if (!alive)
        co_return;
    // Held channels are released as well, so later marks for them are no longer ignored.
    _heldUnread.remove(serverKey);
    if (const auto server = _unreadCache.find(serverKey); server != _unreadCache.end())
        for (ChannelUnread& entry : *server) {
            entry.unreadCount = 0;
            entry.mentionCount = 0;
        }
    notify();
}

// The tables are emptied before the single notify(), so listeners hear of one change rather than
// of each step.
void ReadStateService::clearForServer(const QString& serverKey) {
    _unreadCache.remove(serverKey);
    _mutedCache.remove(serverKey);
    _mentionsOnlyCache.remove(serverKey);
    _markedReadChannels.remove(serverKey);
    _heldUnread.remove(serverKey);
    _serverMutedCache.remove(serverKey);
    _serverMentionsOnlyCache.remove(serverKey);
    notify();
}

bool ReadStateService::isChannelMuted(const QString& channelId) const {
    return _mutedCache.value(currentKey()).contains(channelId);
}

bool ReadStateService::isChannelMentionsOnly(const QString& channelId) const {
    return _mentionsOnlyCache.value(currentKey()).contains(channelId);
}

bool ReadStateService::isServerMuted(const QString& serverKey) const {
    return _serverMutedCache.contains(serverKey);
}

bool ReadStateService::isServerMentionsOnly(const QString& serverKey) const {
    return _serverMentionsOnlyCache.contains(serverKey);
}

// A snapshot for restoreChannelLevel. `entry` stays empty when the channel has no counters yet,
// which is different from an entry full of zeros.
ReadStateService::ChannelLevel ReadStateService::channelLevel(const QString& serverKey, const QString& channelId) const {
    ChannelLevel level{_mutedCache.value(serverKey).contains(channelId),
                       _mentionsOnlyCache.value(serverKey).contains(channelId), std::nullopt};
    const auto server = _unreadCache.constFind(serverKey);
    if (server != _unreadCache.cend() && server->contains(channelId))
        level.entry = server->value(channelId);
    return level;
}

// A level is stored twice, in the per-server sets and in the channel's entry, and both are changed
// together here. Mute and mentions-only exclude each other: muting a mentions-only channel clears
// that mode, and unmuting it later leaves both off rather than bringing the mode back.
void ReadStateService::applyChannelLevel(const QString& serverKey, const QString& channelId, ChannelLevelChange change) {
    const auto setIn = [&](QHash<QString, QSet<QString>>& sets, bool member) {
        if (member)
            sets[serverKey].insert(channelId);
        else if (const auto it = sets.find(serverKey); it != sets.end())
            it->remove(channelId);
    };
    // A pointer into the table, or null when the channel has no entry. It stays valid through the
    // switch because setIn changes other tables, not `_unreadCache`.
    const auto entry = [&]() -> ChannelUnread* {
        const auto server = _unreadCache.find(serverKey);
        if (server == _unreadCache.end() || !server->contains(channelId))
            return nullptr;
        return &(*server)[channelId];
    }();
    switch (change) {
    case ChannelLevelChange::mute:
        setIn(_mutedCache, true);
        setIn(_mentionsOnlyCache, false);
        if (entry)
            *entry = {entry->unreadCount, entry->mentionCount, true, false};
        break;
    case ChannelLevelChange::unmute:
        setIn(_mutedCache, false);
        if (entry)
            entry->muted = false;
        break;
    case ChannelLevelChange::setMentionsOnly:
        setIn(_mentionsOnlyCache, true);
        setIn(_mutedCache, false);
        if (entry)
            *entry = {entry->unreadCount, entry->mentionCount, false, true};
        break;
    case ChannelLevelChange::unsetMentionsOnly:
        setIn(_mentionsOnlyCache, false);
        if (entry)
            entry->mentionsOnly = false;
        break;
    }
}

// Puts back the two flags but not the counters, which may have moved during the request: an entry
// saved with 2 unread that now has 3 keeps the 3.
void ReadStateService::restoreChannelLevel(const QString& serverKey, const QString& channelId, const ChannelLevel& level) {
    const auto setIn = [&](QHash<QString, QSet<QString>>& sets, bool member) {
        if (member)
            sets[serverKey].insert(channelId);
        else if (const auto it = sets.find(serverKey); it != sets.end())
            it->remove(channelId);
    };
    setIn(_mutedCache, level.muted);
    setIn(_mentionsOnlyCache, level.mentionsOnly);
    const auto server = _unreadCache.find(serverKey);
    if (level.entry && server != _unreadCache.end() && server->contains(channelId)) {
        ChannelUnread& entry = (*server)[channelId];
        entry.muted = level.entry->muted;
        entry.mentionsOnly = level.entry->mentionsOnly;
    }
}

QCoro::Task<bool> ReadStateService::changeChannelLevel(QString channelId, ChannelLevelChange change) {
    const QString key = currentKey();
    // The snapshot must be taken before the new level is applied, or a failure would restore the
    // new level.
    const ChannelLevel before = channelLevel(key, channelId);
    applyChannelLevel(key, channelId, change);
    notify();

    const QString path = readStateChannelPath(
        channelId, change == ChannelLevelChange::mute || change == ChannelLevelChange::unmute ? QStringLiteral("/mute")
                                                                                              : QStringLiteral("/mentions-only"));
    // Both directions share one path per level: a PUT turns the level on and a removal turns it
    // off.
    const bool setting = change == ChannelLevelChange::mute || change == ChannelLevelChange::setMentionsOnly;
    StillShown alive(this);
    try {
        const std::shared_ptr<ApiClient> api = apiFor(key);
        auto request = setting ? api->put(path) : api->remove(path);
        co_await request;
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error changing the notification level of channel %1: %2").arg(channelId, errorText(error)));
    }
    // The rollback writes to members, so it is skipped when the service was destroyed during the
    // wait.
    if (alive) {
        restoreChannelLevel(key, channelId, before);
        notify();
    }
    co_return false;
}

QCoro::Task<bool> ReadStateService::changeServerLevel(QString serverKey, ServerLevelChange change) {
    // Counted before the request, so a loadServerFlag already under way sees that its answer is
    // outdated. A change that later fails has been counted too.
    ++_serverLevelChanges[serverKey];
    const bool wasMuted = _serverMutedCache.contains(serverKey);
    const bool wasMentionsOnly = _serverMentionsOnlyCache.contains(serverKey);
    // The same exclusion as for channels: turning one level on turns the other off, while turning
    // one off leaves the other alone.
    switch (change) {
    case ServerLevelChange::mute:
        _serverMutedCache.insert(serverKey);
        _serverMentionsOnlyCache.remove(serverKey);
        break;
    case ServerLevelChange::unmute:
        _serverMutedCache.remove(serverKey);
        break;
    case ServerLevelChange::setMentionsOnly:
        _serverMentionsOnlyCache.insert(serverKey);
        _serverMutedCache.remove(serverKey);
        break;
    case ServerLevelChange::unsetMentionsOnly:
        _serverMentionsOnlyCache.remove(serverKey);
        break;
    }
    notify();

    const bool muteLevel = change == ServerLevelChange::mute || change == ServerLevelChange::unmute;
    const QString path = muteLevel ? QStringLiteral("/server/mute") : QStringLiteral("/server/mentions-only");
    const bool setting = change == ServerLevelChange::mute || change == ServerLevelChange::setMentionsOnly;
    StillShown alive(this);
    try {
        const std::shared_ptr<ApiClient> api = apiFor(serverKey);
        auto request = setting ? api->put(path) : api->remove(path);
        co_await request;
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error changing the notification level of server %1: %2").arg(serverKey, errorText(error)));
    }
    // The old state lives in the two booleans of this coroutine, so both sets can be put back
    // whatever the change was.
    if (alive) {
        const auto restore = [&](QSet<QString>& set, bool member) {
            if (member)
                set.insert(serverKey);
            else
                set.remove(serverKey);
        };
        restore(_serverMutedCache, wasMuted);
        restore(_serverMentionsOnlyCache, wasMentionsOnly);
        notify();
    }
    co_return false;
}

// Hands back the task of changeChannelLevel. QCoro tasks start when called, so the new level shows
// before the caller awaits the result.
QCoro::Task<bool> ReadStateService::muteChannel(QString channelId) {
    return changeChannelLevel(std::move(channelId), ChannelLevelChange::mute);
}

QCoro::Task<bool> ReadStateService::unmuteChannel(QString channelId) {
    return changeChannelLevel(std::move(channelId), ChannelLevelChange::unmute);
}

QCoro::Task<bool> ReadStateService::setChannelMentionsOnly(QString channelId) {
    return changeChannelLevel(std::move(channelId), ChannelLevelChange::setMentionsOnly);
}

QCoro::Task<bool> ReadStateService::unsetChannelMentionsOnly(QString channelId) {
    return changeChannelLevel(std::move(channelId), ChannelLevelChange::unsetMentionsOnly);
}

// Server levels have sets of their own and leave the channel levels untouched, so unmuting the
// server brings back each channel's own setting.
QCoro::Task<bool> ReadStateService::muteServer(QString serverKey) {
    return changeServerLevel(std::move(serverKey), ServerLevelChange::mute);
}

QCoro::Task<bool> ReadStateService::unmuteServer(QString serverKey) {
    return changeServerLevel(std::move(serverKey), ServerLevelChange::unmute);
}

QCoro::Task<bool> ReadStateService::setServerMentionsOnly(QString serverKey) {
    return changeServerLevel(std::move(serverKey), ServerLevelChange::setMentionsOnly);
}

QCoro::Task<bool> ReadStateService::unsetServerMentionsOnly(QString serverKey) {
    return changeServerLevel(std::move(serverKey), ServerLevelChange::unsetMentionsOnly);
}

// `set` points to a member of this service, so it may be used only after the guard has confirmed
// that the service still lives.
QCoro::Task<> ReadStateService::loadServerFlag(QString serverKey, QString path, std::string key, QSet<QString>* set) {
    if (isPendingServerPlaceholder(serverKey))
        co_return;
    const SameAccount alive(*this);
    // A server never changed reads as 0. If the count is 4 here and the user mutes the server
    // during the wait, it becomes 5 and the answer is dropped.
    const quint64 changesBefore = _serverLevelChanges.value(serverKey);
    try {
        auto loading = apiFor(serverKey)->get(path);
        const Json answer = co_await loading;
        // A change the user made meanwhile is newer than what the server read: taking the
        // answer would show the old level again.
        if (!alive || _serverLevelChanges.value(serverKey) != changesBefore)
            co_return;
        if (JsonReader(answer).boolean(key))
            set->insert(serverKey);
        else
            set->remove(serverKey);
    } catch (...) {
        // The flag keeps its last known value on failure, so there is nothing to announce.
        co_return;
    }
    notify();
}

QCoro::Task<> ReadStateService::loadServerMuteState(QString serverKey) {
    return loadServerFlag(std::move(serverKey), QStringLiteral("/server/mute"), "muted", &_serverMutedCache);
}

QCoro::Task<> ReadStateService::loadServerMentionsOnlyState(QString serverKey) {
    return loadServerFlag(std::move(serverKey), QStringLiteral("/server/mentions-only"), "mentions_only",
                          &_serverMentionsOnlyCache);
}

// Mute is tested first and wins over a mention, while mentions-only lets a mention through. A
// mentioned user hears of a message in a mentions-only channel but not of one in a muted channel.
bool ReadStateService::shouldNotify(const QString& serverKey, const QString& channelId, bool mentioned) const {
    if (_serverMutedCache.contains(serverKey) || _mutedCache.value(serverKey).contains(channelId))
        return false;
    if (!mentioned &&
        (_serverMentionsOnlyCache.contains(serverKey) || _mentionsOnlyCache.value(serverKey).contains(channelId)))
        return false;
    return true;
}

// Covers the counters and the levels. Marked-read protections and held marks are left out, so
// changing them alone announces nothing. Any new state that listeners show must be added here, or
// notify() will not see it change.
size_t ReadStateService::signature() const {
    // Every entry's hash, summed: the tables' order does not count, and no text is made.
    enum Table { unread, mutedChannel, mentionsOnlyChannel, mutedServer, mentionsOnlyServer };
    size_t sum = 0;
    for (auto server = _unreadCache.cbegin(); server != _unreadCache.cend(); ++server)
        for (auto entry = server->cbegin(); entry != server->cend(); ++entry)
            sum += qHashMulti(0, int(unread), server.key(), entry.key(), entry->unreadCount,
                              entry->mentionCount, entry->muted, entry->mentionsOnly);
    // The table tag goes into the hash, so moving a channel from muted to mentions-only changes
    // the sum although server and channel are the same.
    const auto channelSets = [&sum](const QHash<QString, QSet<QString>>& sets, Table table) {
        for (auto server = sets.cbegin(); server != sets.cend(); ++server)
            for (const QString& channelId : *server)
                sum += qHashMulti(0, int(table), server.key(), channelId);
    };
    channelSets(_mutedCache, mutedChannel);
    channelSets(_mentionsOnlyCache, mentionsOnlyChannel);
    for (const QString& key : _serverMutedCache)
        sum += qHashMulti(0, int(mutedServer), key);
    for (const QString& key : _serverMentionsOnlyCache)
        sum += qHashMulti(0, int(mentionsOnlyServer), key);
    return sum;
}

void ReadStateService::notify() {
    const size_t current = signature();
    // Callers may therefore call notify() freely: adding a mention and announcing it queues a
    // signal, and a second call without a change in between queues nothing.
    if (_publishedSignature == current)
        return;
    _publishedSignature = current;
    // Listeners hear of it after the step that caused the change has finished.
    QMetaObject::invokeMethod(this, &ReadStateService::changed, Qt::QueuedConnection);
}

} // namespace belmiq
