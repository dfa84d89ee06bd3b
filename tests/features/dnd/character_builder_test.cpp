/*
 * Checks the functions behind the character wizard: turning picks into the saved sheet document,
 * deciding whether a step may be left, and offering weapons for an equipment category. Small
 * hand-written races, classes and spell lists supply the data, so each expected number can be
 * worked out from them. WizardPicks holds the state; the tests change it and pass it to the wizard
 * functions. Until positions are assigned, the ability pool 15, 14, 13, 12, 10, 8 goes to str,
 * dex, con, int, wis, cha in that order.
 */
#include "features/dnd/models/character_builder.h"
#include "features/dnd/models/rule_tables.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

SrdRace elf() {
    SrdRace race;
    race.index = "elf";
    race.name = "Elf";
    race.speed = 30;
    race.abilityBonuses = {{"dex", 2}};
    race.traits = {"Darkvision", "Trance"};
    race.languages = {"Common", "Elvish"};
    race.startingSkills = {"perception"};
    return race;
}

SrdSubrace highElf() {
    SrdSubrace subrace;
    subrace.index = "high-elf";
    subrace.name = "High Elf";
    subrace.raceIndex = "elf";
    subrace.abilityBonuses = {{"int", 1}};
    subrace.traits = {"Cantrip"};
    return subrace;
}

SrdClass wizardClass() {
    SrdClass cls;
    cls.index = "wizard";
    cls.name = "Wizard";
    cls.hitDieSides = 6;
    cls.savingThrowAbilities = {"int", "wis"};
    cls.proficiencies = {"Daggers"};
    cls.spellcaster = true;
    cls.startingEquipment = {"Spellbook"};
    cls.equipmentChoices = {
        {"(a) a quarterstaff or (b) a dagger", {"Quarterstaff", "Dagger"}},
        {"(a) a scholar's pack or (b) an explorer's pack", {"Scholar's Pack", "Explorer's Pack"}}};
    cls.skillChoiceCount = 2;
    cls.skillOptions = {"arcana", "history", "perception"};
    return cls;
}

SrdClass fighterClass() {
    SrdClass cls;
    cls.index = "fighter";
    cls.name = "Fighter";
    cls.hitDieSides = 10;
    cls.savingThrowAbilities = {"str", "con"};
    cls.proficiencies = {"All armor", "Thieves' Tools"};
    cls.equipmentChoices = {
        {"(a) a martial weapon and a shield", {"a martial weapon + Shield", "two martial weapons"}}};
    return cls;
}

SrdBackground sage() {
    SrdBackground bg;
    bg.name = "Sage";
    bg.skills = {"arcana", "history"};
    bg.tools = {"Thieves' Tools"};
    bg.languageChoiceCount = 2;
    bg.equipment = {"Ink"};
    bg.featureName = "Researcher";
    bg.featureDesc = "You know where to look.";
    return bg;
}

QList<SrdSpellRef> wizardSpells() {
    return {{"fire-bolt", "Fire Bolt", 0, {}},  {"light", "Light", 0, {}},
            {"mage-hand", "Mage Hand", 0, {}},  {"burning-hands", "Burning Hands", 1, {}},
            {"shield", "Shield", 1, {}},        {"sleep", "Sleep", 1, {}},
            {"misty-step", "Misty Step", 2, {}}};
}

} // namespace

