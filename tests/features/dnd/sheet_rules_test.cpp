/*
 * Checks the functions that read a character sheet's JSON and apply the game's rules to it:
 * derived values, hit points, rests, death saves, resources, roll texts, merging of stored copies,
 * items, armour, level-ups and spells. Missing or foreign values fall back to defaults, so the
 * documents here hold just the keys a case needs. Changes are written into the document passed in,
 * and the tests read them back through the reading functions or compare the raw JSON.
 */
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"

#include <gtest/gtest.h>

using namespace belmiq;
namespace sr = belmiq::sheet;

namespace {

Json doc(const char* text) {
    return Json::parse(text);
}

// An id that is not in the table gives the first skill, so that there is a reference to return.
// Pass only ids that exist, or the test checks another skill's modifier.
const Skill5e& skillById(const QString& id) {
    for (const Skill5e& skill : skills5e())
        if (skill.id == id)
            return skill;
    return skills5e().first();
}

} // namespace

TEST(SheetRulesTest, AnEmptyDocumentReadsAsACompleteSheet) {
    const Json empty = Json::object();
    for (const QString& id : abilityIds5e()) {
        EXPECT_EQ(sr::ability(empty, id), 10);
        EXPECT_EQ(sr::modStr(sr::mod(empty, id)), "+0");
    }
    EXPECT_EQ(sr::level(empty), 1);
    EXPECT_EQ(sr::prof(empty), 2);
    EXPECT_EQ(sr::hpCur(empty), 0);
    EXPECT_EQ(sr::hpMax(empty), 0);
    EXPECT_EQ(sr::intAt(empty, "armor_class", 10), 10);
    EXPECT_EQ(sr::intAt(empty, "speed", 30), 30);
    EXPECT_TRUE(sr::strList(empty, "skills").isEmpty());
    EXPECT_FALSE(sr::isCaster(empty));
    EXPECT_EQ(sr::hitDie(empty), 8);
    // A value of a foreign type reads as the default instead of failing the sheet.
    const Json odd = doc(R"({"hp": [1, 2], "abilities": {"str": 15.7, "dex": "14"}, "level": "3",
                            "is_npc": "true", "skills": ["stealth", 3, null]})");
    // Numbers are cut to whole ones, 15.7 to 15, but a number or a boolean written as text is not
    // converted and gives the default. strList is more lenient: it keeps elements of other types
    // as their JSON text.
    EXPECT_EQ(sr::hpMax(odd), 0);
    EXPECT_EQ(sr::ability(odd, "str"), 15);
    EXPECT_EQ(sr::ability(odd, "dex"), 10);
    EXPECT_EQ(sr::level(odd), 1);
    EXPECT_FALSE(sr::isNpc(odd));
    EXPECT_EQ(sr::strList(odd, "skills"), (QStringList{"stealth", "3", "null"}));
}

