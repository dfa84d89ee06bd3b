/*
 * Reads and edits the playable parts of a character sheet kept as a JSON document: features,
 * resources, custom actions, attacks and spell casts. The editing functions take a list out of the
 * document, change that copy and write the whole array back, so a change that is not written back
 * is lost. Positions passed in refer to the list objectList() returns and go stale once an entry
 * is removed. Custom actions pass from a stored record to text fields through actionFields(), back
 * through actionRecord(), and into the document through storeAction(). The remaining functions
 * derive dice, bonuses and names from free text or from the rule tables without changing the
 * sheet.
 */
#include "features/dnd/models/sheet_action_rules.h"

#include "core/l10n/translations.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace belmiq::sheet {

namespace {

// The dice count is required, so "d6" alone does not match; a flat modifier is included when it
// follows directly, with or without spaces, as in "2d6 + 3".
const QRegularExpression& diceTerm() {
    static const QRegularExpression term(QStringLiteral("\\d+d\\d+(?:\\s*[+-]\\s*\\d+)?"));
    return term;
}

// Takes the first term only and strips its blanks: "deals 2d6 + 3 fire and 1d4 cold" gives
// "2d6+3".
std::optional<QString> firstDice(const QString& text) {
    const QRegularExpressionMatch match = diceTerm().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Adding one before the integer division rounds odd values up: 5 gives 3, while 4 stays at 2.
qint64 ceilHalf(qint64 value) {
    return (value + 1) / 2;
}

} // namespace

// Splits at the first colon, so later ones stay in the description. A colon in first position
// would leave no name, so such an entry is kept whole as the name.
FeatureLine splitFeature(const QString& entry) {
    const qsizetype colon = entry.indexOf(u':');
    if (colon >= 1)
        return {entry.left(colon).trimmed(), entry.mid(colon + 1).trimmed()};
    return {entry.trimmed(), QString()};
}

// Guesses from the English wording whether a feature is something to use: dice or one of the
// phrases is enough. Lower-casing first lets "2D6" and "As an action" count too.
bool featureIsActive(const QString& desc) {
    static const QRegularExpression dice(QStringLiteral("\\d+d\\d+"));
    const QString lower = desc.toLower();
    if (dice.match(lower).hasMatch())
        return true;
    for (const char* phrase : {"as an action", "as a bonus action", "as a reaction", "you can expend"})
        if (lower.contains(QLatin1String(phrase)))
            return true;
    return false;
}

// Dice that grow with level, known by exact English name. Sneak Attack at level 5 gives "3d6".
// Martial Arts moves from 1d4 to 1d6 at level 5, 1d8 at 11 and 1d10 at 17; Breath Weapon goes from
// 2d6 to 3d6 at level 6, 4d6 at 11 and 5d6 at 16.
std::optional<QString> featureDice(const QString& name, qint64 level) {
    if (name == u"Sneak Attack")
        return QString::number(ceilHalf(level)) + QStringLiteral("d6");
    if (name == u"Martial Arts")
        return QStringLiteral("1d") + QString::number(level < 5 ? 4 : level <= 10 ? 6 : level <= 16 ? 8 : 10);
    if (name == u"Breath Weapon")
        return QString::number(level < 6 ? 2 : level <= 10 ? 3 : level <= 15 ? 4 : 5) + QStringLiteral("d6");
    return std::nullopt;
}

// The level-based dice win over the description, whose text may quote only the starting value.
std::optional<QString> featureUseDice(const QString& name, const QString& desc, qint64 level) {
    if (std::optional<QString> scaled = featureDice(name, level))
        return scaled;
    return firstDice(desc);
}

// Known traits are looked up first, because that also resolves Polish names; other names are
// turned into an index by spelling alone.
QString featureSrdIndex(const QString& name) {
    if (std::optional<QString> known = srdTraitIndex(name))
        return *known;
    static const QRegularExpression strip(QStringLiteral("[^a-z0-9\\s-]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The order matters: the pattern keeps only lower-case letters, so lower-casing comes first,
    // and blanks are joined last so that a removed sign between two spaces leaves one hyphen.
    // "Hunter's Mark" becomes "hunters-mark".
    return name.toLower().remove(strip).replace(blanks, QStringLiteral("-"));
}

// With duplicate names the first entry wins. The result is a position setResourceUsed() accepts,
// and the -1 for an unknown name is rejected there.
int resourceIndex(const Json& d, const QString& name) {
    const QList<Json> resources = objectList(d, "resources");
    for (int i = 0; i < resources.size(); ++i) {
        const Json* stored = member(resources[i], "name");
        if (stored && jsonTextForm(*stored) == name)
            return i;
    }
    return -1;
}

bool setResourceUsed(Json& d, int position, qint64 used) {
    QList<Json> resources = objectList(d, "resources");
    if (position < 0 || position >= resources.size())
        return false;
    // Limiting the maximum to 0..99 first keeps the bounds of the next clamp in order even for a
    // negative stored value. A resource without "max" can only hold 0; with "max" 3, a request for
    // 5 stores 3.
    const qint64 max = std::clamp<qint64>(intAt(resources[position], "max", 0), 0, 99);
    resources[position]["used"] = std::clamp<qint64>(used, 0, max);
    Json list = Json::array();
    for (Json& entry : resources)
        list.push_back(std::move(entry));
    d["resources"] = list;
    return true;
}

// Shows the rolled pieces when there is an attack or damage, and falls back to the description
// only when there is neither.
QString actionRollText(const ActionRoll& roll) {
    QStringList pieces;
    if (roll.attack) {
        // Mode 0 shows a single die; any other mode shows both, with an arrow up for a positive
        // mode and down for a negative one. The total adds the attack modifier to the die kept()
        // returns.
        const D20Roll& dice = *roll.attack;
        const QString detail = dice.mode == 0
                                   ? QStringLiteral("d20: ") + QString::number(dice.first)
                                   : QStringLiteral("d20: [%1, %2]").arg(dice.first).arg(dice.second) +
                                         (dice.mode > 0 ? QStringLiteral("⬆") : QStringLiteral("⬇"));
        pieces << l10n::trArgs(QStringLiteral("dndsheet_hit_piece"),
                               {{QStringLiteral("total"), QString::number(dice.kept() + roll.attackMod)},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("mod"), QString::number(roll.attackMod)}});
    }
    if (roll.damage)
        pieces << l10n::trArgs(QStringLiteral("dndsheet_damage_piece"),
                               {{QStringLiteral("total"), QString::number(roll.damage->first)},
                                {QStringLiteral("detail"), roll.damage->second}});
    const QString who =
        roll.characterName ? QStringLiteral("**") + *roll.characterName + QStringLiteral("** · ") : QString();
    if (!pieces.isEmpty())
        return QStringLiteral("⚔️ ") + who + roll.label + QStringLiteral(": ") +
               pieces.join(QStringLiteral(" • "));
    QString desc = roll.desc;
    // Longer descriptions are cut to 220 characters plus the ellipsis.
    if (desc.size() > 220)
        desc = desc.left(220) + QStringLiteral("…");
    QString text = QStringLiteral("✨ ") + who + roll.label;
    if (!desc.isEmpty())
        text += QStringLiteral(": ") + desc;
    return text;
}

// A record without a kind counts as "akcja".
QString actionKind(const Json& record) {
    const Json* kind = member(record, "kind");
    return kind ? jsonTextForm(*kind) : QStringLiteral("akcja");
}

// Replaces the entire array, so callers must pass the full list and not just the changed record.
void writeActions(Json& d, const QList<Json>& actions) {
    Json list = Json::array();
    for (const Json& record : actions)
        list.push_back(record);
    d["actions"] = list;
}

// Keeps the count between 0 and "max_uses": at 2 of 3, a delta of 5 gives 3. Without a maximum the
// count becomes 0. The result tells whether the index was valid, not whether the count changed.
bool bumpActionUse(Json& d, int index, qint64 delta) {
    QList<Json> actions = objectList(d, "actions");
    if (index < 0 || index >= actions.size())
        return false;
    // A reference into the local list, so the new count reaches the document only through
    // writeActions().
    Json& record = actions[index];
    const qint64 max = std::max<qint64>(0, intAt(record, "max_uses", 0));
    record["uses"] = std::clamp<qint64>(intAt(record, "uses", 0) + delta, 0, max);
    writeActions(d, actions);
    return true;
}

bool removeAction(Json& d, int index) {
    QList<Json> actions = objectList(d, "actions");
    if (index < 0 || index >= actions.size())
        return false;
    actions.removeAt(index);
    writeActions(d, actions);
    return true;
}

// Fills the edit fields, using defaults for absent keys.
ActionFields actionFields(const Json& source) {
    ActionFields fields;
    fields.name = textAt(source, "name");
    fields.desc = textAt(source, "desc");
    fields.damage = textAt(source, "damage_dice");
    const Json* bonus = member(source, "attack_bonus");
    fields.attackBonus = bonus ? jsonTextForm(*bonus) : QString();
    fields.uses = QString::number(intAt(source, "max_uses", 0));
    fields.kind = actionKind(source);
    const Json* recovery = member(source, "recovery");
    // A missing recovery and an empty one mean different things: missing defaults to "long", while
    // an empty string is a stored choice of no recovery and shows as "none". actionRecord() maps
    // "none" back to the empty string.
    fields.recovery = !recovery                           ? QStringLiteral("long")
                      : jsonTextForm(*recovery).isEmpty() ? QStringLiteral("none")
                                                          : jsonTextForm(*recovery);
    return fields;
}

// Builds a fresh record in which optional keys appear only when their field holds something
// usable; a blank name yields none. The source contributes nothing but its current use count.
std::optional<Json> actionRecord(const Json& source, const ActionFields& fields) {
    const QString name = fields.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    Json record = Json::object();
    record["name"] = name.toStdString();
    record["kind"] = fields.kind.toStdString();
    if (const QString desc = fields.desc.trimmed(); !desc.isEmpty())
        record["desc"] = desc.toStdString();
    static const QRegularExpression signedInteger(QStringLiteral("^[+-]?\\d+$"));
    // Text that is not a whole number, or one too large for 64 bits, leaves the key out instead of
    // storing 0. "+5" is stored as the number 5.
    if (const QString bonus = fields.attackBonus.trimmed(); signedInteger.match(bonus).hasMatch()) {
        bool ok = false;
        const qint64 value = QString(bonus).remove(u'+').toLongLong(&ok);
        if (ok)
            record["attack_bonus"] = value;
    }
    if (const QString damage = fields.damage.trimmed(); !damage.isEmpty())
        record["damage_dice"] = damage.toStdString();
    bool ok = false;
    const qint64 uses = fields.uses.trimmed().toLongLong(&ok);
    // Blank, non-numeric, zero or negative input means unlimited, and none of the three use keys
    // is written.
    if (ok && uses > 0) {
        record["max_uses"] = uses;
        // Carries the old count over but fits it to the new limit: 4 under a limit lowered to 2
        // becomes 2.
        record["uses"] = std::clamp<qint64>(intAt(source, "uses", 0), 0, uses);
        record["recovery"] = fields.recovery == u"none" ? std::string() : fields.recovery.toStdString();
    }
    return record;
}

// Without an index, or with one out of range, the record is appended, so it is never dropped.
void storeAction(Json& d, std::optional<int> index, Json record) {
    QList<Json> actions = objectList(d, "actions");
    if (index && *index >= 0 && *index < actions.size())
        actions[*index] = std::move(record);
    else
        actions << std::move(record);
    writeActions(d, actions);
}

// Reads lines such as "Longsword +5 (1d8+3) | Fire: 1d6": to-hit 5, base "1d8+3" and one extra
// "Fire" with "1d6". The first signed number of the main part is taken as the to-hit bonus, so it
// has to stand before the dice, whose "+3" matches as well.
AttackLine parseAttackLine(const QString& line) {
    static const QRegularExpression toHit(QStringLiteral("[+-]\\d+"));
    const QStringList parts = line.split(u'|');
    AttackLine parsed;
    parsed.main = parts.value(0).trimmed();
    if (const QRegularExpressionMatch hit = toHit.match(parsed.main); hit.hasMatch()) {
        bool ok = false;
        const qint64 value = hit.captured(0).remove(u'+').toLongLong(&ok);
        if (ok)
            parsed.toHit = value;
    }
    parsed.base = firstDice(parsed.main);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        // Parts without dice are skipped, which also guarantees that firstDice() below finds a
        // value to dereference.
        const QRegularExpressionMatch dice = diceTerm().match(part);
        if (!dice.hasMatch())
            continue;
        // Without a colon the whole part is the label, so "1d6 fire" keeps its text; a part
        // starting with a colon is labelled with its dice.
        QString label = part.section(u':', 0, 0).trimmed();
        if (label.isEmpty())
            label = dice.captured(0);
        parsed.extras << AttackExtra{label, *firstDice(part)};
    }
    return parsed;
}

// Includes the full line, so equally labelled extras of different attacks get separate keys.
QString attackExtraKey(const QString& line, const AttackExtra& extra) {
    return line + u'|' + extra.label;
}

// Finds table weapons by key within the inventory names and works out their attacks, equipped ones
// first and otherwise in the order found.
QList<WeaponAttack> weaponAttacks(const Json& d) {
    QList<const Weapon5e*> found;
    const Json* inventory = member(d, "inventory");
    // Inventory entries may be objects with a name or plain values. A missing or non-array
    // inventory gives an empty loop.
    for (const Json& element : inventory && inventory->is_array() ? *inventory : Json::array()) {
        const QString name = element.is_object() ? textAt(element, "name") : jsonTextForm(element);
        const QString lower = name.toLower();
        for (const Weapon5e& row : weapons5e()) {
            // Two daggers give one attack. Comparing addresses works because the rows belong to
            // one static table.
            if (found.contains(&row))
                continue;
            if (std::any_of(row.keys.cbegin(), row.keys.cend(),
                            [&](const QString& key) { return lower.contains(key); }))
                found << &row;
        }
    }
    const QStringList equipped = strList(d, "equipped");
    const qint64 str = mod(d, QStringLiteral("str"));
    const qint64 dex = mod(d, QStringLiteral("dex"));
    QList<WeaponAttack> first;
    QList<WeaponAttack> rest;
    for (const Weapon5e* row : found) {
        WeaponAttack attack;
        attack.weapon = row;
        attack.equipped = equipped.contains(row->displayName);
        // Ranged weapons use dexterity, finesse ones the better of the two, the rest strength.
        // With strength +1, dexterity +3 and proficiency 2, a rapier hits at 5 for "1d8+3" and a
        // greataxe at 3 for "1d12+1".
        const qint64 modifier = row->ranged ? dex : row->finesse ? std::max(str, dex) : str;
        attack.hit = modifier + prof(d);
        // A negative number brings its own sign, so -1 gives "1d8-1"; zero adds nothing.
        attack.damage = row->damage + (modifier == 0  ? QString()
                                       : modifier > 0 ? QStringLiteral("+") + QString::number(modifier)
                                                      : QString::number(modifier));
        (attack.equipped ? first : rest) << attack;
    }
    return first + rest;
}

// Returns the to-hit bonus, then the flat damage of 1 plus strength, which never falls below 1: a
// modifier of -2 still deals 1.
std::pair<qint64, qint64> unarmedStrike(const Json& d) {
    const qint64 str = mod(d, QStringLiteral("str"));
    return {str + prof(d), std::clamp<qint64>(str + 1, 1, 99)};
}

// Reads the first number of the closing bracket group: "Fireball (3)" gives "3", while "Light
// (cantrip)" or brackets in mid-text give none.
std::optional<QString> castSlotLevel(const QString& entry) {
    static const QRegularExpression group(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch last = group.match(entry);
    if (!last.hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch number = digits.match(last.captured(1));
    if (!number.hasMatch())
        return std::nullopt;
    return number.captured(0);
}

// Cuts from the first opening bracket when the entry ends with a closing one, so "Bless (ritual)
// (1)" becomes "Bless", although castSlotLevel() looks at the last group alone.
QString spellCastName(const QString& entry) {
    static const QRegularExpression tail(QStringLiteral("\\s*\\(.*\\)\\s*$"));
    return QString(entry).remove(tail);
}

// Prefers the table by slot level and uses the one by character level when the first is absent or
// empty, or no slot is given.
std::optional<QString> castDamageFormula(const Json& record, const std::optional<QString>& slotLevel,
                                         qint64 characterLevel) {
    const Json* damage = member(record, "damage");
    if (!damage || !damage->is_object())
        return std::nullopt;
    const auto text = [](const Json& value) -> std::optional<QString> {
        if (!value.is_string())
            return std::nullopt;
        return QString::fromStdString(value.get<std::string>());
    };
    const Json* bySlot = member(*damage, "damage_at_slot_level");
    if (bySlot && bySlot->is_object() && !bySlot->empty() && slotLevel) {
        if (const Json* exact = member(*bySlot, slotLevel->toStdString()))
            return text(*exact);
        bool ok = false;
        const qint64 wanted = slotLevel->toLongLong(&ok);
        std::optional<qint64> best;
        std::string bestKey;
        for (auto it = bySlot->begin(); it != bySlot->end(); ++it) {
            bool isNumber = false;
            const qint64 key = QString::fromStdString(it.key()).toLongLong(&isNumber);
            // Looks for the highest listed level not above the slot: with entries for 3 and 4,
            // slot 5 uses 4. A slot text that is not a number counts as 0.
            if (isNumber && key <= (ok ? wanted : 0) && (!best || key > *best)) {
                best = key;
                bestKey = it.key();
            }
        }
        if (best)
            return text((*bySlot)[bestKey]);
        // No entry is low enough, so the object's first one is used; the emptiness check above
        // makes begin() valid.
        return text(bySlot->begin().value());
    }
    const Json* byLevel = member(*damage, "damage_at_character_level");
    if (!byLevel || !byLevel->is_object() || byLevel->empty())
        return std::nullopt;
    // Sorts the levels as numbers; as text, "11" would come before "5". A single non-numeric key
    // rejects the whole table.
    QMap<qint64, std::string> keys;
    for (auto it = byLevel->begin(); it != byLevel->end(); ++it) {
        bool isNumber = false;
        const qint64 key = QString::fromStdString(it.key()).toLongLong(&isNumber);
        if (!isNumber)
            return std::nullopt;
        keys.insert(key, it.key());
    }
    // Starts from the lowest level, which also serves characters below it, then moves up while the
    // level is reached: with 1, 5, 11 and 17, a level 10 character gets the entry for 5.
    std::string chosen = keys.first();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it.key() <= characterLevel)
            chosen = it.value();
    return text((*byLevel)[chosen]);
}

} // namespace belmiq::sheet
