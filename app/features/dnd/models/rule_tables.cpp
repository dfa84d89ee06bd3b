/*
 * Holds the rule tables as function-local statics, each built on first call and returned by const
 * reference, and turns their ids into display text. The name helpers append an id to a fixed
 * prefix and look the result up as a translation key, so an id listed here and its translation
 * entry must change together. Ability, condition and weapon names are first checked against a list
 * and fall back to a plain text when the id is not in it. The index lookups at the end work the
 * other way, from a typed English or Polish name to an English index. The roll visibility is the
 * only state that changes at run time.
 */
#include "features/dnd/models/rule_tables.h"

#include "core/l10n/translations.h"

#include <utility>

namespace belmiq {

// The id check for abilityLong() and abilityShort(), so an id added here also needs a translation
// entry for both.
const QStringList& abilityIds5e() {
    static const QStringList ids{"str", "dex", "con", "int", "wis", "cha"};
    return ids;
}

// Pairs a skill with the ability that governs it; that second value has to be one of the
// abilityIds5e() ids. Stealth, for example, is rolled with "dex".
const QList<Skill5e>& skills5e() {
    static const QList<Skill5e> table{
        {"acrobatics", "dex"},    {"animal_handling", "wis"}, {"arcana", "int"},   {"athletics", "str"},
        {"deception", "cha"},     {"history", "int"},         {"insight", "wis"},  {"intimidation", "cha"},
        {"investigation", "int"}, {"medicine", "wis"},        {"nature", "int"},   {"perception", "wis"},
        {"performance", "cha"},   {"persuasion", "cha"},      {"religion", "int"}, {"sleight_of_hand", "dex"},
        {"stealth", "dex"},       {"survival", "wis"},
    };
    return table;
}

// Keys must be lower case, because weaponAttacks() lower-cases the item name before it searches
// for them. The first key has to be the English name, since weaponName() derives the translation
// id from it. The display name doubles as the value looked up in the sheet's "equipped" list, so
// rewording one would stop already equipped weapons from being recognised. Callers may keep
// pointers to the rows, as the table lives until the program ends.
const QList<Weapon5e>& weapons5e() {
    static const QList<Weapon5e> table{
        {QStringLiteral("Sztylet"), {"dagger", QStringLiteral("sztylet")}, "1d4", true, false},
        {QStringLiteral("Krótki miecz"), {"shortsword", QStringLiteral("krótki miecz")}, "1d6", true, false},
        {QStringLiteral("Długi miecz"), {"longsword", QStringLiteral("długi miecz")}, "1d8", false, false},
        {QStringLiteral("Wielki miecz"), {"greatsword", QStringLiteral("wielki miecz")}, "2d6", false, false},
        {QStringLiteral("Rapier"), {"rapier"}, "1d8", true, false},
        {QStringLiteral("Sejmitar"), {"scimitar", QStringLiteral("sejmitar")}, "1d6", true, false},
        {QStringLiteral("Topór bojowy"), {"battleaxe", QStringLiteral("topór bojowy")}, "1d8", false, false},
        {QStringLiteral("Wielki topór"), {"greataxe", QStringLiteral("wielki topór")}, "1d12", false, false},
        {QStringLiteral("Toporek"), {"handaxe", QStringLiteral("toporek")}, "1d6", false, false},
        {QStringLiteral("Buzdygan"), {"mace", QStringLiteral("buzdygan")}, "1d6", false, false},
        {QStringLiteral("Młot bojowy"), {"warhammer", QStringLiteral("młot bojowy")}, "1d8", false, false},
        {QStringLiteral("Kostur"), {"quarterstaff", QStringLiteral("kostur")}, "1d6", false, false},
        // The stem matches the inflected forms of the Polish word too.
        {QStringLiteral("Włócznia"), {"spear", QStringLiteral("włóczni")}, "1d6", false, false},
        {QStringLiteral("Oszczep"), {"javelin", QStringLiteral("oszczep")}, "1d6", false, false},
        {QStringLiteral("Maczuga"), {"club", QStringLiteral("maczuga")}, "1d4", false, false},
        {QStringLiteral("Lekka kusza"),
         {"light crossbow", "crossbow, light", QStringLiteral("lekka kusza"), QStringLiteral("lekkie kusze")},
         "1d8",
         false,
         true},
        {QStringLiteral("Kusza ręczna"),
         {"hand crossbow", QStringLiteral("kusza ręczna")},
         "1d6",
         false,
         true},
        {QStringLiteral("Krótki łuk"), {"shortbow", QStringLiteral("krótki łuk")}, "1d6", false, true},
        {QStringLiteral("Długi łuk"), {"longbow", QStringLiteral("długi łuk")}, "1d8", false, true},
        {QStringLiteral("Proca"), {"sling", QStringLiteral("proca")}, "1d4", false, true},
    };
    return table;
}

// The last two values are the dexterity cap and the shield flag. Without a cap the whole modifier
// counts, 2 limits it, and 0 excludes it, so std::nullopt and 0 are opposites here and must not be
// swapped.
const QList<Armor5e>& armors5e() {
    static const QList<Armor5e> table{
        {QStringLiteral("Przeszywanica"), {"padded"}, 11, std::nullopt, false},
        {QStringLiteral("Skórznia"), {"leather armor", QStringLiteral("skórznia")}, 11, std::nullopt, false},
        {QStringLiteral("Ćwiekowana skórznia"), {"studded leather"}, 12, std::nullopt, false},
        {QStringLiteral("Łuski (hide)"), {"hide armor"}, 12, 2, false},
        {QStringLiteral("Kolcza koszula"), {"chain shirt"}, 13, 2, false},
        {QStringLiteral("Zbroja łuskowa"), {"scale mail"}, 14, 2, false},
        {QStringLiteral("Napierśnik"), {"breastplate"}, 14, 2, false},
        {QStringLiteral("Półpłytówka"), {"half plate"}, 15, 2, false},
        {QStringLiteral("Kolczuga pierścieniowa"), {"ring mail"}, 14, 0, false},
        {QStringLiteral("Kolczuga"), {"chain mail", QStringLiteral("kolczuga")}, 16, 0, false},
        {QStringLiteral("Zbroja listwowa"), {"splint"}, 17, 0, false},
        {QStringLiteral("Zbroja płytowa"), {"plate armor", "plate"}, 18, 0, false},
        {QStringLiteral("Tarcza"), {"shield", QStringLiteral("tarcza")}, 2, std::nullopt, true},
    };
    return table;
}

// The shield goes first because its cap is also none and it would otherwise read as body armour.
// Results by row: the shield gives "+2 KP", base 11 without a cap "KP 11 + ZRĘ", base 16 with cap
// 0 "KP 16 bez ZRĘ", and base 14 with cap 2 "KP 14 + ZRĘ (maks. +2)".
QString Armor5e::describe() const {
    if (shield)
        return QStringLiteral("+%1 KP").arg(base);
    const QString armourClass = QStringLiteral("KP %1 ").arg(base);
    if (!dexCap)
        return armourClass + QStringLiteral("+ ZRĘ");
    if (*dexCap == 0)
        return armourClass + QStringLiteral("bez ZRĘ");
    return armourClass + QStringLiteral("+ ZRĘ (maks. +%1)").arg(*dexCap);
}

const QStringList& conditionIds5e() {
    static const QStringList ids{"blinded",  "charmed",       "deafened",   "exhaustion", "frightened",
                                 "grappled", "incapacitated", "invisible",  "paralyzed",  "petrified",
                                 "poisoned", "prone",         "restrained", "stunned",    "unconscious"};
    return ids;
}

// The ids differ from the enumerator names: everyone is "public" and roller is "private". They
// also end up in translation keys through rollVisibilityName().
QString rollVisibilityId(RollVisibility visibility) {
    switch (visibility) {
    case RollVisibility::everyone:
        return QStringLiteral("public");
    case RollVisibility::gm:
        return QStringLiteral("gm");
    case RollVisibility::roller:
        return QStringLiteral("private");
    }
    // Reached only by a value outside the three enumerators, which then counts as public.
    return QStringLiteral("public");
}

QString rollVisibilityText(RollVisibility visibility) {
    return QStringLiteral("RollVisibility.") + rollVisibilityId(visibility);
}

// Created on the first call and shared by the whole process; the static accessors go through it.
RollSettings& RollSettings::instance() {
    static RollSettings settings;
    return settings;
}

void RollSettings::setVisibility(RollVisibility visibility) {
    RollSettings& settings = instance();
    // Choosing the current value again emits nothing, so a listener that sets the same value in
    // response cannot start a loop.
    if (settings._visibility == visibility)
        return;
    // Stored before the signal, so a directly connected slot that calls visibility() already reads
    // the new value.
    settings._visibility = visibility;
    emit settings.visibilityChanged();
}

// An id that is not an ability comes back unchanged instead of being turned into a translation key
// that does not exist.
QString abilityLong(const QString& id) {
    return abilityIds5e().contains(id) ? l10n::tr(QStringLiteral("dnd5e_along_") + id) : id;
}

// Unknown ids are upper-cased, so "luck" would show as "LUCK".
QString abilityShort(const QString& id) {
    return abilityIds5e().contains(id) ? l10n::tr(QStringLiteral("dnd5e_abshort_") + id) : id.toUpper();
}

// Has no fallback, unlike the ability names: the id is expected to come from skills5e().
QString skillName(const Skill5e& skill) {
    return l10n::tr(QStringLiteral("dnd5e_skill_") + skill.id);
}

// Builds the id from the first key with spaces turned into underscores, so "light crossbow"
// becomes "light_crossbow". A weapon without keys, or with an id not listed here, shows its table
// name; a new row therefore needs an entry in this list before it is translated.
QString weaponName(const Weapon5e& weapon) {
    static const QStringList ids{"dagger",         "shortsword",    "longsword", "greatsword", "rapier",
                                 "scimitar",       "battleaxe",     "greataxe",  "handaxe",    "mace",
                                 "warhammer",      "quarterstaff",  "spear",     "javelin",    "club",
                                 "light_crossbow", "hand_crossbow", "shortbow",  "longbow",    "sling"};
    if (weapon.keys.isEmpty())
        return weapon.displayName;
    // A copy, so the replacement leaves the shared table untouched.
    QString id = weapon.keys.first();
    id.replace(u' ', u'_');
    return ids.contains(id) ? l10n::tr(QStringLiteral("dnd5e_weapon_") + id) : weapon.displayName;
}

QString conditionName(const QString& id) {
    return conditionIds5e().contains(id) ? l10n::tr(QStringLiteral("dnd5e_cond_") + id) : id;
}

QString rollVisibilityName(RollVisibility visibility) {
    return l10n::tr(QStringLiteral("dnd5e_rollvis_") + rollVisibilityId(visibility));
}

namespace {

using NamePair = std::pair<const char*, const char*>; // English, Polish (UTF-8)

// Compares case-sensitively and without trimming, so "wojownik" or "Wojownik " finds nothing.
// Either column leads to the lower-cased English name: "Wojownik" gives "fighter".
std::optional<QString> englishOf(const QList<NamePair>& rows, const QString& name) {
    for (const NamePair& row : rows)
        if (name == QString::fromUtf8(row.first) || name == QString::fromUtf8(row.second))
            return QString::fromUtf8(row.first).toLower();
    return std::nullopt;
}

} // namespace

// The class names are single words, so the lower-cased English name serves as the index without
// further changes.
std::optional<QString> srdClassIndex(const QString& name) {
    static const QList<NamePair> rows{
        {"Barbarian", "Barbarzyńca"}, {"Bard", "Bard"},         {"Cleric", "Kleryk"},
        {"Druid", "Druid"},           {"Fighter", "Wojownik"},  {"Monk", "Mnich"},
        {"Paladin", "Paladyn"},       {"Ranger", "Łowca"},      {"Rogue", "Łotrzyk"},
        {"Sorcerer", "Zaklinacz"},    {"Warlock", "Czarownik"}, {"Wizard", "Czarodziej"},
    };
    return englishOf(rows, name);
}

std::optional<QString> srdTraitIndex(const QString& name) {
    static const QList<NamePair> rows{
        {"Darkvision", "Widzenie w ciemności"},
        {"Dwarven Resilience", "Krasnoludzka odporność"},
        {"Dwarven Combat Training", "Krasnoludzkie szkolenie bojowe"},
        {"Stonecunning", "Znajomość kamienia"},
        {"Tool Proficiency", "Biegłość w narzędziach"},
        {"Keen Senses", "Wyostrzone zmysły"},
        {"Fey Ancestry", "Dziedzictwo wróżek"},
        {"Trance", "Trans"},
        {"Draconic Ancestry", "Smocze dziedzictwo"},
        {"Breath Weapon", "Broń oddechowa"},
        {"Damage Resistance", "Odporność na obrażenia"},
        {"Gnome Cunning", "Gnomia przebiegłość"},
        {"Skill Versatility", "Wszechstronność umiejętności"},
        {"Menacing", "Groźny"},
        {"Relentless Endurance", "Nieustępliwa wytrwałość"},
        {"Savage Attacks", "Dzikie ataki"},
        {"Lucky", "Szczęściarz"},
        {"Brave", "Odważny"},
        {"Halfling Nimbleness", "Niziołcza zwinność"},
        {"Hellish Resistance", "Piekielna odporność"},
        {"Infernal Legacy", "Piekielne dziedzictwo"},
        {"Extra Language", "Dodatkowy język"},
    };
    // Spaces become hyphens only after a match: "Trans" gives "trance", and "Broń oddechowa" gives
    // "breath weapon" and then "breath-weapon".
    std::optional<QString> index = englishOf(rows, name);
    if (index)
        index->replace(u' ', u'-');
    return index;
}

} // namespace belmiq
