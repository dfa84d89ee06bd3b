/*
 * Answers lookups of tabletop reference data from JSON texts built into the program. Two tables
 * pair a path with a document, one for each source and in that source's own shape. The first
 * lookup parses both tables into hashes, and later ones only pick the hash by kind and find the
 * path in it. List documents lead to further paths: "monsters" names the index "goblin", and
 * "monsters/goblin" holds the details. Not every listed index has a row of its own: the wizard's
 * spell list names "fire-bolt", but there is no "spells/fire-bolt", so that lookup finds nothing.
 */
#include "tools/devserver/tabletop_routes.h"

#include <QHash>

namespace belmiq::devserver {

namespace {

// A few reference records in the shapes the public sources serve, enough to pick a monster,
// race or class while running the app against the devserver.
const char* const kSrd[][2] = {
    {"monsters", R"({"count": 2, "results": [
        {"index": "goblin", "name": "Goblin", "url": "/api/2014/monsters/goblin"},
        {"index": "owlbear", "name": "Owlbear", "url": "/api/2014/monsters/owlbear"}]})"},
    {"monsters/goblin", R"({"index": "goblin", "name": "Goblin", "size": "Small", "type": "humanoid",
        "armor_class": [{"type": "armor", "value": 15}], "hit_points": 7, "hit_dice": "2d6",
        "speed": {"walk": "30 ft."}, "strength": 8, "dexterity": 14, "constitution": 10,
        "intelligence": 10, "wisdom": 8, "charisma": 8, "challenge_rating": 0.25, "proficiency_bonus": 2,
        "xp": 50, "languages": "Common, Goblin",
        "special_abilities": [{"name": "Nimble Escape", "desc": "Disengage or Hide as a bonus action."}],
        "actions": [{"name": "Scimitar", "desc": "Melee Weapon Attack: +4 to hit.", "attack_bonus": 4,
                     "damage": [{"damage_dice": "1d6+2"}]}]})"},
    {"monsters/owlbear", R"({"index": "owlbear", "name": "Owlbear", "size": "Large", "type": "monstrosity",
        "armor_class": [{"type": "natural", "value": 13}], "hit_points": 59, "hit_dice": "7d10",
        "speed": {"walk": "40 ft."}, "strength": 20, "dexterity": 12, "constitution": 17,
        "intelligence": 3, "wisdom": 12, "charisma": 7, "challenge_rating": 3, "xp": 700,
        "actions": [{"name": "Beak", "desc": "Melee Weapon Attack: +7 to hit.", "attack_bonus": 7,
                     "damage": [{"damage_dice": "1d10+5"}]},
                    {"name": "Claws", "desc": "Melee Weapon Attack: +7 to hit.", "attack_bonus": 7,
                     "damage": [{"damage_dice": "2d8+5"}]}]})"},
    {"races",
     R"({"count": 2, "results": [{"index": "dwarf", "name": "Dwarf"}, {"index": "elf", "name": "Elf"}]})"},
    {"races/dwarf", R"({"index": "dwarf", "name": "Dwarf", "speed": 25, "size": "Medium",
        "ability_bonuses": [{"ability_score": {"index": "con"}, "bonus": 2}],
        "traits": [{"index": "darkvision", "name": "Darkvision"}], "languages": [{"name": "Common"}, {"name": "Dwarvish"}]})"},
    {"races/elf", R"({"index": "elf", "name": "Elf", "speed": 30, "size": "Medium",
        "ability_bonuses": [{"ability_score": {"index": "dex"}, "bonus": 2}],
        "traits": [{"index": "darkvision", "name": "Darkvision"}, {"index": "trance", "name": "Trance"}],
        "languages": [{"name": "Common"}, {"name": "Elvish"}],
        "starting_proficiencies": [{"index": "skill-perception", "name": "Skill: Perception"}]})"},
    {"subraces", R"({"count": 1, "results": [{"index": "high-elf", "name": "High Elf"}]})"},
    {"subraces/high-elf", R"({"index": "high-elf", "name": "High Elf", "race": {"index": "elf"},
        "ability_bonuses": [{"ability_score": {"index": "int"}, "bonus": 1}], "racial_traits": []})"},
    {"classes",
     R"({"count": 2, "results": [{"index": "fighter", "name": "Fighter"}, {"index": "wizard", "name": "Wizard"}]})"},
    {"classes/fighter", R"({"index": "fighter", "name": "Fighter", "hit_die": 10,
        "saving_throws": [{"index": "str"}, {"index": "con"}], "proficiencies": [{"name": "All armor"}],
        "proficiency_choices": [{"desc": "Choose two skills", "choose": 2, "from": {"options": [
            {"item": {"index": "skill-athletics"}}, {"item": {"index": "skill-perception"}}]}}]})"},
    {"classes/wizard", R"({"index": "wizard", "name": "Wizard", "hit_die": 6, "spellcasting": {"level": 1},
        "saving_throws": [{"index": "int"}, {"index": "wis"}], "proficiencies": [{"name": "Daggers"}],
        "proficiency_choices": [{"desc": "Choose two skills", "choose": 2, "from": {"options": [
            {"item": {"index": "skill-arcana"}}, {"item": {"index": "skill-history"}}]}}]})"},
    {"classes/fighter/levels/1",
     R"({"level": 1, "features": [{"index": "second-wind", "name": "Second Wind"}]})"},
    {"features/second-wind", R"({"index": "second-wind", "name": "Second Wind",
        "desc": ["Regain hit points equal to 1d10 + your fighter level."]})"},
    {"classes/fighter/levels/4",
     R"({"level": 4, "features": [{"index": "fighter-ability-score-improvement-1", "name": "Ability Score Improvement"}]})"},
    {"features/fighter-ability-score-improvement-1", R"({"index": "fighter-ability-score-improvement-1",
        "name": "Ability Score Improvement", "desc": ["Increase one ability score by 2, or two by 1."]})"},
    {"classes/fighter/subclasses", R"({"count": 1, "results": [{"index": "champion", "name": "Champion"}]})"},
    {"subclasses/champion/levels/3/features",
     R"({"count": 1, "results": [{"index": "improved-critical", "name": "Improved Critical"}]})"},
    {"features/improved-critical", R"({"index": "improved-critical", "name": "Improved Critical",
        "desc": ["Your weapon attacks score a critical hit on a roll of 19 or 20."]})"},
    {"classes/wizard/spells", R"({"count": 4, "results": [
        {"index": "fire-bolt", "name": "Fire Bolt", "level": 0}, {"index": "light", "name": "Light", "level": 0},
        {"index": "mage-hand", "name": "Mage Hand", "level": 0}, {"index": "sleep", "name": "Sleep", "level": 1}]})"},
    {"spells/sleep", R"({"index": "sleep", "name": "Sleep", "level": 1, "school": {"name": "Enchantment"},
        "casting_time": "1 action", "range": "90 feet", "components": ["V", "S", "M"], "duration": "1 minute",
        "desc": ["This spell sends creatures into a magical slumber."],
        "higher_level": ["Roll an additional 2d8 for each slot level above 1st."]})"},
    {"spells/ice-knife", R"({"index": "ice-knife", "name": "Ice Knife", "level": 1, "attack_type": "ranged",
        "dc": {"dc_type": {"index": "dex"}}, "damage": {"damage_at_slot_level": {"1": "1d10", "3": "3d10"}}})"},
    {"spells/ray-of-frost",
     R"({"index": "ray-of-frost", "name": "Ray of Frost", "level": 0, "attack_type": "ranged",
        "damage": {"damage_at_character_level": {"1": "1d8", "5": "2d8", "11": "3d8", "17": "4d8"}}})"},
    {"equipment", R"({"count": 2, "results": [{"index": "longsword", "name": "Longsword"},
        {"index": "chain-mail", "name": "Chain Mail"}]})"},
    {"magic-items", R"({"count": 1, "results": [{"index": "bag-of-holding", "name": "Bag of Holding"}]})"},
    {"equipment/longsword", R"({"index": "longsword", "name": "Longsword",
        "equipment_category": {"name": "Weapon"}, "weapon_category": "Martial", "cost": {"quantity": 15, "unit": "gp"},
        "weight": 3, "damage": {"damage_dice": "1d8", "damage_type": {"name": "Slashing"}}})"},
    {"equipment/chain-mail",
     R"({"index": "chain-mail", "name": "Chain Mail", "equipment_category": {"name": "Armor"},
        "cost": {"quantity": 75, "unit": "gp"}, "weight": 55, "armor_class": {"base": 16, "dex_bonus": false}})"},
    {"magic-items/bag-of-holding", R"({"index": "bag-of-holding", "name": "Bag of Holding",
        "equipment_category": {"name": "Wondrous Items"}, "rarity": {"name": "Uncommon"},
        "desc": ["This bag has an interior space considerably larger than its outside dimensions."]})"},
    {"traits/darkvision",
     R"({"index": "darkvision", "name": "Darkvision", "desc": ["You can see in dim light."]})"},
};