TEST(SheetRulesTest, DerivedValuesFollowTheFifthEditionRules) {
    // The modifier rounds down, not towards zero: 7 gives (7 - 10) / 2 = -1.5 and so -2, where
    // plain integer division would give -1.
    EXPECT_EQ(sr::modStr(sr::mod(doc(R"({"abilities": {"str": 7}})"), "str")), "-2");
    EXPECT_EQ(sr::mod(doc(R"({"abilities": {"str": 8}})"), "str"), -1);
    EXPECT_EQ(sr::mod(doc(R"({"abilities": {"str": 11}})"), "str"), 0);
    EXPECT_EQ(sr::mod(doc(R"({"abilities": {"str": 20}})"), "str"), 5);

    const Json multi = doc(R"({"level": 9, "class_name": "Fighter", "abilities": {"int": 16, "wis": 8},
        "classes": [{"name": "Fighter", "level": 3}, 7, {"name": "Wizard", "level": 2}]})");
    // A classes list overrides the level 9 and the class name beside it. Its entry 7 is skipped,
    // which leaves 3 + 2 = 5.
    EXPECT_EQ(sr::level(multi), 5);
    EXPECT_EQ(sr::classDisplay(multi), "Fighter 3 / Wizard 2");
    EXPECT_EQ(sr::castMod(multi), 3); // the fighter casts nothing, the wizard entry decides
    // The list decides even when its entry has no level: that entry counts as 0, and the 4 outside
    // is not used.
    EXPECT_EQ(sr::level(doc(R"({"level": 4, "classes": [{"name": "Monk"}]})")), 0);

    struct Case {
        const char* className;
        const char* ability;
        bool caster;
        bool prepared;
    };
    // Class names are understood in Polish and in English. A class that casts nothing still gets
    // an ability, "int", so castAbility alone does not tell whether a sheet is a caster's;
    // isCaster does.
    for (const Case& c : {Case{"Łowca", "wis", true, false}, Case{"Kleryk", "wis", true, true},
                          Case{"Czarodziej", "int", true, true}, Case{"Paladin", "cha", true, true},
                          Case{"Fighter", "int", false, false}}) {
        const Json d = {{"class_name", c.className}};
        EXPECT_EQ(sr::castAbility(d), c.ability) << c.className;
        EXPECT_EQ(sr::isCaster(d), c.caster) << c.className;
        EXPECT_EQ(sr::isPreparedCaster(d), c.prepared) << c.className;
    }
    EXPECT_TRUE(sr::isCaster(doc(R"({"class_name": "Fighter", "spells": {"known": []}})")));
    // The level 1 and the modifier -1 add up to 0, which is raised to 1.
    EXPECT_EQ(sr::preparedLimit(doc(R"({"class_name": "Wizard", "abilities": {"int": 8}})")), 1);
    EXPECT_EQ(sr::slotsMax(doc(R"({"spells": {"slots": {"1": 2.9}}})"), "1"), 2);

    const Json proficient = doc(R"({"abilities": {"wis": 14}, "proficiency_bonus": 2,
                                    "skills": ["perception"], "saving_throws": ["wis"]})");
    // Adding 10 gives the passive score: 10 + 2 for wisdom + 2 for proficiency = 14. Insight is
    // not among the skills and gets the 2 for wisdom alone.
    EXPECT_EQ(10 + sr::skillMod(proficient, skillById("perception")), 14);
    EXPECT_EQ(sr::skillMod(proficient, skillById("insight")), 2);
    EXPECT_EQ(sr::saveMod(proficient, "wis"), 4);

    EXPECT_FALSE(sr::conditionWarning(doc(R"({"conditions": ["charmed"]})")));
    EXPECT_EQ(sr::conditionWarning(doc(R"({"conditions": ["prone", "charmed", "poisoned"]})")).value_or(""),
              "Conditions suggest disadvantage: Prone, Poisoned");
}

