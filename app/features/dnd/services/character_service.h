#pragma once

#include "core/utils/json.h"
#include "features/dnd/models/tabletop_records.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace belmiq {

class ApiConfig;
class ProfileService;

// A member who can own a character: the name to show and the user id.
using MemberEntry = std::pair<QString, QString>;

// The fields of a character that an update sends; none: left as it is.
struct CharacterChanges {
    std::optional<QString> name;
    std::optional<QString> avatarUrl;
    std::optional<QString> ownerUserId;
    std::optional<Json> data;

    bool isEmpty() const { return !name && !avatarUrl && !ownerUserId && !data; }
};

// The characters of game channels on the selected community server. Nothing throws: every
// failure is logged and gives the operation's fallback.
class CharacterService {
public:
    static CharacterService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(CharacterService* service);
    CharacterService(ApiConfig& endpoints, ProfileService& profiles);

    QCoro::Task<QList<Character>> listCharacters(QString channelId);
    QCoro::Task<bool> playersMayCreate(QString channelId);
    QCoro::Task<std::optional<Character>> createCharacter(QString channelId, QString name, Json data);
    QCoro::Task<std::optional<Character>> updateCharacter(QString characterId, CharacterChanges changes);
    QCoro::Task<bool> deleteCharacter(QString characterId);
    QCoro::Task<bool> setPlayersMayCreate(QString channelId, bool value);
    QCoro::Task<QList<MemberEntry>> listMembers();

private:
    ApiConfig& _endpoints;
    ProfileService& _profiles;
};

// The channel's one combat encounter.
class EncounterService {
public:
    static EncounterService& instance();
    static void setInstance(EncounterService* service);
    explicit EncounterService(ApiConfig& endpoints);

    QCoro::Task<std::optional<Encounter>> getEncounter(QString channelId);
    QCoro::Task<bool> putEncounter(QString channelId, Encounter encounter);
    QCoro::Task<bool> deleteEncounter(QString channelId);
    QCoro::Task<bool> setInitiative(QString channelId, QString characterId, qint64 initiative);

private:
    ApiConfig& _endpoints;
};

} // namespace belmiq
