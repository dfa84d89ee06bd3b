/*
 * Derives a character's numbers from one JSON document and writes changes back into it. Small
 * readers (member, intAt, textAt, objectList) turn missing, null or mistyped values into defaults,
 * and the rules for modifiers, hit points, casting, items and spells are built on them. Nothing is
 * cached, so a derived value follows the document at the moment of the call. List and object
 * readers hand out copies: a writer edits its copy and must store it back under the same key. Hit
 * point changes meet in setHp, which also keeps the unconscious condition and the death saves in
 * step. The last part formats d20 rolls as chat text and merges two edited copies of a sheet.
 */
#include "features/dnd/models/sheet_rules.h"

#include "core/l10n/translations.h"
#include "features/dnd/models/rule_tables.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace belmiq::sheet {

namespace {

std::string key8(const QString& text) {
    return text.toStdString();
}

const QStringList& castingRows(const QString& ability) {
    static const QStringList intRows{"Wizard", QStringLiteral("Czarodziej")};
    static const QStringList wisRows{"Cleric", "Kleryk", "Druid", "Ranger", QStringLiteral("Łowca")};
    static const QStringList chaRows{"Bard",      "Sorcerer", "Zaklinacz", "Warlock",
                                     "Czarownik", "Paladin",  "Paladyn"};
    // Whatever is neither "int" nor "wis" gets the charisma list, so an unknown ability id is not
    // reported.
    return ability == u"int" ? intRows : ability == u"wis" ? wisRows : chaRows;
}

// The match is exact and case-sensitive. No class name stands in two of the lists, so the order of
// the abilities does not change the result.
std::optional<QString> castingAbilityOf(const QString& className) {
    for (const char* ability : {"int", "wis", "cha"})
        if (castingRows(QString::fromLatin1(ability)).contains(className))
            return QString::fromLatin1(ability);
    return std::nullopt;
}

// "class_name", then every class entry's name (the text null for a missing one).
QStringList classCandidates(const Json& d) {
    QStringList candidates{textAt(d, "class_name")};
    for (const Json& entry : objectList(d, "classes")) {
        const Json* name = member(entry, "name");
        candidates << (name ? jsonTextForm(*name) : QStringLiteral("null"));
    }
    // The list has at least one element, which is empty text when the sheet has no class_name.
    // Neither that nor "null" is in a casting row, so castAbility passes over them.
    return candidates;
}

// Converting to UTC lets times written with different offsets be compared. Text without an offset
// is read as local time first, so its result depends on the machine's time zone.
std::optional<QDateTime> parseInstant(const QString& text) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

} // namespace

// A stored null counts as missing, so callers test one pointer for both cases. The pointer leads
// into `d`: it must not outlive the document or be used after that key is changed, and it must not
// be kept when `d` is a temporary such as the result of objectAt.
const Json* member(const Json& d, std::string_view key) {
    if (!d.is_object())
        return nullptr;
    const auto found = d.find(key);
    return found == d.end() || found->is_null() ? nullptr : &*found;
}

// The fallback serves three cases: no value, a value that is not a number (a number written as
// text included), and a number that jsonLooseInt cannot turn into an integer.
qint64 intOf(const Json* value, qint64 fallback) {
    if (!value || !value->is_number())
        return fallback;
    return jsonLooseInt(*value).value_or(fallback);
}

qint64 intAt(const Json& d, std::string_view key, qint64 fallback) {
    return intOf(member(d, key), fallback);
}

