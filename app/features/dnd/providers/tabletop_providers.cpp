/*
 * Keeps a set of providers per game channel for its characters, its character-creation setting and
 * its encounter. watch() makes the channel's shared entry and ties it to the socket, whose events
 * refresh the matching providers; the entry is dropped when its last watcher goes. Reading a
 * channel nobody watches yields a separate entry that neither events nor the refresh methods
 * reach. CharacterNotifier sends changes to the character service and then refreshes the entry
 * here, so watchers need not wait for an event.
 */
#include "features/dnd/providers/tabletop_providers.h"

#include "core/api/api_config.h"
#include "core/api/ws_client.h"

namespace belmiq {

namespace {

// Not owned: an installed object must stay alive until setInstance() replaces it, and null brings
// back the process-wide instance.
TabletopProviders* installedProviders = nullptr;

// An event without a text "channel_id" belongs to no channel and is ignored.
bool isForChannel(const Json& event, const QString& channelId) {
    if (!event.is_object())
        return false;
    const auto found = event.find("channel_id");
    return found != event.end() && found->is_string() && jsonToQString(*found) == channelId;
}

} // namespace

// The state of one channel. The socket handlers capture the TabletopProviders and the channel id,
// not this entry, so they would outlive it; the destructor disconnects them, and a channel watched
// again later does not refresh twice per event.
struct TabletopProviders::Entry {
    std::unique_ptr<Provider<QList<Character>>> characters;
    std::unique_ptr<Provider<bool>> playersMayCreate;
    std::unique_ptr<Provider<std::optional<Encounter>>> encounter;
    QSet<QObject*> watchers;
    QList<QMetaObject::Connection> connections;

    ~Entry() {
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
    }
};

TabletopProviders& TabletopProviders::instance() {
    if (installedProviders)
        return *installedProviders;
    // Built on the first call that finds nothing installed, so the real services are not touched
    // while a replacement is in place.
    static TabletopProviders process(CharacterService::instance(), EncounterService::instance(),
                                     [] { return ApiConfig::instance().communityWs(); });
    // A socket made after a channel was first watched (or for another server) carries its events.
    static const QMetaObject::Connection following =
        QObject::connect(&ApiConfig::instance(), &ApiConfig::communityServerSwitched, &process,
                         [](WsClient* socket) { process.followSocket(socket); });
    Q_UNUSED(following);
    return process;
}

void TabletopProviders::setInstance(TabletopProviders* providers) {
    installedProviders = providers;
}

// The socket comes as a lookup and not as a pointer, because it is asked for only when a channel
// gets its first watcher and may be null at that time.
TabletopProviders::TabletopProviders(CharacterService& characters, EncounterService& encounters,
                                     SocketLookup socket, QObject* parent)
    : QObject(parent)
    , _characterService(characters)
    , _encounterService(encounters)
    , _socket(std::move(socket))
    , _notifier(std::make_unique<CharacterNotifier>(*this, characters)) {}

TabletopProviders::~TabletopProviders() = default;

// Prefers the watched entry. Otherwise an entry is made once and kept in _unwatched, so repeated
// reads of the same channel get the same providers.
TabletopProviders::Entry& TabletopProviders::entry(const QString& channelId) {
    if (const auto found = _entries.constFind(channelId); found != _entries.constEnd())
        return **found;
    std::shared_ptr<Entry>& unwatched = _unwatched[channelId];
    if (!unwatched)
        unwatched = makeEntry(channelId);
    return *unwatched;
}

// Call this before taking references from characters(), playersMayCreate() or encounter(): the
// first watcher gets a fresh entry and the unwatched one is discarded.
void TabletopProviders::watch(const QString& channelId, QObject* watcher) {
    std::shared_ptr<Entry>& slot = _entries[channelId];
    if (!slot) {
        slot = makeEntry(channelId);
        _unwatched.remove(channelId);
        subscribe(channelId, *slot, _socket ? _socket() : nullptr);
    }
    // A repeated watch by the same object stops here, which keeps it to one `destroyed` connection
    // per registration.
    if (slot->watchers.contains(watcher))
        return;
    slot->watchers.insert(watcher);
    // The watcher is already being destroyed when this runs, so its pointer serves only as a key
    // for the set.
    connect(watcher, &QObject::destroyed, this,
            [this, channelId](QObject* gone) { unwatch(channelId, gone); });
}

// Replaces the entry's subscriptions. The old connections go first, so calling this again with the
// same socket does not double the refreshes; with a null socket the entry is left without live
// updates until followSocket() brings one.
void TabletopProviders::subscribe(const QString& channelId, Entry& entry, WsClient* socket) {
    for (const QMetaObject::Connection& connection : std::exchange(entry.connections, {}))
        disconnect(connection);
    if (!socket)
        return;
    entry.connections << connect(socket->on(QStringLiteral("character_updated")), &WsEventChannel::event,
                                 this, [this, channelId](const Json& event) {
                                     if (!isForChannel(event, channelId))
                                         return;
                                     // One event reloads both the list and the creation setting.
                                     refreshCharacters(channelId);
                                     refreshPlayersMayCreate(channelId);
                                 });
    entry.connections << connect(socket->on(QStringLiteral("encounter_updated")), &WsEventChannel::event,
                                 this, [this, channelId](const Json& event) {
                                     if (isForChannel(event, channelId))
                                         refreshEncounter(channelId);
                                 });
}

// Moves every watched channel to the new socket; unwatched entries have no subscriptions to move.
void TabletopProviders::followSocket(WsClient* socket) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        subscribe(it.key(), **it, socket);
}