// Here an index maps a source to a file name, and the folder has to be put in front again:
// "spells/index.json" gives "spells-phb.json" for "PHB", found under "spells/spells-phb.json". One
// such file holds whole records in a list, where the table above has a row per record. The values
// differ in shape too: the wolf's rating is the text "1/4" and its armor class a plain number in a
// list, while the goblin has 0.25 and an object. Tags such as "{@hit 4}" are kept as written, so
// whoever reads the entries has to deal with them.
const char* const kFiveTools[][2] = {
    {"spells/index.json", R"({"PHB": "spells-phb.json"})"},
    {"spells/spells-phb.json", R"({"spell": [
        {"name": "Magic Missile", "source": "PHB", "level": 1, "classes": {"fromClassList": [{"name": "Wizard"}]},
         "entries": ["Three glowing darts of magical force."]},
        {"name": "Cure Wounds", "source": "PHB", "level": 1, "classes": {"fromClassList": [{"name": "Cleric"}]}},
        {"name": "Prestidigitation", "source": "PHB", "level": 0}]})"},
    {"bestiary/index.json", R"({"MM": "bestiary-mm.json"})"},
    {"bestiary/bestiary-mm.json", R"({"monster": [
        {"name": "Wolf", "source": "MM", "size": ["M"], "type": "beast", "cr": "1/4", "ac": [13],
         "hp": {"average": 11, "formula": "2d8 + 2"}, "speed": {"walk": 40}, "str": 12, "dex": 15, "con": 12,
         "int": 3, "wis": 12, "cha": 6,
         "trait": [{"name": "Keen Hearing and Smell", "entries": ["Advantage on {@skill Perception} checks."]}],
         "action": [{"name": "Bite", "entries": ["{@atk mw} {@hit 4} to hit. {@h}7 ({@damage 2d4 + 2}) piercing."]}]}]})"},
};

