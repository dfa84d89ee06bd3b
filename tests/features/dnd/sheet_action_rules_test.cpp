/*
 * Checks the functions that turn a character sheet's JSON into things to use in play: features,
 * limited uses, actions, attack lines, weapon rows, spell damage and the chat text of a roll. Each
 * test makes its own documents and calls the functions directly, with no fixture, so the tests
 * share no state. Functions that change a sheet write into the document passed in, so within a
 * test the later expectations rest on the earlier calls.
 */
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_action_rules.h"
#include "features/dnd/models/sheet_rules.h"

#include <gtest/gtest.h>

using namespace belmiq;
namespace sr = belmiq::sheet;

TEST(SheetActionRulesTest, FeatureLinesSplitScaleTheirDiceAndReadAsActive) {
    // Only the first colon splits, and both halves are trimmed, so the colon after Advantage stays
    // in the description.
    const sr::FeatureLine rage = sr::splitFeature("  Rage : Advantage: on Strength checks.");
    EXPECT_EQ(rage.name, "Rage");
    EXPECT_EQ(rage.desc, "Advantage: on Strength checks.");
    // A leading colon is no separator: the whole line is the name.
    EXPECT_EQ(sr::splitFeature(":Odd").name, ":Odd");
    EXPECT_EQ(sr::splitFeature(":Odd").desc, "");

    struct Case {
        const char* name;
        const char* desc;
        qint64 level;
        std::optional<QString> dice;
    };
    // For features with a level table the level decides: Sneak Attack at 5 gives (5 + 1) / 2 = 3
    // dice, whatever the text says. Second Wind takes its dice from the text, with the spaces
    // removed.
    const Case cases[] = {
        {"Sneak Attack", "Deal an extra 1d6 damage.", 5, "3d6"}, // the level wins over the text
        {"Sneak Attack", "", 1, "1d6"},
        {"Martial Arts", "", 4, "1d4"},
        {"Martial Arts", "", 5, "1d6"},
        {"Martial Arts", "", 11, "1d8"},
        {"Martial Arts", "", 17, "1d10"},
        {"Breath Weapon", "", 5, "2d6"},
        {"Breath Weapon", "", 16, "5d6"},
        {"Second Wind", "Regain 1d10 + 1 hit points as a bonus action.", 1, "1d10+1"},
        {"Hammer", "Deals 2D6 damage.", 1, std::nullopt}, // the use matches the letter case as written
        {"Darkvision", "You can see in dim light.", 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sr::featureUseDice(c.name, c.desc, c.level), c.dice) << c.name << " at " << c.level;

    // Dice are found here without regard to letter case, unlike in featureUseDice above, so a
    // feature can be active and still have no dice to roll.
    EXPECT_TRUE(sr::featureIsActive("Deals 2D6 damage."));
    EXPECT_TRUE(sr::featureIsActive("As a Bonus Action you can dash."));
    EXPECT_TRUE(sr::featureIsActive("You can expend one use."));
    EXPECT_FALSE(sr::featureIsActive("You can see in dim light."));
    EXPECT_EQ(sr::featureSrdIndex("Relentless Endurance!"), "relentless-endurance");
}

TEST(SheetActionRulesTest, UsesOfResourcesAndActionsStayWithinTheirMaximum) {
    Json d = Json::parse(R"({"resources": [{"name": "Ki", "max": 3, "used": 1}, {"name": "Rage", "max": 2}],
        "actions": [{"name": "Breath", "max_uses": 1, "uses": 0}, "stray", {"name": "Claw"}]})");
    EXPECT_EQ(sr::resourceIndex(d, "Rage"), 1);
    EXPECT_EQ(sr::resourceIndex(d, "rage"), -1);
    // 9 is cut to the maximum of 3 and still counts as success; false means that the index has no
    // resource.
    EXPECT_TRUE(sr::setResourceUsed(d, 0, 9));
    EXPECT_EQ(d["resources"][0]["used"], 3);
    EXPECT_FALSE(sr::setResourceUsed(d, 5, 1));

    EXPECT_TRUE(sr::bumpActionUse(d, 0, 1));
    EXPECT_TRUE(sr::bumpActionUse(d, 0, 1));
    EXPECT_EQ(d["actions"][0]["uses"], 1);
    // Writing the list back drops what is not an action, so the second record is index 1.
    EXPECT_EQ(d["actions"].size(), 2u);
    // Claw has neither uses nor max_uses: the missing count reads as 0, the decrease stops there,
    // and the 0 is written out.
    EXPECT_TRUE(sr::bumpActionUse(d, 1, -1));
    EXPECT_EQ(d["actions"][1]["uses"], 0);
    EXPECT_FALSE(sr::bumpActionUse(d, 2, 1));
    EXPECT_FALSE(sr::removeAction(d, 2));
    EXPECT_TRUE(sr::removeAction(d, 0));
    EXPECT_EQ(d["actions"], Json::parse(R"([{"name": "Claw", "uses": 0}])"));
}