bool flagAt(const Json& d, std::string_view key) {
    const Json* value = member(d, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Missing, null and non-text values all come back as empty text, so a caller cannot tell them from
// a stored empty string.
QString textAt(const Json& d, std::string_view key) {
    const Json* value = member(d, key);
    return value && value->is_string() ? jsonToQString(*value) : QString();
}

// Elements that are not text are kept in their text form, not skipped, so the list has as many
// entries as the stored array.
QStringList strList(const Json& d, std::string_view key) {
    QStringList list;
    const Json* value = member(d, key);
    if (value && value->is_array())
        for (const Json& element : *value)
            list << jsonTextForm(element);
    return list;
}

Json strListJson(const QStringList& list) {
    Json array = Json::array();
    for (const QString& text : list)
        array.push_back(text.toStdString());
    return array;
}

// Elements that are not objects are skipped. Positions in the result can therefore differ from
// those in the stored array, and a writer that stores the result back drops the skipped elements.
QList<Json> objectList(const Json& d, std::string_view key) {
    QList<Json> list;
    const Json* value = member(d, key);
    if (value && value->is_array())
        for (const Json& element : *value)
            if (element.is_object())
                list << element;
    return list;
}

// Gives a copy, or an empty object when the key is missing or holds something else. Nested writes
// rely on this: they take the copy, change it and assign it to the key, which also creates a
// missing block.
Json objectAt(const Json& d, std::string_view key) {
    const Json* value = member(d, key);
    return value && value->is_object() ? *value : Json::object();
}

// A missing score counts as 10, which makes its modifier 0.
qint64 ability(const Json& d, const QString& id) {
    return intAt(objectAt(d, "abilities"), key8(id), 10);
}

qint64 mod(const Json& d, const QString& id) {
    const qint64 diff = ability(d, id) - 10;
    // Halves rounding down, also below 10, where plain integer division would round toward zero. A
    // score of 7 gives diff -3 and -((3 + 1) / 2) = -2, and a score of 9 gives diff -1 and -1.
    return diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
}

QString modStr(qint64 modifier) {
    return modifier >= 0 ? QStringLiteral("+%1").arg(modifier) : QString::number(modifier);
}

// The class entries win over the "level" field as soon as there is one of them. An entry without a
// level adds 0, so the sum can be 0, while a sheet without entries defaults to 1.
qint64 level(const Json& d) {
    const QList<Json> classes = objectList(d, "classes");
    if (classes.isEmpty())
        return intAt(d, "level", 1);
    qint64 sum = 0;
    for (const Json& entry : classes)
        sum += intAt(entry, "level", 0);
    return sum;
}

QString classDisplay(const Json& d) {
    QStringList parts;
    for (const Json& entry : objectList(d, "classes")) {
        const Json* name = member(entry, "name");
        const Json* lvl = member(entry, "level");
        parts << (name ? jsonTextForm(*name) : QStringLiteral("null")) + u' ' +
                     (lvl ? jsonTextForm(*lvl) : QStringLiteral("null"));
    }
    return parts.join(QStringLiteral(" / "));
}

qint64 prof(const Json& d) {
    return intAt(d, "proficiency_bonus", 2);
}

bool hasSkillProf(const Json& d, const QString& id) {
    return strList(d, "skills").contains(id);
}

qint64 skillMod(const Json& d, const Skill5e& skill) {
    return mod(d, skill.ability) + (hasSkillProf(d, skill.id) ? prof(d) : 0);
}

bool hasSaveProf(const Json& d, const QString& id) {
    return strList(d, "saving_throws").contains(id);
}

qint64 saveMod(const Json& d, const QString& id) {
    return mod(d, id) + (hasSaveProf(d, id) ? prof(d) : 0);
}

qint64 hpCur(const Json& d) {
    return intAt(objectAt(d, "hp"), "current", 0);
}
qint64 hpMax(const Json& d) {
    return intAt(objectAt(d, "hp"), "max", 0);
}
qint64 hpTemp(const Json& d) {
    return intAt(objectAt(d, "hp"), "temp", 0);
}

// class_name is tried before the class entries, and the first name with a casting ability decides.
// A character with several casting classes therefore uses one ability for all its spells.
QString castAbility(const Json& d) {
    for (const QString& candidate : classCandidates(d))
        if (const std::optional<QString> found = castingAbilityOf(candidate))
            return *found;
    return QStringLiteral("int");
}

qint64 castMod(const Json& d) {
    return mod(d, castAbility(d));
}

bool isCaster(const Json& d) {
    static const QStringList casters{"Bard",
                                     "Cleric",
                                     "Druid",
                                     "Paladin",
                                     "Ranger",
                                     "Sorcerer",
                                     "Warlock",
                                     "Wizard",
                                     "Kleryk",
                                     "Paladyn",
                                     QStringLiteral("Łowca"),
                                     "Zaklinacz",
                                     "Czarownik",
                                     "Czarodziej"};
    const Json* className = member(d, "class_name");
    if (className && className->is_string() && casters.contains(jsonToQString(*className)))
        return true;
    for (const Json& entry : objectList(d, "classes")) {
        const Json* name = member(entry, "name");
        if (name && name->is_string() && casters.contains(jsonToQString(*name)))
            return true;
    }
    // A sheet whose classes are not in the list still counts as a caster once its "spells" object
    // holds any key, even one with an empty value.
    const Json* spells = member(d, "spells");
    return spells && spells->is_object() && !spells->empty();
}

// Names go through srdClassIndex before the test, so the list here holds lowercase indexes and not
// the names written on the sheet.
bool isPreparedCaster(const Json& d) {
    static const QStringList prepared{"cleric", "druid", "paladin", "wizard"};
    for (const QString& candidate : classCandidates(d))
        if (const std::optional<QString> index = srdClassIndex(candidate); index && prepared.contains(*index))
            return true;
    return false;
}

qint64 preparedLimit(const Json& d) {
    // The floor of 1 matters at low levels: level 1 with a modifier of -2 would give -1.
    // togglePrepared works out the same cap itself, so a change to the formula has to be made in
    // both places.
    return std::max<qint64>(level(d) + castMod(d), 1);
}

qint64 slotsMax(const Json& d, const QString& lvl) {
    // Slots are keyed by the level as text, such as "3". A level without an entry has 0 slots.
    return intAt(objectAt(objectAt(d, "spells"), "slots"), key8(lvl), 0);
}

qint64 slotsUsed(const Json& d, const QString& lvl) {
    return intAt(objectAt(objectAt(d, "spells"), "slots_used"), key8(lvl), 0);
}

std::optional<QString> conditionWarning(const Json& d) {
    static const QStringList warning{"blinded",    "frightened", "poisoned",
                                     "restrained", "prone",      "exhaustion"};
    QStringList names;
    for (const QString& id : strList(d, "conditions"))
        if (warning.contains(id))
            names << conditionName(id);
    if (names.isEmpty())
        return std::nullopt;
    return l10n::trArgs(QStringLiteral("dndsheet_condition_warning"),
                        {{QStringLiteral("conditions"), names.join(QStringLiteral(", "))}});
}

bool isNpc(const Json& d) {
    return flagAt(d, "is_npc");
}

// An argument left out keeps its stored value. Only a call that sets `current` touches the
// conditions and death saves, so a change of temporary hit points cannot wake anyone or knock them
// out.
void setHp(Json& d, std::optional<qint64> current, std::optional<qint64> temp) {
    Json hp = objectAt(d, "hp");
    // Current hit points may exceed the maximum by up to 50: with a maximum of 30, a request for
    // 90 stores 80. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    if (current)
        hp["current"] = std::clamp<qint64>(*current, 0, std::max<qint64>(0, intAt(hp, "max", 0) + 50));
    if (temp)
        hp["temp"] = std::clamp<qint64>(*temp, 0, 999);
    d["hp"] = hp;
    if (!current)
        return;
    QStringList conditions = strList(d, "conditions");
    if (*current < 1) {
        // An NPC at 0 gets no unconscious condition. The contains test keeps repeated damage at 0
        // from adding the condition twice.
        if (!isNpc(d) && !conditions.contains(u"unconscious"))
            conditions << QStringLiteral("unconscious");
    } else {
        // Being back above 0 ends the dying state: the saves counted so far are dropped and every
        // copy of the condition is removed.
        d.erase("death_saves");
        conditions.removeAll(QStringLiteral("unconscious"));
    }
    d["conditions"] = strListJson(conditions);
}

// "temp" replaces the temporary points instead of adding to them, "dmg" takes points away, and any
// other kind heals. The result is the difficulty of the concentration save, given only for damage
// while "concentrating" is true.
std::optional<qint64> applyHpChange(Json& d, const QString& kind, qint64 amount) {
    if (kind == u"temp") {
        setHp(d, std::nullopt, amount);
        return std::nullopt;
    }
    if (amount == 0)
        return std::nullopt;
    std::optional<qint64> dc;
    // The difficulty comes from the whole damage, before temporary points absorb part of it: 30
    // damage gives 15, and anything below 22 gives 10.
    if (kind == u"dmg" && flagAt(d, "concentrating"))
        dc = std::max<qint64>(10, amount / 2);
    qint64 change = kind == u"dmg" ? -amount : amount;
    qint64 temp = hpTemp(d);
    // Temporary points are used up first and only the rest reaches the current ones. With 30
    // damage, 5 temporary and 20 current points, absorbed is 5, change becomes -25 and current is
    // clamped from -5 to 0. Healing leaves the temporary points alone.
    if (change < 0 && temp > 0) {
        const qint64 absorbed = std::min(-change, temp);
        temp -= absorbed;
        change += absorbed;
    }
    // The cap here is the maximum itself, stricter than the margin of 50 that setHp grants to a
    // value set directly.
    const qint64 current = std::clamp<qint64>(hpCur(d) + change, 0, std::max<qint64>(0, hpMax(d)));
    setHp(d, current, temp);
    return dc;
}

// Current hit points are not lowered along with the maximum, so they can stand above it until the
// next change.
void setHpMax(Json& d, qint64 max) {
    Json hp = objectAt(d, "hp");
    hp["max"] = std::clamp<qint64>(max, 0, 999);
    d["hp"] = hp;
}

// Takes the first die in the text: "3d10 + 2d6" gives 10. Text without a die gives 8.
qint64 hitDie(const Json& d) {
    static const QRegularExpression die(QStringLiteral("d(\\d+)"));
    const QRegularExpressionMatch match = die.match(textAt(d, "hit_dice"));
    return match.hasMatch() ? match.captured(1).toLongLong() : 8;
}

qint64 hitDiceUsed(const Json& d) {
    return intAt(d, "hit_dice_used", 0);
}

qint64 hitDiceLeft(const Json& d) {
    const qint64 lvl = level(d);
    // The clamp covers a stored count above the level, which leaves 0 dice, and a negative one,
    // which cannot leave more dice than the level.
    return std::clamp<qint64>(lvl - hitDiceUsed(d), 0, std::max<qint64>(0, lvl));
}

qint64 deathSaves(const Json& d, const char* key) {
    return intAt(objectAt(d, "death_saves"), key, 0);
}

void restoreAllSlots(Json& d) {
    Json spells = objectAt(d, "spells");
    // Without this return a sheet with no spells would gain a "slots_used" key, and isCaster would
    // then take the character for a caster.
    if (spells.empty())
        return;
    spells["slots_used"] = Json::object();
    d["spells"] = spells;
}

// Resets the use counters of resources and action records. A long rest resets all resources, a
// short one only those whose recovery is "short"; the amounts themselves stay as they are.
void restoreResources(Json& d, bool longRest) {
    Json resources = Json::array();
    for (Json entry : objectList(d, "resources")) {
        if (longRest || textAt(entry, "recovery") == u"short")
            entry["used"] = 0;
        resources.push_back(std::move(entry));
    }
    // The test keeps a sheet that has no resources from gaining an empty list.
    if (member(d, "resources"))
        d["resources"] = resources;
    QList<Json> actions = objectList(d, "actions");
    bool changed = false;
    for (Json& action : actions) {
        const Json* max = member(action, "max_uses");
        const QString recovery = textAt(action, "recovery");
        // An action takes part only with a numeric "max_uses" and a recovery other than "none".
        // Unlike resources, actions that miss this stay as they are on a long rest too.
        if (!max || !max->is_number() || recovery.isEmpty() || recovery == u"none")
            continue;
        if (longRest || recovery == u"short") {
            action["uses"] = 0;
            changed = true;
        }
    }
    if (changed) {
        Json list = Json::array();
        for (Json& action : actions)
            list.push_back(std::move(action));
        d["actions"] = list;
    }
}

void longRest(Json& d) {
    const qint64 lvl = level(d);
    // A long rest gives back half the level in hit dice, rounded up. At level 5 with 4 used, (5 +
    // 1) / 2 = 3 come back and 1 stays used.
    d["hit_dice_used"] = std::clamp<qint64>(hitDiceUsed(d) - (lvl + 1) / 2, 0, std::max<qint64>(0, lvl));
    restoreAllSlots(d);
    restoreResources(d, true);
    const qint64 max = hpMax(d);
    // A maximum below 1 means none has been entered, and the current value is then kept. Going
    // through setHp also clears the death saves and the unconscious condition when the result is
    // above 0.
    setHp(d, max >= 1 ? max : hpCur(d), 0);
}

// Returns the healing rolled, which can be more than the character gains when the maximum cuts it
// off. A die heals at least 1: a roll of 1 with a constitution modifier of -2 gives 1, not -1.
qint64 spendHitDie(Json& d, qint64 roll, bool shortRest) {
    const qint64 heal = std::clamp<qint64>(roll + mod(d, QStringLiteral("con")), 1, 999);
    d["hit_dice_used"] = hitDiceUsed(d) + 1;
    if (shortRest) {
        const QString className = textAt(d, "class_name");
        // Of all the classes only this one, under its English or Polish name in class_name, gets
        // its spell slots back on a short rest.
        if (className == u"Warlock" || className == u"Czarownik")
            restoreAllSlots(d);
        restoreResources(d, false);
    }
    qint64 current = hpCur(d) + heal;
    if (hpMax(d) >= 1)
        current = std::min(current, hpMax(d));
    setHp(d, current, std::nullopt);
    return heal;
}

// Counts one death save in "death_saves", as "s" for successes and "f" for failures, and returns
// the message to show. A 20 wakes the character with 1 hit point, a 1 counts as two failures, 2 to
// 9 as one, and 10 or more as a success.
QString rollDeathSave(Json& d, qint64 roll) {
    if (roll == 20) {
        d.erase("death_saves");
        setHp(d, 1, std::nullopt);
        return l10n::tr(QStringLiteral("dndsheet_death_nat20"));
    }
    qint64 s = deathSaves(d, "s");
    qint64 f = deathSaves(d, "f");
    if (roll < 10)
        f += roll == 1 ? 2 : 1;
    else
        s += 1;
    // At three successes the counters are dropped but hit points stay as they are, so the
    // unconscious condition remains. Three failures, by contrast, are stored below and stay on the
    // sheet.
    if (s >= 3) {
        d.erase("death_saves");
        return l10n::tr(QStringLiteral("dndsheet_death_stabilized"));
    }
    d["death_saves"] = Json{{"s", s}, {"f", f}};
    if (f < 3)
        return l10n::trArgs(
            QStringLiteral("dndsheet_death_progress"),
            {{QStringLiteral("s"), QString::number(s)}, {QStringLiteral("f"), QString::number(f)}});
    return l10n::tr(QStringLiteral("dndsheet_death_dies"));
}

// Gives the maximum uses and the recovery of a feature, none for a feature without a counter.
// Names are compared exactly, so the caller must pass the bare name that featureName makes.
std::optional<std::pair<qint64, QString>> resourceForFeature(const QString& name, qint64 lvl, qint64 cha,
                                                             bool hasLayOnHands) {
    // Each row is the last level it covers and its value, and rows must stand in ascending order
    // because the first fit wins. For Rage, level 5 fits {5, 3} and gives 3, level 6 gives 4, and
    // level 17 passes all rows and gives `last`, 6.
    const auto band = [lvl](std::initializer_list<std::pair<qint64, qint64>> rows, qint64 last) {
        for (const auto& [upTo, value] : rows)
            if (lvl <= upTo)
                return value;
        return last;
    };
    const QString shortRest = QStringLiteral("short");
    const QString longRest = QStringLiteral("long");
    if (name == u"Rage")
        return std::pair{band({{2, 2}, {5, 3}, {11, 4}, {16, 5}}, 6), longRest};
    if (name == u"Bardic Inspiration")
        return std::pair{std::max<qint64>(cha, 1), lvl < 5 ? longRest : shortRest};
    if (name == u"Channel Divinity")
        return std::pair{hasLayOnHands ? 1 : band({{5, 1}, {17, 2}}, 3), shortRest};
    if (name == u"Wild Shape")
        return std::pair{qint64(2), shortRest};
    if (name == u"Second Wind" || name == u"Breath Weapon")
        return std::pair{qint64(1), shortRest};
    if (name == u"Action Surge")
        return std::pair{band({{16, 1}}, 2), shortRest};
    if (name == u"Indomitable")
        return std::pair{band({{12, 1}, {16, 2}}, 3), longRest};
    if (name == u"Superiority Dice")
        return std::pair{band({{6, 4}, {14, 5}}, 6), shortRest};
    if (name == u"Ki")
        return std::pair{std::max<qint64>(lvl, 1), shortRest};
    if (name == u"Divine Sense")
        return std::pair{std::max<qint64>(cha + 1, 1), longRest};
    if (name == u"Sorcery Points")
        return std::pair{std::max<qint64>(lvl, 1), longRest};
    if (name == u"Arcane Recovery" || name == u"Relentless Endurance" || name == u"Wholeness of Body")
        return std::pair{qint64(1), longRest};
    return std::nullopt;
}

QString featureName(const QString& feature) {
    // A line without a colon is all name. One that starts with a colon gives an empty name, which
    // matches no resource.
    return feature.section(u':', 0, 0).trimmed();
}

// Brings the resource counters in line with the features, level and charisma. It has to run again
// after one of these changes, since the stored maximum does not move by itself. Running it twice
// changes nothing the second time and returns false. Resources that belong to no listed feature
// are kept.
bool seedResources(Json& d) {
    QList<Json> resources = objectList(d, "resources");
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < resources.size(); ++i) {
        const Json* name = member(resources[i], "name");
        // When two resources share a name, the later insert replaces the earlier, so the last one
        // is the one kept up to date.
        index.insert(name ? jsonTextForm(*name) : QStringLiteral("null"), i);
    }
    const QStringList features = strList(d, "features");
    bool layOnHands = false;
    // This needs a pass of its own: Channel Divinity may be listed before Lay on Hands, and its
    // row depends on knowing about it.
    for (const QString& feature : features)
        layOnHands = layOnHands || featureName(feature) == u"Lay on Hands";
    const qint64 lvl = level(d);
    const qint64 cha = mod(d, QStringLiteral("cha"));
    bool changed = false;
    for (const QString& feature : features) {
        const QString name = featureName(feature);
        const auto row = resourceForFeature(name, lvl, cha, layOnHands);
        if (!row)
            continue;
        const auto& [max, recovery] = *row;
        if (!index.contains(name)) {
            // Recording the new position at once keeps a second feature line with the same name
            // from adding a second counter. Positions stay valid because the list only grows at
            // its end.
            index.insert(name, resources.size());
            resources << Json{{"name", name.toStdString()},
                              {"max", max},
                              {"used", 0},
                              {"recovery", recovery.toStdString()}};
            changed = true;
            continue;
        }
        Json& entry = resources[index.value(name)];
        const Json* storedMax = member(entry, "max");
        const Json* storedRecovery = member(entry, "recovery");
        if (storedMax && *storedMax == Json(max) && storedRecovery &&
            *storedRecovery == Json(recovery.toStdString()))
            continue;
        entry["max"] = max;
        entry["recovery"] = recovery.toStdString();
        // Spent uses are kept across the change but cut to the new maximum: 4 used with a maximum
        // falling to 3 becomes 3.
        entry["used"] = std::clamp<qint64>(intAt(entry, "used", 0), 0, max);
        changed = true;
    }
    if (changed) {
        Json list = Json::array();
        for (Json& entry : resources)
            list.push_back(std::move(entry));
        d["resources"] = list;
    }
    return changed;
}

// Reads an inventory element in any of its forms: an object with "name" and "qty", "3x Torch",
// "Torch ×3" or "Torch x3", or a bare name, which counts as 1. The leading form needs a blank
// after the x. An object without a name gives an empty name, which items() leaves out.
ItemEntry parseItem(const Json& element) {
    if (element.is_object()) {
        const Json* name = member(element, "name");
        return {name ? jsonTextForm(*name) : QString(), intAt(element, "qty", 1)};
    }
    static const QRegularExpression leading(QStringLiteral("^(\\d+)x\\s+(.+)$"));
    static const QRegularExpression trailing(QStringLiteral("^(.+?)\\s*[×x]\\s*(\\d+)$"));
    const QString text = jsonTextForm(element).trimmed();
    if (const QRegularExpressionMatch m = leading.match(text); m.hasMatch())
        return {m.captured(2), m.captured(1).toLongLong()};
    if (const QRegularExpressionMatch m = trailing.match(text); m.hasMatch())
        return {m.captured(1), m.captured(2).toLongLong()};
    return {text, 1};
}

QList<ItemEntry> items(const Json& d) {
    QList<ItemEntry> entries;
    const Json* list = member(d, "inventory");
    if (list && list->is_array())
        for (const Json& element : *list)
            if (ItemEntry entry = parseItem(element); !entry.name.isEmpty())
                entries << entry;
    return entries;
}

// Stores the list as plain text that parseItem reads back, so an object entry loses any keys
// besides its name and count. A count of 1 or less is written as the bare name and reads back as
// 1; an entry is dropped by giving it an empty name.
void writeItems(Json& d, const QList<ItemEntry>& entries) {
    QStringList lines;
    for (const ItemEntry& entry : entries)
        if (!entry.name.isEmpty())
            lines << (entry.count <= 1 ? entry.name
                                       : entry.name + QStringLiteral(" ×") + QString::number(entry.count));
    d["inventory"] = strListJson(lines);
}

namespace {

// The key that starts earliest in the name wins, and only among keys with the same start does the
// longer one. For "longsword", a key "longsword" at 0 beats "sword" at 4. Only the name is
// lowercased, so table keys must be lowercase already. The result points into the table and lives
// no longer than it does.
template <typename Row> const Row* longestKeyMatch(const QList<Row>& table, const QString& name) {
    const QString lower = name.toLower();
    const Row* best = nullptr;
    qsizetype bestStart = 0;
    qsizetype bestLength = 0;
    for (const Row& row : table)
        for (const QString& key : row.keys) {
            const qsizetype start = lower.indexOf(key);
            if (start < 0)
                continue;
            if (!best || start < bestStart || (start == bestStart && key.size() > bestLength)) {
                best = &row;
                bestStart = start;
                bestLength = key.size();
            }
        }
    return best;
}

} // namespace

const Armor5e* armorFor(const QString& name) {
    return longestKeyMatch(armors5e(), name);
}

const Weapon5e* weaponFor(const QString& name) {
    return longestKeyMatch(weapons5e(), name);
}

std::optional<QString> healingDice(const QString& name) {
    static const std::pair<const char*, const char*> rows[] = {{"supreme", "10d4+20"},
                                                               {"superior", "8d4+8"},
                                                               {"greater", "4d4+4"},
                                                               {"potion of healing", "2d4+2"},
                                                               {"mikstura leczenia", "2d4+2"}};
    const QString lower = name.toLower();
    // The rows are tried from top to bottom, so the grade words must stay above the plain potion:
    // "Potion of Healing (greater)" contains both "greater" and "potion of healing" and must give
    // 4d4+4.
    for (const auto& [word, dice] : rows)
        if (lower.contains(QString::fromUtf8(word)))
            return QString::fromLatin1(dice);
    return std::nullopt;
}

bool isConsumable(const QString& name) {
    // Some words are stems, so that "mikstur" also finds inflected forms such as "mikstura" and
    // "mikstury".
    static const QStringList words{"potion",  "mikstur", "elixir",
                                   "eliksir", "scroll",  QStringLiteral("zwój")};
    const QString lower = name.toLower();
    for (const QString& word : words)
        if (lower.contains(word))
            return true;
    return false;
}

// Different spellings of an item map to the one display name kept in "equipped". Armor is tried
// first, so a name that matches both tables counts as armor.
std::optional<QString> equipKey(const QString& name) {
    if (const Armor5e* armor = armorFor(name))
        return armor->displayName;
    if (const Weapon5e* weapon = weaponFor(name))
        return weapon->displayName;
    return std::nullopt;
}

void toggleEquip(Json& d, const QString& name) {
    const std::optional<QString> key = equipKey(name);
    if (!key)
        return;
    const Armor5e* armor = armorFor(name);
    QStringList equipped = strList(d, "equipped");
    if (equipped.contains(*key)) {
        equipped.removeOne(*key);
    } else {
        // Only one body armor can be worn, so putting one on takes off all the others. Shields and
        // weapons are left as they are.
        if (armor && !armor->shield)
            for (const Armor5e& row : armors5e())
                if (!row.shield)
                    equipped.removeAll(row.displayName);
        equipped << *key;
    }
    d["equipped"] = strListJson(equipped);
    // The new list must already be stored, because recomputeAc reads it from the document. A
    // weapon does not get here, which keeps an armor class entered by hand from being overwritten.
    if (armor)
        recomputeAc(d);
}

void recomputeAc(Json& d) {
    const QStringList equipped = strList(d, "equipped");
    bool shield = false;
    const Armor5e* worn = nullptr;
    for (const Armor5e& row : armors5e()) {
        if (!equipped.contains(row.displayName))
            continue;
        if (row.shield)
            shield = true;
        else
            worn = &row;
    }
    const qint64 dex = mod(d, QStringLiteral("dex"));
    qint64 value = 10 + dex;
    if (worn) {
        qint64 allowed = dex;
        // No cap lets the full dexterity modifier count. A cap of 0 ignores the modifier even when
        // it is negative, which a plain min would not do. With base 14, cap 2, dexterity +3 and a
        // shield, the result is 14 + 2 + 2 = 18.
        if (worn->dexCap)
            allowed = *worn->dexCap == 0 ? 0 : std::min<qint64>(dex, *worn->dexCap);
        value = worn->base + allowed;
    }
    d["armor_class"] = value + (shield ? 2 : 0);
}

QString totalGp(const Json& d) {
    const Json currency = objectAt(d, "currency");
    const auto coin = [&currency](const char* code) { return intAt(currency, code, 0); };
    double value = double(coin("pp") * 10 + coin("gp"));
    value += coin("ep") * 0.5;
    value += coin("sp") * 0.1;
    value += coin("cp") * 0.01;
    // Drops the trailing zeros, and the point if nothing is left after it: "12.50" becomes "12.5"
    // and "10.00" becomes "10". This depends on the two fixed decimals below; without the point,
    // the zero of a plain "10" would be cut as well.
    static const QRegularExpression zeros(QStringLiteral("\\.?0+$"));
    QString text = QString::number(value, 'f', 2);
    const QRegularExpressionMatch match = zeros.match(text);
    if (match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    return text;
}

// Makes the price in gold and the weight that inventoryTotals reads from "item_meta". A cost of 5
// sp gives 0.5, and an unknown unit gives 0. None is returned only when the record has neither a
// cost object nor a numeric weight.
std::optional<Json> itemMeta(const Json& record) {
    static const QHash<QString, double> coins{{"cp", 0.01}, {"sp", 0.1}, {"ep", 0.5}, {"gp", 1}, {"pp", 10}};
    Json meta = Json::object();
    if (const Json* cost = member(record, "cost"); cost && cost->is_object()) {
        const Json* quantity = member(*cost, "quantity");
        const double amount = quantity && quantity->is_number() ? quantity->get<double>() : 0;
        meta["gp"] = amount * coins.value(textAt(*cost, "unit"), 0);
    }
    if (const Json* weight = member(record, "weight"); weight && weight->is_number())
        meta["lb"] = weight->get<double>();
    if (meta.empty())
        return std::nullopt;
    return meta;
}

std::pair<double, double> inventoryTotals(const Json& d) {
    const Json meta = objectAt(d, "item_meta");
    double gp = 0;
    double lb = 0;
    for (const ItemEntry& entry : items(d)) {
        // The lookup is by the exact item name, so the metadata must be stored under the name
        // parseItem gives. Items without it add nothing to either total.
        const Json* found = member(meta, entry.name.toStdString());
        if (!found || !found->is_object())
            continue;
        const Json* cost = member(*found, "gp");
        const Json* weight = member(*found, "lb");
        gp += (cost && cost->is_number() ? cost->get<double>() : 0.0) * double(entry.count);
        lb += (weight && weight->is_number() ? weight->get<double>() : 0.0) * double(entry.count);
    }
    return {gp, lb};
}

QString shortNumber(double value) {
    return value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 1);
}

// Adds pasted items to a copy of the list and returns it; storing it is up to the caller. Names
// merge regardless of case and keep the spelling seen first, within the paste too: "2x Rope, rope"
// ends as one entry "Rope" with a count of 3.
QList<ItemEntry> importItems(QList<ItemEntry> entries, const QString& pasted) {
    static const QRegularExpression separators(QStringLiteral("[\\n,;]"));
    for (const QString& piece : pasted.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        const ItemEntry item = parseItem(Json(trimmed.toStdString()));
        bool merged = false;
        for (ItemEntry& entry : entries)
            if (entry.name.compare(item.name, Qt::CaseInsensitive) == 0) {
                entry.count += item.count;
                merged = true;
                break;
            }
        if (!merged)
            entries << item;
    }
    return entries;
}

// Takes the first number in the parenthesis that ends the entry: "Sleep (lvl 1)" gives 1. No such
// parenthesis, or one without digits, gives 0, the level of a cantrip.
qint64 spellLevelOf(const QString& entry) {
    static const QRegularExpression group(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch last = group.match(entry);
    if (!last.hasMatch())
        return 0;
    const QRegularExpressionMatch number = digits.match(last.captured(1));
    return number.hasMatch() ? std::clamp<qint64>(number.captured(0).toLongLong(), 0, 9) : 0;
}

// Only the last parenthesis goes: "Alarm (ritual) (lvl 1)" is shown as "Alarm (ritual)".
QString spellShownName(const QString& entry) {
    static const QRegularExpression group(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString shown = entry;
    const QRegularExpressionMatch match = group.match(shown);
    if (match.hasMatch())
        shown.remove(match.capturedStart(), match.capturedLength());
    return shown;
}

QList<std::pair<qint64, QStringList>> spellGroups(const Json& d) {
    const Json spells = objectAt(d, "spells");
    QStringList all = strList(spells, "known");
    for (const QString& entry : strList(spells, "domain"))
        if (!all.contains(entry))
            all << entry;
    QMap<qint64, QStringList> byLevel;
    for (const QString& entry : all)
        byLevel[spellLevelOf(entry)] << entry;
    const Json slotMap = objectAt(spells, "slots");
    // A level that has slots but no spells still gets a group, an empty one. Slot keys that are
    // not numbers are skipped.
    for (auto it = slotMap.begin(); it != slotMap.end(); ++it) {
        bool ok = false;
        const qint64 lvl = QString::fromStdString(it.key()).toLongLong(&ok);
        if (ok && !byLevel.contains(lvl))
            byLevel.insert(lvl, {});
    }
    QList<std::pair<qint64, QStringList>> groups;
    // QMap iterates by ascending key, so the groups come out in level order with cantrips first.
    for (auto it = byLevel.begin(); it != byLevel.end(); ++it) {
        QStringList entries = it.value();
        std::sort(entries.begin(), entries.end());
        groups.append({it.key(), entries});
    }
    return groups;
}

void setSlotUsed(Json& d, const QString& lvl, qint64 used) {
    Json spells = objectAt(d, "spells");
    Json spent = objectAt(spells, "slots_used");
    // The count cannot pass the slots of that level: with 3 slots, 5 is stored as 3, and a level
    // without slots stores 0.
    spent[lvl.toStdString()] = std::clamp<qint64>(used, 0, std::max<qint64>(0, slotsMax(d, lvl)));
    spells["slots_used"] = spent;
    d["spells"] = spells;
}

// Returns false only when the cap refuses a new spell. The document is then unchanged and `limit`
// receives the cap; on success `limit` is not written. Classes that do not prepare spells have no
// cap, and taking a spell off the list is not refused.
bool togglePrepared(Json& d, const QString& entry, bool prepare, qint64* limit) {
    Json spells = objectAt(d, "spells");
    QStringList prepared = strList(spells, "prepared");
    const qint64 cap = std::max<qint64>(level(d) + castMod(d), 1);
    if (prepare && isPreparedCaster(d) && prepared.size() >= cap) {
        if (limit)
            *limit = cap;
        return false;
    }
    if (prepare)
        prepared << entry;
    else
        prepared.removeOne(entry);
    spells["prepared"] = strListJson(prepared);
    d["spells"] = spells;
    return true;
}

QStringList levelUpClassNames(const Json& d) {
    QStringList names;
    for (const Json& entry : objectList(d, "classes")) {
        const Json* name = member(entry, "name");
        names << (name ? jsonTextForm(*name) : QStringLiteral("null"));
    }
    if (names.isEmpty() && !textAt(d, "class_name").isEmpty())
        names << textAt(d, "class_name");
    return names;
}

// The average is half the die plus one, plus constitution: a d8 with +2 gives 4 + 2 + 1 = 7. A
// level brings at least 1 hit point.
qint64 levelUpAverage(qint64 die, qint64 con) {
    return std::clamp<qint64>((die + 1) / 2 + con + 1, 1, 999);
}

namespace {

// The position of the class entry a level up raises; -1 for a new class.
qsizetype raisedEntry(const QList<Json>& classes, const QString& selection, const QString& typed) {
    if (selection.isEmpty() && !typed.isEmpty())
        return -1;
    for (qsizetype i = 0; i < classes.size(); ++i)
        if (textAt(classes[i], "name") == selection)
            return i;
    // A selection that matches no entry raises the first one, as does an empty selection with
    // nothing typed. The list must therefore not be empty.
    return 0;
}

} // namespace

// Names the class whose hit die must be found before applyLevelUp, which takes that die as
// `lookedUp`. None means the sheet already knows the die. Both functions choose the entry through
// raisedEntry, so they must be called with the same selection and typed name.
std::optional<QString> levelUpLookupName(const Json& d, const QString& selection, const QString& typed) {
    const QList<Json> classes = objectList(d, "classes");
    if (levelUpClassNames(d).isEmpty())
        return std::nullopt;
    if (classes.isEmpty())
        return selection.isEmpty() && !typed.isEmpty() ? std::optional(typed) : std::nullopt;
    const qsizetype raised = raisedEntry(classes, selection, typed);
    if (raised < 0)
        return typed;
    if (member(classes[raised], "hit_die"))
        return std::nullopt;
    return textAt(classes[raised], "name");
}

LevelUpResult applyLevelUp(Json& d, const QString& selection, const QString& typed,
                           const std::function<qint64(qint64)>& rollDie, qint64 lookedUp) {
    const qint64 from = level(d);
    const qint64 to = from + 1;
    const qint64 con = mod(d, QStringLiteral("con"));
    const QStringList names = levelUpClassNames(d);
    qint64 die = hitDie(d);
    if (!names.isEmpty()) {
        QList<Json> classes = objectList(d, "classes");
        // A sheet with only a class_name is turned into a class list first, keeping its levels. A
        // level 3 Wizard with "3d6" who adds Cleric with a d8 becomes Wizard 3 and Cleric 1, with
        // hit_dice "3d6 + 1d8" and a total level of 4.
        if (classes.isEmpty())
            classes << Json{{"name", names.first().toStdString()}, {"level", from}, {"hit_die", hitDie(d)}};
        const qsizetype raised = raisedEntry(classes, selection, typed);
        Json* entry = nullptr;
        if (raised < 0) {
            classes << Json{{"name", typed.toStdString()}, {"level", 1}, {"hit_die", lookedUp}};
            // The pointer is taken after the append, since growing the list may move its elements.
            entry = &classes.last();
        } else {
            entry = &classes[raised];
            (*entry)["level"] = intAt(*entry, "level", 0) + 1;
            if (!member(*entry, "hit_die"))
                (*entry)["hit_die"] = lookedUp;
        }
        die = intAt(*entry, "hit_die", die);
        Json list = Json::array();
        QStringList dice;
        for (const Json& c : classes) {
            dice << QStringLiteral("%1d%2").arg(intAt(c, "level", 0)).arg(intAt(c, "hit_die", 8));
            list.push_back(c);
        }
        d["classes"] = list;
        d["hit_dice"] = dice.join(QStringLiteral(" + ")).toStdString();
    } else {
        d["hit_dice"] = QStringLiteral("%1d%2").arg(to).arg(die).toStdString();
    }
    // Without a rollDie function the average is used. The die is that of the class being raised,
    // not the first one in hit_dice.
    const qint64 gain = rollDie ? std::clamp<qint64>(rollDie(die) + con, 1, 999) : levelUpAverage(die, con);
    d["level"] = to;
    // Integer division raises the bonus every four levels: level 4 gives 3 / 4 + 2 = 2, level 5
    // gives 3 and level 17 gives 6.
    d["proficiency_bonus"] = (to - 1) / 4 + 2;
    // Current hit points rise by the same gain as the maximum, so damage already taken stays.
    // Writing the block directly, not through setHp, leaves conditions and death saves untouched.
    Json hp = objectAt(d, "hp");
    hp["max"] = intAt(hp, "max", 0) + gain;
    hp["current"] = intAt(hp, "current", 0) + gain;
    d["hp"] = hp;

    LevelUpResult result{to, gain, QString(), 0};
    result.dataClass = !selection.isEmpty() ? selection : !typed.isEmpty() ? typed : textAt(d, "class_name");
    const QList<Json> classes = objectList(d, "classes");
    // With class entries, the level reported is the one of the class itself, read after the
    // increase, and not the character's total. grantsAsi expects this class level.
    result.classLevel = classes.isEmpty() ? to : 1;
    for (const Json& entry : classes)
        if (textAt(entry, "name") == result.dataClass) {
            result.classLevel = intAt(entry, "level", 1);
            break;
        }
    return result;
}

bool grantsAsi(qint64 classLevel) {
    return classLevel == 4 || classLevel == 8 || classLevel == 12 || classLevel == 16 || classLevel == 19;
}

// Passing the same ability twice raises it by 2, because the second step reads the score the first
// one wrote. A score stops at 20, and a missing one starts from 10.
void applyAsi(Json& d, const QString& first, const QString& second) {
    Json abilities = objectAt(d, "abilities");
    for (const QString& id : {first, second})
        abilities[id.toStdString()] = std::clamp<qint64>(intAt(abilities, id.toStdString(), 10) + 1, 1, 20);
    d["abilities"] = abilities;
}

qint64 D20Roll::kept() const {
    if (mode > 0)
        return std::max(first, second);
    if (mode < 0)
        return std::min(first, second);
    return first;
}

// Makes a line such as "🎲 **Ana** · Stealth: **17**  (d20: [12, 5]⬆ + 5)". boldTotal and
// resultOnly read this format: the total must stay the first bold number, and the breakdown must
// have no parentheses inside it, hence the square brackets around two dice.
QString d20RollText(const std::optional<QString>& characterName, const QString& label, const D20Roll& roll,
                    qint64 modifierTotal) {
    QString text = QStringLiteral("🎲 ");
    if (characterName)
        text += QStringLiteral("**") + *characterName + QStringLiteral("** · ");
    text += label + QStringLiteral(": **") + QString::number(roll.kept() + modifierTotal) +
            QStringLiteral("**  (");
    if (roll.mode == 0)
        text += QStringLiteral("d20: ") + QString::number(roll.first);
    else
        text += QStringLiteral("d20: [%1, %2]").arg(roll.first).arg(roll.second) +
                (roll.mode > 0 ? QStringLiteral("⬆") : QStringLiteral("⬇"));
    text += modifierTotal >= 0 ? QStringLiteral(" + ") : QStringLiteral(" − ");
    text += QString::number(std::abs(modifierTotal)) + u')';
    return text;
}

// Removes every parenthesis with the blanks before it, those in the label included: "Sleep (lvl
// 1): **17**  (d20: 12 + 5)" becomes "Sleep: **17**".
QString resultOnly(const QString& text) {
    static const QRegularExpression parts(QStringLiteral("\\s*\\([^()]*\\)"));
    QString reduced = text;
    return reduced.replace(parts, QString());
}

QString hiddenRollText(const QString& gmUserId, const QString& text) {
    return QStringLiteral("[dmroll:") + gmUserId + u']' + text;
}

// A bold name is passed over because only whole numbers match. Text without a bold number gives 0,
// which cannot be told from a total of 0.
qint64 boldTotal(const QString& text) {
    static const QRegularExpression bold(QStringLiteral("\\*\\*(-?\\d+)\\*\\*"));
    const QRegularExpressionMatch match = bold.match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool isNewerSnapshot(const std::optional<QString>& known, const std::optional<QString>& remote) {
    if (!remote)
        return false;
    if (!known)
        return true;
    const std::optional<QDateTime> a = parseInstant(*known);
    const std::optional<QDateTime> b = parseInstant(*remote);
    if (a && b)
        return *b > *a;
    // Text comparison is the fallback when either stamp cannot be parsed. It is not used first
    // because offsets mislead it: 12:00+02:00 sorts after 11:00Z but is an hour earlier.
    return *remote > *known;
}

// A three-way merge by top-level key: it starts from the remote copy and lays over it what changed
// locally since `base`. A key's value is taken whole, so a local change to one field of "hp"
// replaces the entire remote "hp". Keys changed only remotely keep their remote value.
Json mergeSnapshot(const Json& base, const Json& local, const Json& remote, QStringList* conflicts) {
    Json merged = remote.is_object() ? remote : Json::object();
    const auto valueIn = [](const Json& object, const std::string& key) {
        const Json* value = member(object, key);
        return value ? *value : Json();
    };
    if (!local.is_object())
        return merged;
    QList<std::string> keys;
    for (auto it = base.begin(); base.is_object() && it != base.end(); ++it)
        keys << it.key();
    // Keys from both base and local are needed: base alone misses the ones added locally, local
    // alone the ones deleted.
    for (auto it = local.begin(); it != local.end(); ++it)
        if (!keys.contains(it.key()))
            keys << it.key();
    for (const std::string& key : keys) {
        const Json mine = valueIn(local, key);
        const Json before = valueIn(base, key);
        if (mine == before)
            continue;
        const Json theirs = valueIn(remote, key);
        // A conflict needs both sides to have changed the key to different values. The local value
        // still wins; the key is only reported, added after whatever `conflicts` already holds.
        if (conflicts && theirs != before && theirs != mine)
            *conflicts << QString::fromStdString(key);
        // Null stands for a missing key here, so a key deleted locally is deleted from the result
        // too.
        if (mine.is_null())
            merged.erase(key);
        else
            merged[key] = mine;
    }
    return merged;
}

} // namespace belmiq::sheet
