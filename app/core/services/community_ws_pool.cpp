/*
 * Holds one live socket per wanted community server and merges their new messages into a single
 * signal. sync compares the wanted URLs with the open clients, closes what is no longer wanted and
 * connects what is new; each connect also starts a separate read of the names that mention the
 * user there. Incoming events run through publish, which drops ids already in the seen list shared
 * by all sockets. Clients and subscriptions are kept under the same URL key and must be added and
 * removed together.
 */
#include "core/services/community_ws_pool.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/models/member.h"
#include "core/models/user.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/profile_service.h"
#include "core/utils/spawn.h"

#include <memory>
#include <vector>

namespace belmiq {

namespace {

// Trims before comparing, so the entries " a ", "a", "" and "b" with current "b" leave just "a".
// The first occurrence sets the order.
QStringList wantedUrls(const QStringList& urls, const std::optional<QString>& current) {
    QStringList wanted;
    for (const QString& entry : urls) {
        const QString url = entry.trimmed();
        if (url.isEmpty() || isPendingServerPlaceholder(url) || url == current || wanted.contains(url))
            continue;
        wanted.append(url);
    }
    return wanted;
}

// The text form of the event's message id; none when the event carries no usable id.
std::optional<QString> messageIdOf(const Json& event) {
    const auto message = event.find("message");
    if (message == event.end() || !message->is_object())
        return std::nullopt;
    const auto id = message->find("id");
    if (id == message->end() || id->is_null())
        return std::nullopt;
    const QString text = jsonTextForm(*id);
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Takes the pointer by value to keep the client alive during the wait. Any failure becomes none,
// so the profile alone can still supply names.
QCoro::Task<std::optional<Member>> membershipFrom(std::shared_ptr<ApiClient> api) {
    try {
        const Json member = co_await api->get(QStringLiteral("/members/me"));
        co_return Member::fromJson(member);
    } catch (...) {
        co_return std::nullopt;
    }
}

void addLowerCase(QSet<QString>& names, const std::optional<QString>& name) {
    if (name && !name->isEmpty())
        names.insert(name->toLower());
}

// Joins both sources into one set, and either may be missing. The profile names are lowercased
// first, so "Ann" and "ann" become one entry.
QSet<QString> mentionNames(const std::optional<Member>& member, const std::optional<User>& profile) {
    QSet<QString> names;
    if (member) {
        const QStringList memberNames = buildMentionPatterns(*member, std::nullopt); // nickname and roles
        names = QSet<QString>(memberNames.begin(), memberNames.end());
    }
    if (profile) {
        addLowerCase(names, profile->displayName);
        addLowerCase(names, profile->username);
    }
    return names;
}

} // namespace

// The set answers lookups and the queue remembers age; both must hold the same ids. A repeated id
// keeps its old place in the queue.
bool SeenMessageIds::insert(const QString& id) {
    if (_ids.contains(id))
        return false;
    _ids.insert(id);
    _order.enqueue(id);
    // Adding the 257th id makes the size exceed 256, so the first one leaves both containers.
    if (_order.size() > kCapacity)
        _ids.remove(_order.dequeue());
    return true;
}

void SeenMessageIds::clear() {
    _ids.clear();
    _order.clear();
}

CommunityWsPool& CommunityWsPool::instance() {
    static CommunityWsPool process(ProfileService::instance(), MentionPatternsService::instance());
    return process;
}

CommunityWsPool::CommunityWsPool(ProfileService& profiles, MentionPatternsService& mentionPatterns, QObject* parent)
    : QObject(parent), _profiles(profiles), _mentionPatterns(mentionPatterns) {}

QCoro::Task<> CommunityWsPool::sync(QStringList urls, std::optional<QString> current) {
    const QStringList wanted = wantedUrls(urls, current);
    // keys() returns a copy, so disconnectOne may remove entries from the hash during the loop.
    for (const QString& url : _clients.keys())
        if (!wanted.contains(url))
            disconnectOne(url);

    // QCoro tasks start when created, so collecting them first lets the sockets connect side by
    // side; awaiting inside the loop would connect them one after another.
    std::vector<QCoro::Task<>> connecting;
    for (const QString& url : wanted)
        if (!_clients.contains(url))
            connecting.push_back(connectOne(url));
    // Every connect is under way already; this only waits for the last of them.
    for (QCoro::Task<>& connect : connecting)
        co_await std::move(connect);
}

QCoro::Task<> CommunityWsPool::connectOne(const QString& url) {
    // On self-hosted servers the user has a separate sign-in per server; in core mode every
    // server accepts the core session.
    const std::optional<QString> authBaseUrl = AppModeController::isRivovur() ? std::optional(url) : std::nullopt;
    auto* client = new WsClient(url, authBaseUrl, this);
    // Registered before the connect has finished, so another sync in the meantime finds the URL
    // and opens no second socket.
    _clients.insert(url, client);
    spawn(loadMentionPatterns(url, authBaseUrl), this, QStringLiteral("loading mention names"));
    // Subscribed before connect() below, so no early message is missed. The lambda copies the URL
    // because the parameter is only a reference.
    _subscriptions.insert(url, listen(client->on(QStringLiteral("new_message")), &WsEventChannel::event, this,
                                      [this, url](const Json& event) { publish(url, event); }));
    return client->connect();
}

void CommunityWsPool::disconnectOne(const QString& url) {
    // Cancelled before the socket closes, so nothing it still delivers reaches publish.
    _subscriptions.take(url).cancel();
    if (WsClient* client = _clients.take(url)) {
        client->disconnect();
        // Deletion waits for the event loop, as this may run while the client is still inside one
        // of its own signals.
        client->deleteLater();
    }
}

void CommunityWsPool::disconnectAll() {
    for (const QString& url : _clients.keys())
        disconnectOne(url);
    // Cleared only here: disconnectOne leaves the ids alone because the other sockets still share
    // them.
    _seen.clear();
}

QStringList CommunityWsPool::pooledUrls() const {
    QStringList urls = _clients.keys();
    // QHash has no fixed order, so sorting makes the result stable.
    urls.sort();
    return urls;
}

void CommunityWsPool::publish(const QString& url, const Json& event) {
    const std::optional<QString> id = messageIdOf(event);
    // Ids are compared across all sockets, without the URL. An event without a usable id can't be
    // checked and is always published.
    if (id && !_seen.insert(*id))
        return;
    emit onNewMessage(PooledNewMessageEvent{url, event});
}

QCoro::Task<> CommunityWsPool::loadMentionPatterns(QString url, std::optional<QString> authBaseUrl) {
    // The pool may be destroyed during a wait, so this is checked after each co_await before any
    // member is touched.
    StillShown alive(this);
    try {
        const auto api = std::make_shared<ApiClient>(url, authBaseUrl);
        QCoro::Task<std::optional<Member>> memberRead = membershipFrom(api);
        const std::optional<Member> member = co_await std::move(memberRead);
        if (!alive)
            co_return;
        // A self-hosted server keeps its own profile of the user; otherwise the core one counts.
        QCoro::Task<std::optional<User>> profileRead =
            authBaseUrl ? ProfileService::readOwnProfile(api) : _profiles.getMyProfile();
        const std::optional<User> profile = co_await std::move(profileRead);
        if (!alive)
            co_return;
        // With neither answer (the server or the session unreachable) the names learned before
        // are still the best guess.
        if (!member && !profile)
            co_return;
        // One answer is enough: with only the member, the set holds just the nickname and role
        // names.
        _mentionPatterns.setPatterns(url, mentionNames(member, profile));
    } catch (...) {
        // The names learned before stay.
    }
}

} // namespace belmiq