TEST(SheetActionRulesTest, TheActionEditorBuildsOnlyTheKeysItOwns) {
    const Json source = Json::parse(
        R"({"name": "Breath", "kind": "bonusowa", "max_uses": 3, "uses": 2, "recovery": "", "homebrew": 1})");
    sr::ActionFields fields = sr::actionFields(source);
    EXPECT_EQ(fields.kind, "bonusowa");
    // The editor's uses field holds max_uses, not the 2 already spent.
    EXPECT_EQ(fields.uses, "3");
    EXPECT_EQ(fields.recovery, "none"); // a stored empty text is the choice "none"
    EXPECT_EQ(sr::actionFields(Json::object()).recovery, "long");
    EXPECT_EQ(sr::actionFields(Json::object()).kind, "akcja");

    // Lowering the maximum to 1 also cuts the spent uses from 2 to 1. A blank description and the
    // homebrew key are left out, and the choice "none" goes back to an empty text.
    fields.uses = "1";
    fields.attackBonus = " +4 ";
    fields.damage = " 2d6 + 3 ";
    fields.desc = "  ";
    EXPECT_EQ(
        *sr::actionRecord(source, fields),
        Json::parse(R"({"name": "Breath", "kind": "bonusowa", "attack_bonus": 4, "damage_dice": "2d6 + 3",
                  "max_uses": 1, "uses": 1, "recovery": ""})"));
    // Without a maximum the keys uses and recovery are left out too, so the choice "short" is
    // dropped; a bonus that is no number leaves its key out.
    fields.uses = "0";
    fields.attackBonus = "four";
    fields.recovery = "short";
    EXPECT_EQ(*sr::actionRecord(source, fields),
              Json::parse(R"({"name": "Breath", "kind": "bonusowa", "damage_dice": "2d6 + 3"})"));
    fields.name = "   ";
    EXPECT_FALSE(sr::actionRecord(source, fields));

    Json d = Json::parse(R"({"actions": [{"name": "A"}]})");
    sr::storeAction(d, 0, Json{{"name", "B"}});
    sr::storeAction(d, 7, Json{{"name", "C"}}); // gone meanwhile: appended
    EXPECT_EQ(d["actions"], Json::parse(R"([{"name": "B"}, {"name": "C"}])"));
}

TEST(SheetActionRulesTest, ARollOfAnActionReadsAsOneChatLine) {
    sr::ActionRoll attack;
    attack.label = "Longsword";
    attack.characterName = "Aria";
    // The values are the first die, the second die and the mode. Mode 0 counts the first die
    // alone, 12 + 5 = 17; mode -1 further down takes the lower one, 4 - 1 = 3.
    attack.attack = sr::D20Roll{12, 7, 0};
    attack.attackMod = 5;
    attack.damage = std::pair<qint64, QString>{9, "1d8:[6] +3"};
    EXPECT_EQ(sr::actionRollText(attack),
              "⚔️ **Aria** · Longsword: to hit **17** (d20: 12 + 5) • damage **9** (1d8:[6] +3)");
    attack.characterName.reset();
    attack.attack = sr::D20Roll{4, 15, -1};
    attack.attackMod = -1;
    attack.damage.reset();
    EXPECT_EQ(sr::actionRollText(attack), "⚔️ Longsword: to hit **3** (d20: [4, 15]⬇ + -1)");
    EXPECT_EQ(sr::resultOnly(sr::actionRollText(attack)), "⚔️ Longsword: to hit **3**");

    sr::ActionRoll plain;
    plain.label = "Channel Divinity";
    plain.desc = QString(300, u'x');
    EXPECT_EQ(sr::actionRollText(plain), "✨ Channel Divinity: " + QString(220, u'x') + "…");
    plain.desc.clear();
    EXPECT_EQ(sr::actionRollText(plain), "✨ Channel Divinity");
}

TEST(SheetActionRulesTest, CustomAttackLinesGiveTheirToHitBaseDamageAndExtras) {
    // Bars separate the parts: the first is the attack, the others are extras only if they hold
    // dice, so "note" drops out. An extra without a colon keeps its whole text as its label.
    const QString line = "Longsword +5 1d8 + 3| Hunter's Mark: 1d6 |Sneak 3d6| note";
    const sr::AttackLine parsed = sr::parseAttackLine(line);
    EXPECT_EQ(parsed.main, "Longsword +5 1d8 + 3");
    EXPECT_EQ(parsed.toHit, 5);
    EXPECT_EQ(parsed.base, "1d8+3");
    ASSERT_EQ(parsed.extras.size(), 2);
    EXPECT_EQ(parsed.extras[0].label, "Hunter's Mark");
    EXPECT_EQ(parsed.extras[0].dice, "1d6");
    EXPECT_EQ(parsed.extras[1].label, "Sneak 3d6");
    EXPECT_EQ(sr::attackExtraKey(line, parsed.extras[0]), line + "|Hunter's Mark");
    // The to-hit is the first signed number, even inside the damage.
    const sr::AttackLine club = sr::parseAttackLine("Club 1d4+2");
    EXPECT_EQ(club.toHit, 2);
    EXPECT_EQ(club.base, "1d4+2");
    const sr::AttackLine shove = sr::parseAttackLine("Shove");
    EXPECT_FALSE(shove.toHit);
    EXPECT_FALSE(shove.base);
}

