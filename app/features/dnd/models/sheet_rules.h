#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace belmiq {

struct Armor5e;
struct Skill5e;
struct Weapon5e;

// The character sheet's readers of the data document and the fifth-edition rules derived from
// it. Every reader takes a missing or null key as its default and never throws; the writers
// change the given document in place and leave every key they do not own alone.
namespace sheet {

// Reading.
const Json* member(const Json& d, std::string_view key);
// A JSON number cut toward zero, `fallback` for anything else.
qint64 intOf(const Json* value, qint64 fallback);
qint64 intAt(const Json& d, std::string_view key, qint64 fallback);
bool flagAt(const Json& d, std::string_view key);
QString textAt(const Json& d, std::string_view key);
// Every element as text (a number in decimal, null as "null").
QStringList strList(const Json& d, std::string_view key);
Json strListJson(const QStringList& list);
// The object elements only, copied.
QList<Json> objectList(const Json& d, std::string_view key);
Json objectAt(const Json& d, std::string_view key);

// Derived values.
qint64 ability(const Json& d, const QString& id);
qint64 mod(const Json& d, const QString& id);
QString modStr(qint64 modifier);
qint64 level(const Json& d);
QString classDisplay(const Json& d);
qint64 prof(const Json& d);
bool hasSkillProf(const Json& d, const QString& id);
qint64 skillMod(const Json& d, const Skill5e& skill);
bool hasSaveProf(const Json& d, const QString& id);
qint64 saveMod(const Json& d, const QString& id);
qint64 hpCur(const Json& d);
qint64 hpMax(const Json& d);
qint64 hpTemp(const Json& d);
QString castAbility(const Json& d);
qint64 castMod(const Json& d);
bool isCaster(const Json& d);
bool isPreparedCaster(const Json& d);
qint64 preparedLimit(const Json& d);
qint64 slotsMax(const Json& d, const QString& level);
qint64 slotsUsed(const Json& d, const QString& level);
std::optional<QString> conditionWarning(const Json& d);
bool isNpc(const Json& d);

// Hit points, rests and death saves.
void setHp(Json& d, std::optional<qint64> current, std::optional<qint64> temp);
// The hit-point dialog's kinds "dmg", "heal" and "temp"; the concentration DC when damage hit
// a concentrating character.
std::optional<qint64> applyHpChange(Json& d, const QString& kind, qint64 amount);
void setHpMax(Json& d, qint64 max);
qint64 hitDie(const Json& d);
qint64 hitDiceUsed(const Json& d);
qint64 hitDiceLeft(const Json& d);
qint64 deathSaves(const Json& d, const char* key);
void restoreAllSlots(Json& d);
void restoreResources(Json& d, bool longRest);
void longRest(Json& d);
// Spends one hit die with the given die roll; the hit points healed. With `shortRest` a
// warlock's slots and the short-rest resources come back too.
qint64 spendHitDie(Json& d, qint64 roll, bool shortRest);
// One death save with the given d20; the translated note of its outcome.
QString rollDeathSave(Json& d, qint64 roll);

// Class resources.
std::optional<std::pair<qint64, QString>> resourceForFeature(const QString& name, qint64 level, qint64 cha,
                                                             bool hasLayOnHands);
QString featureName(const QString& feature);
bool seedResources(Json& d);

// Inventory, coins and armour class.
struct ItemEntry {
    QString name;
    qint64 count = 1;
    bool operator==(const ItemEntry&) const = default;
};
ItemEntry parseItem(const Json& element);
QList<ItemEntry> items(const Json& d);
// Stores the entries as lines ("Rope ×3").
void writeItems(Json& d, const QList<ItemEntry>& entries);
// The table row whose match key occurs in the lower-cased name. Where several keys occur, the
// one that starts first wins and, at the same start, the longest: "half plate armor" is half
// plate, not plate armour, and "studded leather armor" is not leather armour.
const Armor5e* armorFor(const QString& name);
const Weapon5e* weaponFor(const QString& name);
std::optional<QString> healingDice(const QString& name);
bool isConsumable(const QString& name);
// The equipped table name of an item: its armour's, else its weapon's.
std::optional<QString> equipKey(const QString& name);
void toggleEquip(Json& d, const QString& name);
void recomputeAc(Json& d);
QString totalGp(const Json& d);
// The {"gp", "lb"} of one unit of an item from its reference record; none when it has neither.
std::optional<Json> itemMeta(const Json& record);
std::pair<double, double> inventoryTotals(const Json& d);
// A total as shown: no decimals when whole, else one.
QString shortNumber(double value);
// A pasted list merged into the entries: pieces split at line breaks, commas and semicolons.
QList<ItemEntry> importItems(QList<ItemEntry> entries, const QString& pasted);

// Spells: an entry is a name with its level label in the last parentheses.
qint64 spellLevelOf(const QString& entry);
QString spellShownName(const QString& entry);
// The levels shown (those with spells, then those with slots) and each level's entries.
QList<std::pair<qint64, QStringList>> spellGroups(const Json& d);
void setSlotUsed(Json& d, const QString& level, qint64 used);
// False with the limit reached for a prepared caster; the limit is then in `limit`.
bool togglePrepared(Json& d, const QString& entry, bool prepare, qint64* limit);

// Level up.
inline constexpr qint64 kMaxLevel = 20;
// The classes the level-up dialog offers: the class entries' names, else "class_name".
QStringList levelUpClassNames(const Json& d);
qint64 levelUpAverage(qint64 die, qint64 con);
// The class whose hit die the level up must look up first, if any.
std::optional<QString> levelUpLookupName(const Json& d, const QString& selection, const QString& typed);
struct LevelUpResult {
    qint64 level = 0;
    qint64 gain = 0;
    QString dataClass;     // the class whose reference data follow
    qint64 classLevel = 0; // its new level
};
// Raises the selected class (or adds the typed one) by a level with its hit points: `rollDie`
// for a rolled gain, none for the average; `lookedUp` is the hit die found for
// levelUpLookupName's class.
LevelUpResult applyLevelUp(Json& d, const QString& selection, const QString& typed,
                           const std::function<qint64(qint64)>& rollDie, qint64 lookedUp);
bool grantsAsi(qint64 classLevel);
void applyAsi(Json& d, const QString& first, const QString& second);

// Chat texts.
struct D20Roll {
    qint64 first = 0;
    qint64 second = 0;
    int mode = 0; // 1 advantage, 0 normal, -1 disadvantage
    qint64 kept() const;
};
QString d20RollText(const std::optional<QString>& characterName, const QString& label, const D20Roll& roll,
                    qint64 modifierTotal);
QString resultOnly(const QString& text);
// The whole hidden game-master post.
QString hiddenRollText(const QString& gmUserId, const QString& text);
// The first bold integer, 0 without one.
qint64 boldTotal(const QString& text);

// Copies of the document saved elsewhere.
bool isNewerSnapshot(const std::optional<QString>& known, const std::optional<QString>& remote);
// Three-way merge by top-level key: a key changed here since `base` keeps the local value,
// every other key takes the remote value. `conflicts` gets the keys both sides changed to
// different values.
Json mergeSnapshot(const Json& base, const Json& local, const Json& remote, QStringList* conflicts);

} // namespace sheet
} // namespace belmiq
