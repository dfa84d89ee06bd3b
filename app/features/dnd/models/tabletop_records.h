#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// A player character or NPC of a game channel. The sheet data belongs to the character sheet;
// the getters read the few keys the table tools need and never fail on what a sheet holds.
struct Character {
    QString id;
    QString channelId;
    QString ownerUserId;
    QString name;
    QString avatarUrl;
    Json data = Json::object();
    std::optional<QString> updatedAt;

    // Missing or null keys take their defaults; a present value of the wrong type throws
    // JsonFormatError.
    static Character fromJson(const Json& json);

    QString className() const;
    qint64 level() const;
    bool isNpc() const;
    // "hidden", "summary" or "full".
    QString visibility() const;
    Json abilities() const;
    // The dexterity score (10 when the sheet has none) and its modifier.
    qint64 ability() const;
    qint64 abilityMod() const;
};

// One combatant of an encounter, copied from its character when the combat started.
struct EncounterParticipant {
    QString characterId;
    QString name;
    QString avatarUrl;
    std::optional<qint64> initiative; // none until rolled
    bool isNpc = false;

    static EncounterParticipant fromJson(const Json& json);
    Json toJson() const;
};

// The channel's combat: the participants in turn order, whose turn it is and the round.
struct Encounter {
    bool started = false;
    qint64 round = 1;
    qint64 activeIndex = 0;
    QList<EncounterParticipant> participants;

    static Encounter fromJson(const Json& json);
    Json toJson() const;
    Encounter copyWith(qint64 activeIndex, std::optional<qint64> round = std::nullopt,
                       std::optional<QList<EncounterParticipant>> participants = std::nullopt) const;
    bool allRolled() const;
};

// floor((score - 10) / 2).
qint64 abilityModifier(qint64 score);
// A sheet value as a whole number (numbers cut toward zero); `fallback` for anything else.
qint64 sheetInteger(const Json& data, const char* key, qint64 fallback);

} // namespace belmiq