TEST(SheetRulesTest, HitPointChangesSpendTemporaryPointsFirst) {
    struct Case {
        const char* name;
        qint64 current, max, temp;
        bool concentrating;
        const char* kind;
        qint64 amount;
        qint64 wantCurrent, wantTemp;
        std::optional<qint64> dc;
    };
    // Damage takes temporary points before current ones: 7 against 5 leaves 2 for the current 10,
    // hence 8. Healing leaves temporary points alone, and a negative amount turns one kind into
    // the other. The returned difficulty exists only for damage taken while concentrating and is
    // half of it rounded down, 25 / 2 = 12.
    const Case cases[] = {
        {"damage through temp", 10, 10, 5, false, "dmg", 7, 8, 0, std::nullopt},
        {"temp absorbs all", 10, 10, 5, false, "dmg", 3, 10, 2, std::nullopt},
        {"healing capped", 8, 10, 3, false, "heal", 5, 10, 3, std::nullopt},
        {"negative damage heals", 4, 10, 0, false, "dmg", -5, 9, 0, std::nullopt},
        {"negative healing hurts temp first", 10, 10, 2, false, "heal", -5, 7, 0, std::nullopt},
        {"zero changes nothing", 6, 10, 1, true, "dmg", 0, 6, 1, std::nullopt},
        {"temp set", 6, 10, 1, false, "temp", 4, 6, 4, std::nullopt},
        {"concentration dc 12", 30, 40, 0, true, "dmg", 25, 5, 0, 12},
        {"concentration dc floor 10", 30, 40, 0, true, "dmg", 21, 9, 0, 10},
        {"no maximum keeps zero", 0, 0, 0, false, "heal", 5, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        Json d = {{"hp", {{"current", c.current}, {"max", c.max}, {"temp", c.temp}}},
                  {"concentrating", c.concentrating}};
        const std::optional<qint64> dc = sr::applyHpChange(d, c.kind, c.amount);
        EXPECT_EQ(sr::hpCur(d), c.wantCurrent) << c.name;
        EXPECT_EQ(sr::hpTemp(d), c.wantTemp) << c.name;
        EXPECT_EQ(dc, c.dc) << c.name;
    }
}

TEST(SheetRulesTest, ZeroHitPointsMakeAPlayerUnconsciousAndHealingWakesThem) {
    Json d =
        doc(R"({"hp": {"current": 3, "max": 10}, "conditions": ["prone"], "death_saves": {"s": 1, "f": 1}})");
    sr::setHp(d, 0, std::nullopt);
    // A second drop to zero must not add the condition twice, and the negative value is stored as
    // 0.
    sr::setHp(d, -4, std::nullopt);
    EXPECT_EQ(sr::strList(d, "conditions"), (QStringList{"prone", "unconscious"}));
    EXPECT_EQ(sr::hpCur(d), 0);
    EXPECT_TRUE(d.contains("death_saves"));
    sr::setHp(d, 99, std::nullopt);
    EXPECT_EQ(sr::hpCur(d), 60); // at most the maximum + 50
    // Getting above zero removes only what zero brought, unconscious and the death saves; prone
    // stays. The NPC below gets no condition at zero.
    EXPECT_EQ(sr::strList(d, "conditions"), (QStringList{"prone"}));
    EXPECT_FALSE(d.contains("death_saves"));
    Json npc = doc(R"({"is_npc": true, "hp": {"current": 3, "max": 10}})");
    sr::setHp(npc, 0, std::nullopt);
    EXPECT_TRUE(sr::strList(npc, "conditions").isEmpty());
}

TEST(SheetRulesTest, RestsRegainHitDiceSlotsAndResources) {
    struct LongCase {
        qint64 level, used, want;
    };
    // A long rest gives back half the level in hit dice, rounded up: level 5 with 5 used regains 3
    // and keeps 2 used, level 1 regains its only one.
    for (const LongCase& c : {LongCase{1, 1, 0}, LongCase{4, 4, 2}, LongCase{3, 0, 0}, LongCase{5, 5, 2}}) {
        Json d = {{"level", c.level},
                  {"hit_dice_used", c.used},
                  {"hp", {{"current", 2}, {"max", 20}, {"temp", 4}}}};
        sr::longRest(d);
        EXPECT_EQ(sr::hitDiceUsed(d), c.want) << c.level << "/" << c.used;
        EXPECT_EQ(sr::hpCur(d), 20);
        EXPECT_EQ(sr::hpTemp(d), 0);
    }
    // Without a maximum there is nothing to fill up to, so the current points stay while the
    // temporary ones still go.
    Json noMax = doc(R"({"hp": {"current": 4, "temp": 3}})");
    sr::longRest(noMax);
    EXPECT_EQ(sr::hpCur(noMax), 4);
    EXPECT_EQ(sr::hpTemp(noMax), 0);

    // The same sheet serves two classes through %1. Constitution 4 gives the modifier -3, and the
    // recovery values differ so that each kind of rest shows which counters it resets.
    const char* withSlots = R"({"class_name": "%1", "level": 3, "abilities": {"con": 4},
        "hp": {"current": 5, "max": 20}, "spells": {"slots_used": {"1": 2}},
        "resources": [{"name": "Ki", "max": 3, "used": 3, "recovery": "short"},
                      {"name": "Rage", "max": 3, "used": 2, "recovery": "long"}],
        "actions": [{"name": "a", "max_uses": 2, "uses": 2, "recovery": "short"},
                    {"name": "b", "max_uses": 1, "uses": 1, "recovery": "long"},
                    {"name": "c", "max_uses": 1, "uses": 1, "recovery": "none"}]})";
    Json warlock = Json::parse(QString::fromUtf8(withSlots).arg("Czarownik").toStdString());
    EXPECT_EQ(sr::spendHitDie(warlock, 1, true), 1); // 1 - 3 heals at least 1
    // The warlock gets spell slots back on a short rest, while the fighter's sheet below keeps its
    // 2 used until the long rest. Both regain only the counters marked "short" here.
    EXPECT_TRUE(warlock["spells"]["slots_used"].empty());
    EXPECT_EQ(warlock["resources"][0]["used"], 0);
    EXPECT_EQ(warlock["resources"][1]["used"], 2);
    EXPECT_EQ(warlock["actions"][0]["uses"], 0);
    EXPECT_EQ(warlock["actions"][1]["uses"], 1);
    EXPECT_EQ(sr::hitDiceUsed(warlock), 1);
    EXPECT_EQ(sr::hpCur(warlock), 6);
    Json fighter = Json::parse(QString::fromUtf8(withSlots).arg("Fighter").toStdString());
    sr::spendHitDie(fighter, 6, true);
    EXPECT_EQ(fighter["spells"]["slots_used"]["1"], 2);
    sr::longRest(fighter);
    EXPECT_EQ(fighter["resources"][1]["used"], 0);
    EXPECT_EQ(fighter["actions"][1]["uses"], 0);
    // Recovery "none" survives even a long rest.
    EXPECT_EQ(fighter["actions"][2]["uses"], 1);
    EXPECT_TRUE(fighter["spells"]["slots_used"].empty());

    // The first group of dice decides, and a text without dice gives 8. Dice left stop at 0
    // although 5 of 2 are used.
    EXPECT_EQ(sr::hitDie(doc(R"({"hit_dice": "2d10 + 3d8"})")), 10);
    EXPECT_EQ(sr::hitDie(doc(R"({"hit_dice": "many"})")), 8);
    EXPECT_EQ(sr::hitDiceLeft(doc(R"({"level": 2, "hit_dice_used": 5})")), 0);
}