// Gives the parsed table for a kind. The hashes are static, so the reference stays good after the
// call, and nothing changes them once they are built. That is what lets the lookup below hand out
// pointers into them.
const QHash<QString, Json>& documents(const QString& kind) {
    // Generic because the two arrays have different numbers of rows and so different types. Taking
    // the array by reference keeps its length, which the range loop needs; as a plain pointer it
    // would be lost.
    static const auto build = [](const auto& rows) {
        QHash<QString, Json> made;
        // A row with broken JSON makes the parse throw at the first lookup, not at build time, so
        // a new row needs a run to prove it. Two rows with the same path leave only the later one,
        // because inserting replaces the value.
        for (const auto& row : rows)
            made.insert(QString::fromLatin1(row[0]), Json::parse(row[1]));
        return made;
    };
    // Both tables are built on the first call, whichever kind it asks for, so a broken row in one
    // also stops lookups in the other. Initialization of local statics runs once even when several
    // threads arrive together.
    static const QHash<QString, Json> srd = build(kSrd);
    static const QHash<QString, Json> fiveTools = build(kFiveTools);
    // Only the exact text "srd" picks the first table. Any other kind, a misspelt one included,
    // falls to the second, where its paths will most likely be unknown.
    return kind == u"srd" ? srd : fiveTools;
}

} // namespace

// The path has to match a row exactly, without a leading or trailing slash: "races/elf" is found,
// "/races/elf" is not. The document belongs to the static table, so callers neither free it nor
// lose it, and they have to check for null before using it.
const Json* tabletopReference(const QString& kind, const QString& path) {
    const QHash<QString, Json>& known = documents(kind);
    // A find and not an indexing, which on a const hash would give a default value for an unknown
    // path, and no way to tell it from a stored document.
    const auto found = known.constFind(path);
    return found == known.constEnd() ? nullptr : &*found;
}

} // namespace belmiq::devserver
