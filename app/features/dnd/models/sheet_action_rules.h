#pragma once

#include "core/utils/json.h"
#include "features/dnd/models/sheet_rules.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace belmiq {

struct Weapon5e;

// The character sheet's rules for what a character does on its turn: features and their uses,
// action records, custom attack lines, weapon attacks and the spells it casts. Readers never
// throw; writers change the given document in place.
namespace sheet {

// A feature line: the name before its first colon, the rules text after it. A line without a
// colon, or one that starts with it, is all name.
struct FeatureLine {
    QString name;
    QString desc;
};
FeatureLine splitFeature(const QString& entry);
// Used with an action, a reaction or a resource, or rolling dice.
bool featureIsActive(const QString& desc);
// The dice of the features that scale with the character level.
std::optional<QString> featureDice(const QString& name, qint64 level);
// What a use of the feature rolls: its scaling dice, else the first dice in its text, without
// blanks.
std::optional<QString> featureUseDice(const QString& name, const QString& desc, qint64 level);
// The reference index a feature's description is looked up under.
QString featureSrdIndex(const QString& name);
// The position of the first resource named exactly `name`, -1 without one.
int resourceIndex(const Json& d, const QString& name);
// Sets a resource's "used" (clamped to 0..its max); false when `position` is outside the list.
bool setResourceUsed(Json& d, int position, qint64 used);

// One use rolled with the roll dialog's answer: the attack (the two d20s, with the situational
// plus attack bonus in `attackMod`) and the damage (total, breakdown), either or both.
struct ActionRoll {
    QString label;
    std::optional<QString> characterName;
    std::optional<D20Roll> attack;
    qint64 attackMod = 0;
    std::optional<std::pair<qint64, QString>> damage;
    QString desc;
};
QString actionRollText(const ActionRoll& roll);

// Action records.
inline constexpr const char* kActionKinds[] = {"akcja", "bonusowa", "reakcja", "legendarna"};
QString actionKind(const Json& record);
void writeActions(Json& d, const QList<Json>& actions);
// The record's spent uses moved by `delta` within 0..its max; false when `index` is outside.
bool bumpActionUse(Json& d, int index, qint64 delta);
bool removeAction(Json& d, int index);
// What the action editor's fields make of `source`; none for an empty name.
struct ActionFields {
    QString name;
    QString kind;
    QString desc;
    QString attackBonus;
    QString damage;
    QString uses;
    QString recovery; // "none", "short" or "long"
};
ActionFields actionFields(const Json& source);
std::optional<Json> actionRecord(const Json& source, const ActionFields& fields);
// The new record replaces the one at `index` when it is still there, else it is appended.
void storeAction(Json& d, std::optional<int> index, Json record);

// A custom attack line: "Longsword +5 1d8+3|Hunter's Mark: 1d6".
struct AttackExtra {
    QString label;
    QString dice;
};
struct AttackLine {
    QString main;
    std::optional<qint64> toHit;
    std::optional<QString> base;
    QList<AttackExtra> extras;
};
AttackLine parseAttackLine(const QString& line);
QString attackExtraKey(const QString& line, const AttackExtra& extra);

// The weapon attacks the inventory brings, equipped ones first.
struct WeaponAttack {
    const Weapon5e* weapon = nullptr;
    bool equipped = false;
    qint64 hit = 0;
    QString damage; // "1d8+3"
};
QList<WeaponAttack> weaponAttacks(const Json& d);
// The unarmed strike: to-hit and flat damage.
std::pair<qint64, qint64> unarmedStrike(const Json& d);

// Casting: the slot level of an entry ("1" for "Sleep (lvl 1)"), none for a cantrip; the name
// it is cast as (every trailing parenthesis dropped).
std::optional<QString> castSlotLevel(const QString& entry);
QString spellCastName(const QString& entry);
// The damage a spell's reference record rolls at that slot or character level.
std::optional<QString> castDamageFormula(const Json& record, const std::optional<QString>& slotLevel,
                                         qint64 characterLevel);

} // namespace sheet
} // namespace belmiq