// Harmless for a channel without an entry or an object that is not in its set. Erasing the entry
// destroys its providers and its socket connections.
void TabletopProviders::unwatch(const QString& channelId, QObject* watcher) {
    const auto found = _entries.find(channelId);
    if (found == _entries.end())
        return;
    (*found)->watchers.remove(watcher);
    if ((*found)->watchers.isEmpty())
        _entries.erase(found);
}

Provider<QList<Character>>& TabletopProviders::characters(const QString& channelId) {
    return *entry(channelId).characters;
}

Provider<bool>& TabletopProviders::playersMayCreate(const QString& channelId) {
    return *entry(channelId).playersMayCreate;
}

Provider<std::optional<Encounter>>& TabletopProviders::encounter(const QString& channelId) {
    return *entry(channelId).encounter;
}

std::shared_ptr<TabletopProviders::Entry> TabletopProviders::makeEntry(const QString& channelId) {
    auto made = std::make_shared<Entry>();
    // Local references let the loaders capture the services without `this`. The channel id is
    // captured by copy since the loaders outlive this call; the services must outlive the entries.
    CharacterService& characters = _characterService;
    EncounterService& encounters = _encounterService;
    made->characters = std::make_unique<Provider<QList<Character>>>(
        QStringLiteral("loading characters"),
        [&characters, channelId] { return characters.listCharacters(channelId); });
    made->playersMayCreate = std::make_unique<Provider<bool>>(
        QStringLiteral("loading character settings"),
        [&characters, channelId] { return characters.playersMayCreate(channelId); });
    made->encounter = std::make_unique<Provider<std::optional<Encounter>>>(
        QStringLiteral("loading the encounter"),
        [&encounters, channelId] { return encounters.getEncounter(channelId); });
    return made;
}

// Looks the channel up without inserting it, so refreshing an unwatched channel does nothing and
// creates no entry.
void TabletopProviders::refreshCharacters(const QString& channelId) {
    if (const auto found = _entries.constFind(channelId); found != _entries.constEnd())
        (*found)->characters->refresh();
}

void TabletopProviders::refreshPlayersMayCreate(const QString& channelId) {
    if (const auto found = _entries.constFind(channelId); found != _entries.constEnd())
        (*found)->playersMayCreate->refresh();
}

void TabletopProviders::refreshEncounter(const QString& channelId) {
    if (const auto found = _entries.constFind(channelId); found != _entries.constEnd())
        (*found)->encounter->refresh();
}

// The parameters are taken by value because the coroutine's frame must own them across the
// suspension. `channelId` is copied into the call, not moved, as it is needed again for the
// refresh; a failed creation leaves the list as it is.
QCoro::Task<std::optional<Character>> CharacterNotifier::create(QString channelId, QString name, Json data) {
    std::optional<Character> created =
        co_await _service.createCharacter(channelId, std::move(name), std::move(data));
    if (created)
        _providers.refreshCharacters(channelId);
    co_return created;
}

QCoro::Task<std::optional<Character>> CharacterNotifier::update(QString channelId, QString characterId,
                                                                CharacterChanges changes) {
    std::optional<Character> updated =
        co_await _service.updateCharacter(std::move(characterId), std::move(changes));
    // Runs even when no character came back, so after a failed update the list is loaded again
    // too.
    _providers.refreshCharacters(channelId);
    co_return updated;
}

QCoro::Task<bool> CharacterNotifier::remove(QString channelId, QString characterId) {
    const bool removed = co_await _service.deleteCharacter(std::move(characterId));
    // Reloads whether or not the deletion succeeded, as update() does.
    _providers.refreshCharacters(channelId);
    co_return removed;
}

QCoro::Task<bool> CharacterNotifier::setPlayersMayCreate(QString channelId, bool value) {
    const bool stored = co_await _service.setPlayersMayCreate(channelId, value);
    // Nothing is reloaded when the value was not stored; otherwise both the setting and the
    // character list are.
    if (stored) {
        _providers.refreshPlayersMayCreate(channelId);
        _providers.refreshCharacters(channelId);
    }
    co_return stored;
}

} // namespace belmiq