TEST(CharacterBuilderTest, AHighElfWizardSageBecomesThisDocument) {
    WizardPicks picks;
    picks.name = "Ilse";
    picks.pickRace(elf());
    picks.toggleSubrace(highElf());
    picks.pickClass(wizardClass());
    picks.toggleBackground(sage());
    picks.alignment = "Neutral Good";
    // Perception also comes with the elf and arcana with the sage, so the result has to merge the
    // sources without repeats: perception, arcana, history.
    picks.skills = {"perception", "arcana"};
    picks.languages = {"Draconic", "Dwarvish"};
    // Intelligence takes the 15, strength the 12.
    picks.assignPosition("int", 0);
    // The pack group is picked before the weapon group, and the inventory keeps that order: the
    // scholar's pack comes ahead of the dagger.
    picks.setOption(1, 0);
    picks.setOption(0, 1);
    picks.spells = wizardSpells();
    // The picks are in another order than the list; the document follows the list, so Fire Bolt
    // comes first and the unpicked Misty Step is left out.
    picks.cantrips = {"mage-hand", "fire-bolt", "light"};
    picks.pickedSpells = {"sleep", "burning-hands", "shield"};
    // Worked through: dex 14 + 2 for the elf is 16, which makes the armor class 10 + 3 = 13.
    // Intelligence is 15 + 1 for the high elf, and constitution 13 adds 1 to the d6, giving 7 hit
    // points. The subrace's name replaces the race's, while the traits of both are kept.
    const Json expected = Json::parse(R"j({
        "level": 1,
        "abilities": {"str": 12, "dex": 16, "con": 13, "int": 16, "wis": 10, "cha": 8},
        "proficiency_bonus": 2,
        "armor_class": 13,
        "hp": {"current": 7, "max": 7, "temp": 0},
        "race": "High Elf",
        "speed": 30,
        "features": ["Darkvision", "Trance", "Cantrip", "Researcher: You know where to look."],
        "class_name": "Wizard",
        "hit_dice": "1d6",
        "currency": {"gp": 100},
        "saving_throws": ["int", "wis"],
        "skills": ["perception", "arcana", "history"],
        "proficiencies": ["Daggers", "Thieves' Tools"],
        "inventory": ["Spellbook", "Scholar's Pack", "Dagger", "Ink"],
        "spells": {"known": ["Fire Bolt (sztuczka)", "Light (sztuczka)", "Mage Hand (sztuczka)",
                             "Burning Hands (poz. 1)", "Shield (poz. 1)", "Sleep (poz. 1)"],
                   "prepared": ["Burning Hands (poz. 1)", "Shield (poz. 1)", "Sleep (poz. 1)"],
                   "slots": {"1": 2}},
        "background": "Sage",
        "languages": ["Common", "Elvish", "Draconic", "Dwarvish"],
        "alignment": "Neutral Good"})j");
    EXPECT_EQ(wizard::buildDocument(picks).dump(2), expected.dump(2));
}