TEST(SheetRulesTest, DeathSavesCountToThreeAndANatural20GetsUp) {
    struct Step {
        qint64 roll;
        const char* note;
        qint64 s, f;
        qint64 hp;
    };
    Json d = doc(R"({"hp": {"current": 0, "max": 12}, "conditions": ["unconscious"]})");
    // The steps run on one sheet, so each starts from the counts before it. A 1 adds two failures,
    // 1 to 3, and a further failure is still counted, to 4, with the same note. A 20 clears the
    // counts and gives 1 hit point.
    for (const Step& step : {Step{10, "successes: 1/3, failures: 0/3", 1, 0, 0},
                             Step{5, "successes: 1/3, failures: 1/3", 1, 1, 0},
                             Step{1, "three failures: the character dies.", 1, 3, 0},
                             Step{9, "three failures: the character dies.", 1, 4, 0},
                             Step{20, "natural 20: back up at 1 HP!", 0, 0, 1}}) {
        EXPECT_EQ(sr::rollDeathSave(d, step.roll), step.note) << step.roll;
        EXPECT_EQ(sr::deathSaves(d, "s"), step.s) << step.roll;
        EXPECT_EQ(sr::deathSaves(d, "f"), step.f) << step.roll;
        EXPECT_EQ(sr::hpCur(d), step.hp) << step.roll;
    }
    EXPECT_FALSE(sr::strList(d, "conditions").contains("unconscious"));
    Json stable = doc(
        R"({"hp": {"current": 0, "max": 12}, "death_saves": {"s": 2, "f": 2}, "conditions": ["unconscious"]})");
    // 15 brings the third success. The counts go, but unlike after a natural 20 the character
    // stays at 0 and unconscious.
    EXPECT_EQ(sr::rollDeathSave(stable, 15), "stabilized!");
    EXPECT_FALSE(stable.contains("death_saves"));
    EXPECT_EQ(sr::hpCur(stable), 0);
    EXPECT_TRUE(sr::strList(stable, "conditions").contains("unconscious"));
}

TEST(SheetRulesTest, FeaturesSeedTheirResourcesAndLevelsResizeThem) {
    // Both Rage lines name the same feature and give one resource; Darkvision has none. The result
    // tells whether the sheet changed, hence false for the second call.
    Json d = doc(R"({"level": 5, "features": ["Rage: you fight", "Rage", "Darkvision"]})");
    EXPECT_TRUE(sr::seedResources(d));
    EXPECT_EQ(d["resources"], Json::parse(R"([{"name": "Rage", "max": 3, "used": 0, "recovery": "long"}])"));
    EXPECT_FALSE(sr::seedResources(d));
    d["level"] = 6;
    // The used count is above the new maximum on purpose: resizing to 4 must cut it to 4 as well.
    d["resources"][0]["used"] = 5;
    EXPECT_TRUE(sr::seedResources(d));
    EXPECT_EQ(d["resources"][0]["max"], 4);
    EXPECT_EQ(d["resources"][0]["used"], 4);

    struct Case {
        const char* feature;
        qint64 level, cha;
        bool layOnHands;
        qint64 max;
        const char* recovery;
    };
    // Maxima from charisma or level are at least 1, as with charisma -1 or Ki at level 0, and
    // Divine Sense is 1 + 2 = 3. Bardic Inspiration changes its recovery at level 5. The
    // layOnHands flag alone turns Channel Divinity from 3 uses into 1 at level 18.
    for (const Case& c :
         {Case{"Bardic Inspiration", 4, -1, false, 1, "long"},
          Case{"Bardic Inspiration", 5, 3, false, 3, "short"},
          Case{"Channel Divinity", 18, 0, true, 1, "short"},
          Case{"Channel Divinity", 18, 0, false, 3, "short"}, Case{"Ki", 0, 0, false, 1, "short"},
          Case{"Divine Sense", 1, 2, false, 3, "long"}}) {
        const auto row = sr::resourceForFeature(c.feature, c.level, c.cha, c.layOnHands);
        ASSERT_TRUE(row) << c.feature;
        EXPECT_EQ(row->first, c.max) << c.feature << c.level;
        EXPECT_EQ(row->second, c.recovery) << c.feature << c.level;
    }
    EXPECT_FALSE(sr::resourceForFeature("rage", 3, 0, false));
}

