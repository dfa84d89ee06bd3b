/*
 * Turns the answers of a character wizard into a level 1 sheet. The picks object holds the raw
 * answers, and its methods drop those that depend on a changed race, class or background. The free
 * functions only read it: they derive scores, limits and equipment, say why a step cannot be left
 * yet, and finally write the JSON document. Scores are never stored, so a changed race or ability
 * shows up at the next call. Looking up equipment packs is a separate asynchronous pass over
 * finished lines, which the document builder does not run itself.
 */
#include "features/dnd/models/character_builder.h"

#include "core/l10n/translations.h"
#include "core/utils/number_text.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"

#include <QRegularExpression>
#include <algorithm>

namespace belmiq {

namespace {

QString count(qsizetype n) {
    return QString::number(n);
}

// Keeps the order of first appearance and also drops repeats within the added list.
void appendUnique(QStringList& list, const QStringList& more) {
    for (const QString& entry : more)
        if (!list.contains(entry))
            list << entry;
}

// These ids are the keys of the assignments and bonuses as well as of the abilities object in the
// finished document.
const char* const kAbilityOrder[] = {"str", "dex", "con", "int", "wis", "cha"};

} // namespace

// An empty result means the choice is still unanswered, which is different from option 0.
std::optional<int> WizardPicks::optionOf(int choice) const {
    for (const auto& [c, option] : equipChoice)
        if (c == choice)
            return option;
    return std::nullopt;
}

// Keeps at most one entry per choice. A changed answer stays in its old place, so the equipment
// lines keep the order in which the choices were first answered.
void WizardPicks::setOption(int choice, int option) {
    for (auto& entry : equipChoice)
        if (entry.first == choice) {
            entry.second = option;
            return;
        }
    equipChoice.append({choice, option});
}

// Subrace, extra languages and race skills are only meaningful for the race they were picked
// under. They are cleared even when the same race is picked again.
void WizardPicks::pickRace(const SrdRace& picked) {
    race = picked;
    subrace.reset();
    languages.clear();
    raceSkills.clear();
}

// Picking the selected subrace a second time clears it; the index decides whether it is the same
// one.
void WizardPicks::toggleSubrace(const SrdSubrace& picked) {
    if (subrace && subrace->index == picked.index)
        subrace.reset();
    else
        subrace = picked;
}

// Equipment answers and weapon picks are keyed by position in the class's list of choices, so kept
// entries would point at another class's options. The spell list is dropped as well and has to be
// supplied again for the new class.
void WizardPicks::pickClass(const SrdClass& picked) {
    charClass = picked;
    equipChoice.clear();
    weaponPick.clear();
    cantrips.clear();
    pickedSpells.clear();
    skills.clear();
    spells.reset();
}

void WizardPicks::toggleBackground(const SrdBackground& picked) {
    if (background && background->name == picked.name)
        background.reset();
    else
        background = picked;
    // The number of free languages depends on the background, so the picks start over whether one
    // was set, replaced or removed.
    languages.clear();
}

// Gives an ability a place in the score pool by swapping, so that no pool value is used twice.
// With str at 0 and dex at 1, moving dex to 0 puts str at 1. This holds as long as the six
// positions are distinct beforehand; an ability without an entry counts as position 0.
void WizardPicks::assignPosition(const QString& ability, int position) {
    const int old = assign.value(ability, 0);
    for (const char* id : kAbilityOrder)
        if (assign.value(QString::fromLatin1(id)) == position) {
            assign[QString::fromLatin1(id)] = old;
            break;
        }
    assign[ability] = position;
}

// Rolls four dice per score and drops the lowest: 3, 5, 1, 6 sorts to 1, 3, 5, 6 and gives 14. The
// die function must return 1 to the number of sides it is given.
void WizardPicks::roll(const std::function<qint64(qint64)>& rollDie) {
    QList<qint64> sums;
    for (int i = 0; i < 6; ++i) {
        QList<qint64> dice;
        for (int d = 0; d < 4; ++d)
            dice << rollDie(6);
        std::sort(dice.begin(), dice.end());
        sums << dice[1] + dice[2] + dice[3];
    }
    // Highest first, like the fixed array, so position 0 is the best score in either mode.
    std::sort(sums.begin(), sums.end(), std::greater<>());
    // Remembered apart from the pool so that the result survives a change of mode.
    rolled = sums;
    pool = sums;
}

// Switching to rolled scores brings back an earlier roll and throws dice only the first time, so
// going back and forth does not reroll. Manual mode leaves the pool alone because the base score
// does not read it there. Assigned positions carry over between modes.
void WizardPicks::setMode(AbilityMode mode, const std::function<qint64(qint64)>& rollDie) {
    abilityMode = mode;
    if (mode == AbilityMode::array)
        pool = {15, 14, 13, 12, 10, 8};
    else if (mode == AbilityMode::roll) {
        if (rolled)
            pool = *rolled;
        else
            roll(rollDie);
    }
}

namespace wizard {

// Each pair is the number of cantrips, then of level 1 spells. A class that is not in the table
// has no spell step at level 1, and that includes the paladin although it counts as a prepared
// class below.
std::optional<std::pair<int, int>> spellStart(const QString& classIndex) {
    static const QHash<QString, std::pair<int, int>> table{{"bard", {2, 4}},    {"cleric", {3, 3}},
                                                           {"druid", {2, 2}},   {"sorcerer", {4, 2}},
                                                           {"warlock", {2, 2}}, {"wizard", {3, 6}}};
    const auto found = table.find(classIndex);
    if (found == table.end())
        return std::nullopt;
    return *found;
}

bool hasSpellStep(const WizardPicks& picks) {
    return picks.charClass && spellStart(picks.classIndex()).has_value();
}

// Step 6 is equipment; step 7, spells, exists only for classes in the table above.
int lastStep(const WizardPicks& picks) {
    return hasSpellStep(picks) ? 7 : 6;
}

bool isPreparedClass(const QString& classIndex) {
    return classIndex == u"cleric" || classIndex == u"druid" || classIndex == u"paladin" ||
           classIndex == u"wizard";
}

// These classes know their whole level 1 list, so they pick cantrips only.
bool fullListCaster(const QString& classIndex) {
    return classIndex == u"cleric" || classIndex == u"druid";
}

// For prepared classes the limit follows the ability modifier and replaces the table's second
// number. A wizard with int 16 has modifier 3 and picks 4; with int 8 the sum is 0 and the minimum
// of 1 applies.
qint64 spellPickLimit(const WizardPicks& picks) {
    const QString index = picks.classIndex();
    if (isPreparedClass(index)) {
        static const QStringList intNames{"Wizard", QStringLiteral("Czarodziej")};
        static const QStringList chaNames{"Bard",      "Sorcerer", "Zaklinacz", "Warlock",
                                          "Czarownik", "Paladin",  "Paladyn"};
        const QString name = picks.charClass ? picks.charClass->name : QString();
        // The ability is chosen by the class's display name, in English or Polish, not by its
        // index. Any name outside both lists counts as wis.
        const QString ability = intNames.contains(name)   ? QStringLiteral("int")
                                : chaNames.contains(name) ? QStringLiteral("cha")
                                                          : QStringLiteral("wis");
        return std::max<qint64>(mod(picks, ability) + 1, 1);
    }
    const auto start = spellStart(index);
    return start ? start->second : 0;
}

// Typed scores are limited to 1 to 30, so "35" becomes 30, and unreadable text becomes 10. In the
// other modes a position outside the pool, for instance while the pool is still empty, also gives
// 10.
qint64 baseScore(const WizardPicks& picks, const QString& ability) {
    if (picks.abilityMode == WizardPicks::AbilityMode::manual) {
        const std::optional<qint64> typed =
            parseInteger(picks.manual.value(ability, QStringLiteral("10")).trimmed());
        return std::clamp<qint64>(typed.value_or(10), 1, 30);
    }
    const int position = picks.assign.value(ability, 0);
    return position >= 0 && position < picks.pool.size() ? picks.pool[position] : 10;
}

// Subrace bonuses come on top of the race's own, they do not replace them.
qint64 bonus(const WizardPicks& picks, const QString& ability) {
    qint64 total = picks.race ? picks.race->abilityBonuses.value(ability, 0) : 0;
    if (picks.subrace)
        total += picks.subrace->abilityBonuses.value(ability, 0);
    return total;
}

qint64 finalScore(const WizardPicks& picks, const QString& ability) {
    return baseScore(picks, ability) + bonus(picks, ability);
}

// Rounds down, whereas C++ division rounds toward zero, hence the separate negative branch. A
// score of 15 gives 5 / 2 = 2; a score of 7 gives -((3 + 1) / 2) = -2, where plain division would
// give -1.
qint64 mod(const WizardPicks& picks, const QString& ability) {
    const qint64 diff = finalScore(picks, ability) - 10;
    return diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
}

// Only the languages that come fixed with race and background; the player's own picks are added
// when the document is built.
QStringList knownLanguages(const WizardPicks& picks) {
    QStringList known;
    if (picks.race)
        appendUnique(known, picks.race->languages);
    if (picks.background)
        appendUnique(known, picks.background->languages);
    return known;
}

qint64 languageSlots(const WizardPicks& picks) {
    return (picks.race ? picks.race->languageChoiceCount : 0) +
           (picks.background ? picks.background->languageChoiceCount : 0);
}

// Finds the first part of an option that leaves the weapon open. "a martial weapon + shield" gives
// "a martial weapon", while "longsword" gives nothing. The pattern has to match the whole part, so
// a longer phrase that merely mentions a weapon category is not taken for one.
std::optional<QString> weaponCategoryPart(const QString& option) {
    static const QRegularExpression category(
        QStringLiteral("^(a |an |any |two |1 |2 )?(simple|martial)( melee| ranged)? weapons?$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : option.split(QStringLiteral(" + "))) {
        const QString trimmed = part.trimmed();
        if (category.match(trimmed).hasMatch())
            return trimmed;
    }
    return std::nullopt;
}

// Only the first key is compared, so the order of a weapon's keys matters. Every weapon not listed
// here counts as simple.
bool isMartialWeapon(const Weapon5e& weapon) {
    static const QStringList martial{"shortsword", "longsword", "greatsword", "rapier",        "scimitar",
                                     "battleaxe",  "greataxe",  "warhammer",  "hand crossbow", "longbow"};
    return !weapon.keys.isEmpty() && martial.contains(weapon.keys.first());
}

// Each word in the category narrows the list, and a missing word leaves that side open: "simple
// weapon" keeps melee and ranged ones, "simple melee weapon" drops the ranged.
QList<Weapon5e> weaponsFor(const QString& category) {
    const QString lower = category.toLower();
    const bool martial = lower.contains(u"martial");
    const bool simple = lower.contains(u"simple");
    const bool ranged = lower.contains(u"ranged");
    const bool melee = lower.contains(u"melee");
    QList<Weapon5e> kept;
    for (const Weapon5e& weapon : weapons5e()) {
        const bool isMartial = isMartialWeapon(weapon);
        if ((martial && !isMartial) || (simple && isMartial) || (ranged && !weapon.ranged) ||
            (melee && weapon.ranged))
            continue;
        kept << weapon;
    }
    return kept;
}

// With longsword picked, "a martial weapon + shield" becomes "longsword + shield". Until a weapon
// is picked the option comes back unchanged, with the category text still in it.
QString resolveEquipOption(const WizardPicks& picks, int choice, const QString& option) {
    const std::optional<QString> category = weaponCategoryPart(option);
    const QString weapon = picks.weaponPick.value(choice);
    if (!category || weapon.isEmpty())
        return option;
    QStringList parts;
    for (const QString& part : option.split(QStringLiteral(" + "))) {
        const QString trimmed = part.trimmed();
        parts << (trimmed == *category ? weapon : trimmed);
    }
    return parts.join(QStringLiteral(" + "));
}

QStringList chosenEquipment(const WizardPicks& picks) {
    if (!picks.charClass)
        return {};
    QStringList lines = picks.charClass->startingEquipment;
    const QList<SrdEquipmentChoice>& choices = picks.charClass->equipmentChoices;
    for (const auto& [choice, option] : picks.equipChoice) {
        // Answers are plain numbers, so they are checked against the current class before they are
        // used as indexes; one that does not fit is skipped.
        if (choice < 0 || choice >= choices.size() || option < 0 || option >= choices[choice].options.size())
            continue;
        lines << resolveEquipOption(picks, choice, choices[choice].options[option]);
    }
    // Options may bundle several items, and the inventory wants one entry per item, so every line
    // is split once more. Repeated items stay repeated.
    QStringList parts;
    for (const QString& line : lines)
        for (const QString& part : line.split(QStringLiteral(" + ")))
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
    return parts;
}

// Replaces each pack by its contents and keeps all other lines in place. The list is taken by
// value because the coroutine still reads it after a suspension, when a caller's temporary could
// be gone.
QCoro::Task<QStringList> expandPacks(QStringList lines) {
    static const QRegularExpression leadingCount(QStringLiteral("^\\d+x\\s+"));
    QStringList result;
    for (const QString& line : lines) {
        // A loose test that also matches "Backpack"; a record without contents leaves such a line
        // as it was.
        if (!line.toLower().contains(u"pack")) {
            result << line;
            continue;
        }
        QStringList contents;
        try {
            // A leading count such as "1x " is not part of the name and would spoil the lookup
            // index.
            const QString index = SrdService::spellIndexFromName(QString(line).remove(leadingCount));
            const Json record = co_await SrdService::equipment(index);
            const Json* list = sheet::member(record, "contents");
            if (list && list->is_array())
                for (const Json& entry : *list) {
                    const Json item = entry.is_object() ? sheet::objectAt(entry, "item") : Json::object();
                    const QString name = sheet::textAt(item, "name");
                    if (name.isEmpty())
                        continue;
                    const qint64 quantity = sheet::intAt(entry, "quantity", 1);
                    // A quantity of 10 gives "10x Torch", a single item just its name.
                    contents << (quantity > 1 ? QStringLiteral("%1x %2").arg(quantity).arg(name) : name);
                }
        } catch (...) {
            // A failed lookup must not lose equipment: partly read contents are thrown away, and
            // the empty list makes the code below keep the original line.
            contents.clear();
        }
        if (contents.isEmpty())
            result << line;
        else
            result << contents;
    }
    co_return result;
}

// Returns the message that keeps the player on a step, or nothing when the step may be left. Steps
// without a case never block. Within a step the checks run in order, so only the first open point
// is reported.
std::optional<QString> stepBlocker(const WizardPicks& picks, int step, const QString& nameText) {
    const auto text = [](const char* key) { return l10n::tr(QString::fromLatin1(key)); };
    switch (step) {
    case 0:
        if (nameText.trimmed().isEmpty())
            return text("dndcreate_blocker_name");
        return std::nullopt;
    case 1:
        return picks.race ? std::nullopt : std::optional(text("dndcreate_blocker_race"));
    case 2:
        return picks.charClass ? std::nullopt : std::optional(text("dndcreate_blocker_class"));
    case 4: {
        if (picks.charClass) {
            const qint64 n = picks.charClass->skillChoiceCount;
            // A class that asks for skills but offers no options does not block, since the player
            // could never satisfy it.
            if (n > 0 && !picks.charClass->skillOptions.isEmpty() && picks.skills.size() < n)
                return l10n::trArgs(
                    QStringLiteral("dndcreate_blocker_skills"),
                    {{"count", count(n)}, {"picked", count(picks.skills.size())}, {"max", count(n)}});
        }
        if (picks.race) {
            const qint64 n = picks.race->skillChoiceCount;
            if (n > 0 && picks.raceSkills.size() < n)
                return l10n::trArgs(QStringLiteral("dndcreate_race_skills_hint"),
                                    {{"race", picks.race->name},
                                     {"count", count(n)},
                                     {"picked", count(picks.raceSkills.size())},
                                     {"max", count(n)}});
        }
        const qint64 slotCount = languageSlots(picks);
        if (slotCount > 0 && picks.languages.size() < slotCount)
            return l10n::trArgs(QStringLiteral("dndcreate_languages_hint"),
                                {{"count", count(slotCount)},
                                 {"picked", count(picks.languages.size())},
                                 {"max", count(slotCount)}});
        return std::nullopt;
    }
    case 6: {
        if (!picks.charClass)
            return std::nullopt;
        const QList<SrdEquipmentChoice>& choices = picks.charClass->equipmentChoices;
        for (int i = 0; i < choices.size(); ++i) {
            const std::optional<int> option = picks.optionOf(i);
            if (!option)
                return text("dndcreate_blocker_equipment");
            const QString label =
                *option < choices[i].options.size() ? choices[i].options[*option] : QString();
            // An option that leaves the weapon open is answered only once a concrete weapon is
            // picked too.
            if (weaponCategoryPart(label) && picks.weaponPick.value(i).isEmpty())
                return text("dndcreate_pick_weapon");
        }
        return std::nullopt;
    }
    case 7: {
        const auto start = spellStart(picks.classIndex());
        // Without a loaded spell list there is nothing to pick from, so the step lets the player
        // pass.
        if (!start || !picks.spells)
            return std::nullopt;
        if (picks.cantrips.size() < start->first)
            return l10n::trArgs(QStringLiteral("dndcreate_blocker_cantrips"),
                                {{"picked", count(picks.cantrips.size())}, {"max", count(start->first)}});
        const qint64 limit = spellPickLimit(picks);
        if (!fullListCaster(picks.classIndex()) && picks.pickedSpells.size() < limit)
            return l10n::trArgs(isPreparedClass(picks.classIndex())
                                    ? QStringLiteral("dndcreate_blocker_prepare")
                                    : QStringLiteral("dndcreate_blocker_spells"),
                                {{"picked", count(picks.pickedSpells.size())}, {"max", count(limit)}});
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Writes the sheet from whatever has been picked; missing answers leave their keys out or use
// defaults, such as a hit die of 8. The order matters: the class block assigns skills,
// proficiencies and inventory outright, so race and background must add theirs after it.
Json buildDocument(const WizardPicks& picks) {
    const qint64 con = mod(picks, QStringLiteral("con"));
    const qint64 dex = mod(picks, QStringLiteral("dex"));
    const qint64 hitDie = picks.charClass ? picks.charClass->hitDieSides : 8;
    Json d = Json::object();
    d["level"] = 1;
    Json abilities = Json::object();
    for (const char* id : kAbilityOrder)
        abilities[id] = finalScore(picks, QString::fromLatin1(id));
    d["abilities"] = abilities;
    d["proficiency_bonus"] = 2;
    d["armor_class"] = 10 + dex;
    // Full die plus modifier: a d10 class with con 14 starts at 12.
    d["hp"] = Json{{"current", hitDie + con}, {"max", hitDie + con}, {"temp", 0}};
    // Reads the skills back and writes the union, so a skill granted by both class and background
    // appears once.
    const auto mergeSkills = [&d](const QStringList& more) {
        QStringList skills = sheet::strList(d, "skills");
        appendUnique(skills, more);
        d["skills"] = sheet::strListJson(skills);
    };
    if (picks.race) {
        // The subrace's name takes the place of the race's, while speed still comes from the race.
        d["race"] = (picks.subrace ? picks.subrace->name : picks.race->name).toStdString();
        d["speed"] = picks.race->speed;
        const QStringList traits =
            picks.race->traits + (picks.subrace ? picks.subrace->traits : QStringList());
        if (!traits.isEmpty())
            d["features"] = sheet::strListJson(traits);
    }
    if (picks.charClass) {
        const SrdClass& cls = *picks.charClass;
        static const QHash<QString, qint64> gold{{"barbarian", 50}, {"bard", 125},    {"cleric", 125},
                                                 {"druid", 50},     {"fighter", 125}, {"monk", 13},
                                                 {"paladin", 125},  {"ranger", 125},  {"rogue", 100},
                                                 {"sorcerer", 75},  {"warlock", 100}, {"wizard", 100}};
        d["class_name"] = cls.name.toStdString();
        d["hit_dice"] = QStringLiteral("1d%1").arg(cls.hitDieSides).toStdString();
        d["currency"] = Json{{"gp", gold.value(cls.index, 50)}};
        if (!cls.savingThrowAbilities.isEmpty())
            d["saving_throws"] = sheet::strListJson(cls.savingThrowAbilities);
        if (!picks.skills.isEmpty())
            d["skills"] = sheet::strListJson(picks.skills);
        if (!cls.proficiencies.isEmpty())
            d["proficiencies"] = sheet::strListJson(cls.proficiencies);
        if (const QStringList equipment = chosenEquipment(picks); !equipment.isEmpty())
            d["inventory"] = sheet::strListJson(equipment);
        const bool fullList = fullListCaster(cls.index);
        // Cleric and druid get a spells entry even without any picks, because their level 1 list
        // is known as a whole.
        if (hasSpellStep(picks) && (fullList || !picks.cantrips.isEmpty() || !picks.pickedSpells.isEmpty())) {
            const QList<SrdSpellRef> list = picks.spells.value_or(QList<SrdSpellRef>());
            QStringList known;
            QStringList prepared;
            for (const SrdSpellRef& spell : list) {
                // The suffixes are fixed Polish text stored in the document as part of the spell's
                // name; they do not follow the interface language.
                if (spell.level == 0 && picks.cantrips.contains(spell.index))
                    known << spell.name + QStringLiteral(" (sztuczka)");
                else if (spell.level == 1 && (fullList || picks.pickedSpells.contains(spell.index)))
                    known << spell.name + QStringLiteral(" (poz. 1)");
            }
            // Wizard picks are listed as both known and prepared. For cleric and druid the
            // prepared list stays empty, as the wizard never asks them to choose.
            if (!fullList && isPreparedClass(cls.index))
                for (const SrdSpellRef& spell : list)
                    if (spell.level == 1 && picks.pickedSpells.contains(spell.index))
                        prepared << spell.name + QStringLiteral(" (poz. 1)");
            d["spells"] = Json{{"known", sheet::strListJson(known)},
                               {"prepared", sheet::strListJson(prepared)},
                               {"slots", Json{{"1", cls.index == u"warlock" ? 1 : 2}}}};
        }
    }
    // Race skills wait until here so that the class's assignment above cannot overwrite them.
    if (picks.race) {
        QStringList granted = picks.race->startingSkills;
        appendUnique(granted, picks.raceSkills);
        if (!granted.isEmpty())
            mergeSkills(granted);
    }
    if (picks.background) {
        const SrdBackground& bg = *picks.background;
        d["background"] = bg.name.toStdString();
        if (!bg.skills.isEmpty())
            mergeSkills(bg.skills);
        if (!bg.tools.isEmpty())
            d["proficiencies"] = sheet::strListJson(sheet::strList(d, "proficiencies") + bg.tools);
        // Added to the class's equipment without removing repeats, since owning the same item
        // twice is valid.
        if (!bg.equipment.isEmpty())
            d["inventory"] = sheet::strListJson(sheet::strList(d, "inventory") + bg.equipment);
        if (!bg.featureName.isEmpty()) {
            QStringList features = sheet::strList(d, "features");
            features << (bg.featureDesc.isEmpty() ? bg.featureName
                                                  : bg.featureName + QStringLiteral(": ") + bg.featureDesc);
            d["features"] = sheet::strListJson(features);
        }
    }
    // Fixed languages come first, then the player's picks, and a pick that is already known adds
    // nothing.
    QStringList languages = knownLanguages(picks);
    appendUnique(languages, picks.languages);
    if (!languages.isEmpty())
        d["languages"] = sheet::strListJson(languages);
    if (!picks.alignment.isEmpty())
        d["alignment"] = picks.alignment.toStdString();
    return d;
}

} // namespace wizard
} // namespace belmiq