TEST(CharacterBuilderTest, ClassesWithoutAStartingSpellListAndTheFullListCasters) {
    WizardPicks fighter;
    fighter.pickClass(fighterClass());
    fighter.abilityMode = WizardPicks::AbilityMode::manual;
    // The manual scores cover the parsing rules: abc is no number and falls back to 10, 45 is cut
    // to 30, -3 is raised to 1, and 0x10 is read as hexadecimal 16. Dexterity 9 has a modifier of
    // -1, hence the armor class of 9; constitution 14 gives 10 + 2 hit points.
    fighter.manual = {{"con", "14"}, {"dex", "9"},  {"str", "abc"},
                      {"wis", "45"}, {"cha", "-3"}, {"int", "0x10"}};
    // The option joins a weapon category and a shield with a plus sign. The category part is
    // replaced by the weapon picked for group 0, and the shield is kept as an item of its own.
    fighter.setOption(0, 0);
    fighter.weaponPick.insert(0, QStringLiteral("Długi miecz"));
    const Json doc = wizard::buildDocument(fighter);
    EXPECT_EQ(doc.dump(), Json::parse(R"j({"level": 1,
        "abilities": {"str": 10, "dex": 9, "con": 14, "int": 16, "wis": 30, "cha": 1},
        "proficiency_bonus": 2, "armor_class": 9, "hp": {"current": 12, "max": 12, "temp": 0},
        "class_name": "Fighter", "hit_dice": "1d10", "currency": {"gp": 125},
        "saving_throws": ["str", "con"], "proficiencies": ["All armor", "Thieves' Tools"],
        "inventory": ["Długi miecz", "Shield"]})j")
                              .dump());
    // With no spells to choose, equipment at step 6 is the last step.
    EXPECT_EQ(wizard::lastStep(fighter), 6);

    // A cleric knows its whole first-level list and prepares nothing at creation; a list
    // that never loaded still gives the spells object.
    WizardPicks cleric;
    SrdClass cls;
    cls.index = "cleric";
    cls.name = "Cleric";
    cleric.pickClass(cls);
    cleric.spells = wizardSpells();
    cleric.cantrips = {"light"};
    EXPECT_EQ(
        wizard::buildDocument(cleric)["spells"].dump(),
        R"j({"known":["Light (sztuczka)","Burning Hands (poz. 1)","Shield (poz. 1)","Sleep (poz. 1)"],)j"
        R"j("prepared":[],"slots":{"1":2}})j");
    cleric.spells.reset();
    EXPECT_EQ(wizard::buildDocument(cleric)["spells"].dump(),
              R"j({"known":[],"prepared":[],"slots":{"1":2}})j");
    SrdClass warlock;
    warlock.index = "warlock";
    warlock.name = "Warlock";
    WizardPicks pact;
    pact.pickClass(warlock);
    // With neither a list nor a picked cantrip there is no spells object at all; one cantrip is
    // enough to bring it, with the warlock's single first-level slot.
    EXPECT_FALSE(wizard::buildDocument(pact).contains("spells"));
    pact.cantrips = {"eldritch-blast"};
    EXPECT_EQ(wizard::buildDocument(pact)["spells"]["slots"].dump(), R"j({"1":1})j");
    SrdClass monk;
    monk.index = "monk";
    WizardPicks quiet;
    quiet.pickClass(monk);
    EXPECT_EQ(wizard::buildDocument(quiet)["currency"].dump(), R"j({"gp":13})j");
}

TEST(CharacterBuilderTest, StepsBlockUntilTheirPicksAreMade) {
    WizardPicks picks;
    // A name made of spaces counts as empty. Steps 3 and 5, background and abilities, do not block
    // even with nothing picked.
    EXPECT_EQ(wizard::stepBlocker(picks, 0, "   ").value_or(""), "Enter a character name");
    EXPECT_FALSE(wizard::stepBlocker(picks, 0, "Ilse"));
    EXPECT_EQ(wizard::stepBlocker(picks, 1, "").value_or(""), "Choose a race");
    EXPECT_EQ(wizard::stepBlocker(picks, 2, "").value_or(""), "Choose a class");
    EXPECT_FALSE(wizard::stepBlocker(picks, 3, ""));
    EXPECT_FALSE(wizard::stepBlocker(picks, 5, ""));

    SrdRace human;
    human.name = "Half-Elf";
    human.skillChoiceCount = 2;
    human.languageChoiceCount = 1;
    picks.pickRace(human);
    picks.pickClass(wizardClass());
    // The skill step reports one gap at a time: the class's skills first, then the race's, then
    // languages. Each message shows picked over needed, so one of two reads 1/2.
    picks.skills = {"arcana"};
    EXPECT_EQ(wizard::stepBlocker(picks, 4, "").value_or(""), "Choose 2 skills (1/2)");
    picks.skills << "history";
    EXPECT_EQ(wizard::stepBlocker(picks, 4, "").value_or(""), "Half-Elf: choose 2 skills (0/2)");
    picks.raceSkills = {"stealth", "insight"};
    EXPECT_EQ(wizard::stepBlocker(picks, 4, "").value_or(""), "Choose 1 languages (0/1)");
    picks.languages = {"Orc"};
    EXPECT_FALSE(wizard::stepBlocker(picks, 4, ""));

    EXPECT_EQ(wizard::stepBlocker(picks, 6, "").value_or(""), "Choose equipment in every group");
    picks.setOption(0, 0);
    picks.setOption(1, 1);
    EXPECT_FALSE(wizard::stepBlocker(picks, 6, ""));
    WizardPicks armed;
    armed.pickClass(fighterClass());
    armed.setOption(0, 1);
    EXPECT_EQ(wizard::stepBlocker(armed, 6, "").value_or(""), "Pick a weapon");
    armed.weaponPick.insert(0, QStringLiteral("Rapier"));
    EXPECT_FALSE(wizard::stepBlocker(armed, 6, ""));
    EXPECT_EQ(wizard::chosenEquipment(armed), QStringList{"Rapier"});

    // Spells block only once the list is there; a wizard prepares int + 1 spells.
    EXPECT_FALSE(wizard::stepBlocker(picks, 7, ""));
    picks.spells = wizardSpells();
    EXPECT_EQ(wizard::stepBlocker(picks, 7, "").value_or(""), "Choose cantrips (0/3)");
    picks.cantrips = {"light", "fire-bolt", "mage-hand"};
    // Int moves to the 15, a modifier of 2, so the limit is 2 + 1 = 3.
    picks.assignPosition("int", 0);
    EXPECT_EQ(wizard::spellPickLimit(picks), 3);
    EXPECT_EQ(wizard::stepBlocker(picks, 7, "").value_or(""), "Prepare spells (0/3)");
}