TEST(SheetRulesTest, RollTextsMatchTheChatTemplate) {
    struct Case {
        std::optional<QString> name;
        sr::D20Roll roll;
        qint64 modifier;
        QString want;
    };
    // Both dice appear only when the mode is not 0. Mode 1 counts the higher, 12 + 5 = 17, and
    // mode -1 the lower, 7 - 2 = 5. A negative modifier is written as a minus sign and its
    // absolute value.
    const Case cases[] = {
        {std::nullopt, {12, 3, 0}, 5, QStringLiteral("🎲 Atletyka: **17**  (d20: 12 + 5)")},
        {QStringLiteral("Aria"),
         {12, 7, 1},
         5,
         QStringLiteral("🎲 **Aria** · Atletyka: **17**  (d20: [12, 7]⬆ + 5)")},
        {std::nullopt, {12, 7, -1}, -2, QStringLiteral("🎲 Atletyka: **5**  (d20: [12, 7]⬇ − 2)")},
        {std::nullopt, {9, 9, 1}, 0, QStringLiteral("🎲 Atletyka: **9**  (d20: [9, 9]⬆ + 0)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sr::d20RollText(c.name, QStringLiteral("Atletyka"), c.roll, c.modifier), c.want);
    EXPECT_EQ(sr::resultOnly(QStringLiteral("🎲 Atletyka: **17**  (d20: 12 + 5)")), "🎲 Atletyka: **17**");
    EXPECT_EQ(sr::hiddenRollText("u-gm", "🎲 x"), "[dmroll:u-gm]🎲 x");
    // The bold name comes first and has to be passed over, as only a bold number is a total. A
    // text without one gives 0, the same as a real total of 0.
    EXPECT_EQ(sr::boldTotal("🎲 **Aria** · Check: **-3**  (d20: 1 − 4)"), -3);
    EXPECT_EQ(sr::boldTotal("no total"), 0);
}

TEST(SheetRulesTest, StoredCopiesAreOrderedAndMergedByKey) {
    struct Case {
        std::optional<QString> known, remote;
        bool newer;
    };
    // Times are compared as moments, not as texts: 01:00 at +02:00 is 23:00 UTC of the day before
    // and so older. Texts that are no dates compare as texts. A missing known copy makes the
    // remote one newer, a missing remote copy never is.
    for (const Case& c :
         {Case{"2026-01-01T00:00:00Z", "2026-01-01T00:00:01Z", true},
          Case{"2026-01-01T00:00:01Z", "2026-01-01T01:00:00+02:00", false},
          Case{"2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z", false}, Case{"a", "b", true},
          Case{"b", "a", false}, Case{std::nullopt, "x", true}, Case{"x", std::nullopt, false}})
        EXPECT_EQ(sr::isNewerSnapshot(c.known, c.remote), c.newer)
            << c.known.value_or("-").toStdString() << " " << c.remote.value_or("-").toStdString();

    // Each key is compared with the base. A change on one side wins, including the local removal
    // of "gone" and the remote addition of "visibility". Where both sides changed, as with "bio",
    // the local value stays and the key is reported.
    const Json base = doc(R"({"bio": "old", "hp": {"current": 5}, "xp": 10, "gone": 1})");
    const Json local = doc(R"({"bio": "mine", "hp": {"current": 5}, "xp": 10})");
    const Json remote =
        doc(R"({"bio": "theirs", "hp": {"current": 2}, "xp": 60, "gone": 1, "visibility": "full"})");
    QStringList conflicts;
    const Json merged = sr::mergeSnapshot(base, local, remote, &conflicts);
    EXPECT_EQ(merged, doc(R"({"bio": "mine", "hp": {"current": 2}, "xp": 60, "visibility": "full"})"));
    EXPECT_EQ(conflicts, QStringList{"bio"});
}

TEST(SheetRulesTest, ItemLinesReadTheirCountsAndWriteBackAsLines) {
    struct Case {
        Json element;
        QString name;
        qint64 count;
    };
    // A count needs a space between it and the name, so "2xDagger" is all name. Objects give their
    // qty cut to a whole number, and a missing count is 1.
    const Case cases[] = {
        {"10x Torch", "Torch", 10},
        {"Rope ×3", "Rope", 3},
        {"Arrows x20", "Arrows", 20},
        {"Arrows X20", "Arrows X20", 1}, // a capital X is no separator
        {"  Lantern  ", "Lantern", 1},
        {"2xDagger", "2xDagger", 1},
        {{{"name", "Rations"}, {"qty", 5.8}}, "Rations", 5},
        {{{"name", "Bedroll"}}, "Bedroll", 1},
        {7, "7", 1},
    };
    for (const Case& c : cases) {
        const sr::ItemEntry entry = sr::parseItem(c.element);
        EXPECT_EQ(entry.name, c.name) << c.element.dump();
        EXPECT_EQ(entry.count, c.count) << c.element.dump();
    }
    Json d =
        Json::parse(R"({"inventory": ["Rope ×3", {"name": "Rations", "qty": 2}, {"qty": 4}, "", "Torch"]})");
    // Writing back turns objects into lines, leaves out a count of 1 and drops entries without a
    // name.
    sr::writeItems(d, sr::items(d));
    EXPECT_EQ(d["inventory"], Json::parse(R"(["Rope ×3", "Rations ×2", "Torch"])"));
    // Commas, semicolons and line breaks separate the imported items. Names match without regard
    // to case and keep the spelling already there: Rope 3 + 2 = 5, Torch 1 + 3 = 4. New ones go to
    // the end.
    EXPECT_EQ(sr::importItems(sr::items(d), "rope x2, Chalk;\n 3x torch\n\n"),
              (QList<sr::ItemEntry>{{"Rope", 5}, {"Rations", 2}, {"Torch", 4}, {"Chalk", 1}}));
}

TEST(SheetRulesTest, EquippingArmourSetsTheArmourClassAndNamesFindTheirTableRow) {
    // A name holding the keys of two rows is the row whose key starts first, then the longer.
    EXPECT_EQ(sr::weaponFor("Hand crossbow")->displayName, QStringLiteral("Kusza ręczna"));
    EXPECT_EQ(sr::weaponFor("Crossbow, light")->displayName, "Lekka kusza");
    EXPECT_EQ(sr::armorFor("Studded leather armor")->displayName, QStringLiteral("Ćwiekowana skórznia"));
    EXPECT_EQ(sr::armorFor("Half plate armor")->displayName, QStringLiteral("Półpłytówka"));
    EXPECT_EQ(sr::armorFor("Plate armor")->displayName, QStringLiteral("Zbroja płytowa"));
    EXPECT_FALSE(sr::armorFor("Backpack"));

    struct Case {
        const char* dex;
        QStringList toggles;
        qint64 ac;
    };
    // Leather is 11 + 3 = 14. The chain shirt takes at most 2 from dexterity, 13 + 2 = 15, but the
    // full penalty, 13 - 1 = 12. Chain mail takes none, 16 + 2 for the shield = 18. A second
    // armour replaces the first, and toggling the shield twice takes it off, 10 + 2 = 12.
    for (const Case& c :
         {Case{"16", {"Leather armor"}, 14}, Case{"16", {"Chain shirt"}, 15}, Case{"8", {"Chain shirt"}, 12},
          Case{"16", {"Chain mail", "Shield"}, 18}, Case{"16", {"Chain mail", "Leather armor"}, 14},
          Case{"14", {"Shield"}, 14}, Case{"14", {"Shield", "Shield"}, 12}}) {
        Json d = Json::parse(QStringLiteral(R"({"abilities": {"dex": %1}})").arg(c.dex).toStdString());
        for (const QString& item : c.toggles)
            sr::toggleEquip(d, item);
        EXPECT_EQ(sr::intAt(d, "armor_class", 0), c.ac)
            << c.toggles.join("+").toStdString() << " dex " << c.dex;
    }
    // Scale mail replaces chain mail but not the shield, and items are stored under their table
    // names. The default dexterity adds 0, so 14 + 2 = 16; the sword changes nothing.
    Json d = Json::parse(R"({"equipped": ["Tarcza"]})");
    sr::toggleEquip(d, "Chain mail");
    sr::toggleEquip(d, "Scale mail");
    sr::toggleEquip(d, "Longsword");
    EXPECT_EQ(sr::strList(d, "equipped"),
              (QStringList{"Tarcza", "Zbroja łuskowa", QStringLiteral("Długi miecz")}));
    EXPECT_EQ(sr::intAt(d, "armor_class", 0), 16);

    EXPECT_EQ(sr::healingDice("Potion of Greater Healing").value_or(""), "4d4+4");
    EXPECT_TRUE(sr::isConsumable("Scroll of Light"));
    EXPECT_FALSE(sr::isConsumable("Rope"));
    // Coins are counted in gold: 7 copper and 1 electrum are 0.07 + 0.5 = 0.57.
    for (const auto& [coins, text] :
         {std::pair{R"({"gp": 12, "sp": 5})", "12.5"}, std::pair{R"({"pp": 1, "gp": 2})", "12"},
          std::pair{R"({})", "0"}, std::pair{R"({"cp": 7, "ep": 1})", "0.57"}})
        EXPECT_EQ(sr::totalGp(Json{{"currency", Json::parse(coins)}}), text) << coins;
    const Json carried =
        Json::parse(R"({"inventory": ["Rope ×2", "Torch"], "item_meta": {"Rope": {"gp": 1, "lb": 10},
                                      "Torch": {"gp": 0.01, "lb": 1}}})");
    // The item's count multiplies its value and weight: 2 × 1 + 0.01 = 2.01, shown with one
    // decimal, and 2 × 10 + 1 = 21, shown with none as it is whole.
    const auto [gp, lb] = sr::inventoryTotals(carried);
    EXPECT_EQ(sr::shortNumber(gp), "2.0");
    EXPECT_EQ(sr::shortNumber(lb), "21");
}

TEST(SheetRulesTest, LevelUpRaisesAClassAndItsHitPointsUpToTheHighestLevel) {
    struct AverageCase {
        qint64 die, con, gain;
    };
    // The average is half the die + 1 + constitution, at least 1: 10 / 2 + 1 + 2 = 8, while 6 / 2
    // + 1 - 5 = -1 becomes 1.
    for (const AverageCase& c :
         {AverageCase{10, 2, 8}, AverageCase{8, 0, 5}, AverageCase{12, -1, 6}, AverageCase{6, -5, 1}})
        EXPECT_EQ(sr::levelUpAverage(c.die, c.con), c.gain) << c.die << " " << c.con;

    Json multi = Json::parse(R"({"abilities": {"con": 12}, "hp": {"current": 20, "max": 30},
        "classes": [{"name": "Fighter", "level": 3, "hit_die": 10}, {"name": "Wizard", "level": 2, "hit_die": 6}]})");
    EXPECT_FALSE(sr::levelUpLookupName(multi, "Wizard", ""));
    // Without a roll function the average counts, here from the entry's own d6 and not the 8
    // passed in: 3 + 1 + 1 = 5. Current and maximum points both grow by it, and the total level of
    // 6 raises the proficiency bonus to 3.
    sr::LevelUpResult up = sr::applyLevelUp(multi, "Wizard", "", {}, 8);
    EXPECT_EQ(multi["hit_dice"], "3d10 + 3d6");
    EXPECT_EQ(up.gain, 5);
    EXPECT_EQ(up.classLevel, 3);
    EXPECT_EQ(up.level, 6);
    EXPECT_EQ(multi["proficiency_bonus"], 3);
    EXPECT_EQ(multi["hp"], (Json{{"current", 25}, {"max", 35}}));

    Json fighter = Json::parse(R"({"class_name": "Fighter", "level": 4, "hit_dice": "4d10"})");
    EXPECT_EQ(sr::levelUpLookupName(fighter, "", "Kleryk").value_or(""), "Kleryk");
    // A new class turns the single-class sheet into a classes list. The fighter's die comes from
    // "4d10", and the new class takes the 8 passed in, which this roll function returns as the
    // highest roll.
    up = sr::applyLevelUp(
        fighter, "", "Kleryk", [](qint64 sides) { return sides; }, 8);
    EXPECT_EQ(fighter["classes"], Json::parse(R"([{"name": "Fighter", "level": 4, "hit_die": 10},
                                                  {"name": "Kleryk", "level": 1, "hit_die": 8}])"));
    EXPECT_EQ(up.dataClass, "Kleryk");
    EXPECT_EQ(up.classLevel, 1);
    EXPECT_EQ(up.gain, 8); // the rolled 8, no constitution

    // Without a class name no list is made; only the level and the number of dice grow.
    Json nameless = Json::parse(R"({"level": 19, "hit_dice": "19d8"})");
    up = sr::applyLevelUp(nameless, "", "", {}, 8);
    EXPECT_EQ(nameless["hit_dice"], "20d8");
    EXPECT_EQ(nameless["proficiency_bonus"], 6);
    EXPECT_EQ(up.dataClass, "");
    EXPECT_EQ(sr::level(nameless), sr::kMaxLevel);

    // Raising the sheet's own class also creates the list, with the die from "3d6" instead of the
    // 8 passed in.
    Json wizard = Json::parse(R"({"class_name": "Wizard", "level": 3, "hit_dice": "3d6"})");
    up = sr::applyLevelUp(wizard, "Wizard", "", {}, 8);
    EXPECT_EQ(wizard["classes"], Json::parse(R"([{"name": "Wizard", "level": 4, "hit_die": 6}])"));
    EXPECT_TRUE(sr::grantsAsi(up.classLevel));
    // The same ability twice gets both points, 15 to 17, but stops at 20. A null reads as 10 and
    // gives 12.
    for (const auto& [dex, want] : {std::pair{"15", 17}, std::pair{"20", 20}, std::pair{"null", 12}}) {
        Json d = Json::parse(QStringLiteral(R"({"abilities": {"dex": %1}})").arg(dex).toStdString());
        sr::applyAsi(d, "dex", "dex");
        EXPECT_EQ(sr::ability(d, "dex"), want) << dex;
    }
}

