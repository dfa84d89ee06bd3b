#pragma once

#include "core/utils/provider.h"
#include "features/dnd/models/tabletop_records.h"
#include "features/dnd/services/character_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class CharacterNotifier;
class WsClient;

// The per-channel values the table views watch: the characters, whether players may create
// characters and the encounter. A channel's entry lives while a watcher does, listens to the
// community socket of the moment it was made, and reloads on "character_updated" (characters
// and the players' setting) and "encounter_updated" (the encounter) for its channel.
class TabletopProviders : public QObject {
    Q_OBJECT
public:
    using SocketLookup = std::function<WsClient*()>;

    static TabletopProviders& instance();
    static void setInstance(TabletopProviders* providers);
    TabletopProviders(CharacterService& characters, EncounterService& encounters, SocketLookup socket,
                      QObject* parent = nullptr);
    ~TabletopProviders() override;

    // Keeps the channel's entry while `watcher` lives; the first watch builds it.
    void watch(const QString& channelId, QObject* watcher);
    bool isWatched(const QString& channelId) const { return _entries.contains(channelId); }
    // Moves every watched channel's listening to `socket` (the community server's new socket).
    void followSocket(WsClient* socket);

    // The channel's values; each starts loading on its first read while watched. A channel
    // nobody watches gives values that are dropped with the next watch.
    Provider<QList<Character>>& characters(const QString& channelId);
    Provider<bool>& playersMayCreate(const QString& channelId);
    Provider<std::optional<Encounter>>& encounter(const QString& channelId);

    // Loads the watched value again; nothing for a channel nobody watches.
    void refreshCharacters(const QString& channelId);
    void refreshPlayersMayCreate(const QString& channelId);
    void refreshEncounter(const QString& channelId);

    CharacterNotifier& notifier() { return *_notifier; }
    CharacterService& characterService() { return _characterService; }
    EncounterService& encounterService() { return _encounterService; }

private:
    struct Entry;
    Entry& entry(const QString& channelId);
    std::shared_ptr<Entry> makeEntry(const QString& channelId);
    void subscribe(const QString& channelId, Entry& entry, WsClient* socket);
    void unwatch(const QString& channelId, QObject* watcher);

    CharacterService& _characterService;
    EncounterService& _encounterService;
    SocketLookup _socket;
    QHash<QString, std::shared_ptr<Entry>> _entries;
    // Values read for a channel nobody watches, so that a read always has something to return.
    QHash<QString, std::shared_ptr<Entry>> _unwatched;
    std::unique_ptr<CharacterNotifier> _notifier;
};

// Every character write of the table views goes through here, so that all views refresh.
class CharacterNotifier {
public:
    CharacterNotifier(TabletopProviders& providers, CharacterService& service)
        : _providers(providers)
        , _service(service) {}

    QCoro::Task<std::optional<Character>> create(QString channelId, QString name, Json data);
    QCoro::Task<std::optional<Character>> update(QString channelId, QString characterId,
                                                 CharacterChanges changes);
    QCoro::Task<bool> remove(QString channelId, QString characterId);
    QCoro::Task<bool> setPlayersMayCreate(QString channelId, bool value);

private:
    TabletopProviders& _providers;
    CharacterService& _service;
};

} // namespace belmiq