TEST(CharacterBuilderTest, WeaponCategoriesOfferTheirWeapons) {
    const auto names = [](const QString& category) {
        QStringList found;
        for (const Weapon5e& weapon : wizard::weaponsFor(category))
            found << weapon.displayName;
        return found;
    };
    EXPECT_EQ(names("a martial weapon").size(), 10);
    EXPECT_EQ(names("any simple melee weapon"),
              (QStringList{"Sztylet", "Toporek", "Buzdygan", "Kostur", QStringLiteral("Włócznia"), "Oszczep",
                           "Maczuga"}));
    EXPECT_EQ(names("a simple ranged weapon"),
              (QStringList{"Lekka kusza", QStringLiteral("Krótki łuk"), "Proca"}));
    // A category is recognised whatever its case and returned as written. Parts are split at the
    // plus sign, not at the word "and", and the first part that is a category wins.
    EXPECT_EQ(wizard::weaponCategoryPart("Two Martial Weapons").value_or(""), "Two Martial Weapons");
    EXPECT_FALSE(wizard::weaponCategoryPart("a martial weapon and a shield"));
    EXPECT_EQ(wizard::weaponCategoryPart("Shield + any simple weapon + a martial weapon").value_or(""),
              "any simple weapon");

    // The ability pool swaps positions, and a roll keeps the three best of four dice.
    WizardPicks picks;
    picks.assignPosition("wis", 0);
    EXPECT_EQ(wizard::baseScore(picks, "wis"), 15);
    EXPECT_EQ(wizard::baseScore(picks, "str"), 10);
    // Six groups of four dice: 1,1,1,1 gives 3; 6,6,6,1 gives 18; 2,3,4,5 gives 12; 6,5,4,3 gives
    // 15; 2,2,2,2 gives 6; 3,3,3,3 gives 9. The pool is then sorted from high to low.
    QList<qint64> dice{1, 1, 1, 1, 6, 6, 6, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 2, 2, 2, 3, 3, 3, 3};
    int next = 0;
    picks.setMode(WizardPicks::AbilityMode::roll, [&](qint64) { return dice[next++]; });
    EXPECT_EQ(picks.pool, (QList<qint64>{18, 15, 12, 9, 6, 3}));
    picks.setMode(WizardPicks::AbilityMode::array, {});
    // Returning to the rolled mode brings back the earlier scores instead of rolling anew; the
    // empty roller shows that no dice are needed.
    picks.setMode(WizardPicks::AbilityMode::roll, {});
    EXPECT_EQ(picks.pool, (QList<qint64>{18, 15, 12, 9, 6, 3}));
}