TEST(SheetRulesTest, SpellsGroupByTheirLevelLabelAndPreparingStopsAtTheLimit) {
    struct Case {
        const char* entry;
        qint64 level;
        const char* shown;
    };
    // Levels above 9 are cut to 9, and an entry without a label counts as level 0. Only the level
    // label leaves the name, so (XGE) stays.
    for (const Case& c : {Case{"Sleep (poz. 1)", 1, "Sleep"}, Case{"Light (sztuczka)", 0, "Light"},
                          Case{"Fireball (lvl 3)", 3, "Fireball"}, Case{"Wish (lvl 12)", 9, "Wish"},
                          Case{"Hex (XGE) (lvl 1)", 1, "Hex (XGE)"}, Case{"Bless", 0, "Bless"}})
        EXPECT_EQ(std::pair(sr::spellLevelOf(c.entry), sr::spellShownName(c.entry)),
                  std::pair(c.level, QString(c.shown)))
            << c.entry;
    // The delimiter j is needed because the spell names end in a bracket and a quote, which would
    // close a plain raw string.
    Json d = Json::parse(R"j({"class_name": "Wizard", "level": 1, "abilities": {"int": 12},
        "spells": {"known": ["Sleep (poz. 1)", "Light (sztuczka)", "Burning Hands (poz. 1)"],
                   "domain": ["Bless"], "slots": {"1": 2, "3": 1, "x": 4}, "slots_used": {"1": 1}}})j");
    // Known and domain spells are grouped together and sorted by name. Level 3 appears without
    // spells because it has a slot; the slot key "x" is no level and is skipped.
    const auto groups = sr::spellGroups(d);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (std::pair<qint64, QStringList>{0, {"Bless", "Light (sztuczka)"}}));
    EXPECT_EQ(groups[1], (std::pair<qint64, QStringList>{1, {"Burning Hands (poz. 1)", "Sleep (poz. 1)"}}));
    EXPECT_EQ(groups[2], (std::pair<qint64, QStringList>{3, {}}));
    sr::setSlotUsed(d, "1", 5);
    EXPECT_EQ(sr::slotsUsed(d, "1"), 2);
    qint64 limit = 0;
    // The limit is level 1 + modifier 1 = 2, so the third spell is refused and the list stays as
    // it was. Taking a spell off works at the limit too.
    EXPECT_TRUE(sr::togglePrepared(d, "Sleep (poz. 1)", true, &limit));
    EXPECT_TRUE(sr::togglePrepared(d, "Burning Hands (poz. 1)", true, &limit));
    EXPECT_FALSE(sr::togglePrepared(d, "Light (sztuczka)", true, &limit));
    EXPECT_EQ(limit, 2);
    EXPECT_TRUE(sr::togglePrepared(d, "Sleep (poz. 1)", false, &limit));
    EXPECT_EQ(sr::strList(d["spells"], "prepared"), QStringList{"Burning Hands (poz. 1)"});
}