TEST(SheetActionRulesTest, WeaponsComeFromTheInventoryEquippedFirstWithTheirAbility) {
    // Sztylet and Dagger lead to the same table row and give one entry, as do the two Longsword
    // lines; Rope has no row. Dexterity 16 gives 3 + 2 = +5, and a zero modifier is left out of
    // the damage.
    const Json d = Json::parse(R"({"abilities": {"str": 10, "dex": 16}, "proficiency_bonus": 2,
        "inventory": ["Greatclub", {"name": "Longbow"}, "Longsword", "Longsword ×2", "Dagger", "Rope"],
        "equipped": ["Sztylet"]})");
    const QList<sr::WeaponAttack> rows = sr::weaponAttacks(d);
    QStringList shown;
    for (const sr::WeaponAttack& row : rows)
        shown << row.weapon->displayName + u' ' + sr::modStr(row.hit) + u' ' + row.damage +
                     (row.equipped ? "*" : "");
    EXPECT_EQ(shown, (QStringList{"Sztylet +5 1d4+3*", "Maczuga +2 1d4", "Długi łuk +5 1d8+3",
                                  "Długi miecz +2 1d8"}));

    const Json weak = Json::parse(R"({"abilities": {"str": 8}, "inventory": ["Greatsword"]})");
    EXPECT_EQ(sr::weaponAttacks(weak)[0].damage, "2d6-1");
    // To hit is -1 + 2 = 1 with the default proficiency bonus. The damage 1 - 1 = 0 is raised to
    // 1.
    EXPECT_EQ(sr::unarmedStrike(weak), (std::pair<qint64, qint64>{1, 1}));
    EXPECT_EQ(sr::unarmedStrike(Json::parse(R"({"abilities": {"str": 16}})")),
              (std::pair<qint64, qint64>{5, 4}));
}

TEST(SheetActionRulesTest, ASpellCastsAtItsSlotLevelWithDamageFromTheReference) {
    EXPECT_EQ(sr::castSlotLevel("Sleep (lvl 1)"), "1");
    EXPECT_EQ(sr::castSlotLevel("Sleep (poz. 1)"), "1");
    EXPECT_FALSE(sr::castSlotLevel("Light (cantrip)"));
    EXPECT_FALSE(sr::castSlotLevel("Bless"));
    // The name for the cast loses both brackets, the shown name only its level label.
    EXPECT_EQ(sr::spellCastName("Ice Knife (XGE) (lvl 1)"), "Ice Knife");
    EXPECT_EQ(sr::spellShownName("Ice Knife (XGE) (lvl 1)"), "Ice Knife (XGE)");

    const Json bySlot =
        Json::parse(R"({"damage": {"damage_at_slot_level": {"2": "2d8", "4": "4d8", "3": "3d8"}}})");
    EXPECT_EQ(sr::castDamageFormula(bySlot, QString("3"), 1), "3d8");
    EXPECT_EQ(sr::castDamageFormula(bySlot, QString("5"), 1), "4d8");
    EXPECT_EQ(sr::castDamageFormula(bySlot, QString("1"), 1), "2d8"); // nothing below: the first entry

    // The keys are texts but have to be compared as numbers: as texts "11" sorts before "5", and
    // level 16 must find 11.
    const Json cantrip = Json::parse(
        R"({"damage": {"damage_at_character_level": {"1": "1d10", "5": "2d10", "11": "3d10", "17": "4d10"}}})");
    for (const auto& [level, dice] : {std::pair{1, "1d10"}, std::pair{4, "1d10"}, std::pair{5, "2d10"},
                                      std::pair{16, "3d10"}, std::pair{17, "4d10"}, std::pair{0, "1d10"}})
        EXPECT_EQ(sr::castDamageFormula(cantrip, std::nullopt, level), QString(dice)) << level;
    EXPECT_FALSE(sr::castDamageFormula(
        Json::parse(R"({"damage": {"damage_at_character_level": {"x": "1d4"}}})"), std::nullopt, 5));
    EXPECT_FALSE(sr::castDamageFormula(Json::parse(R"({"damage": {"damage_type": {"index": "cold"}}})"),
                                       QString("1"), 5));
    // A spell that scales by slot cast without one (a domain spell) uses nothing.
    EXPECT_FALSE(sr::castDamageFormula(bySlot, std::nullopt, 5));
}
