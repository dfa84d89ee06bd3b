/*
 * Checks how characters and encounters are read from and written to JSON, and the fixed rule
 * tables with their name lookups. Two kinds of bad input are kept apart: a wrongly typed field of
 * a record throws JsonFormatError, while an odd value inside a character's sheet falls back to a
 * default in its getter. The last test covers the roll visibility, which lives in one shared
 * object and so outlasts the test that sets it.
 */
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/tabletop_records.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Takes the sheet as text so that a case can hold wrongly typed values. Text that is not valid
// JSON throws before a character is built.
Character characterWith(const char* data) {
    Json json = {{"id", "chr-1"}, {"name", "Aria"}};
    json["data"] = Json::parse(data);
    return Character::fromJson(json);
}

} // namespace

TEST(TabletopRecordsTest, ACharacterReadsItsFieldsAndTheSheetKeysItNeeds) {
    const Character bare = Character::fromJson({{"id", "chr-1"},
                                                {"channel_id", "g1"},
                                                {"schema_version", 1},
                                                {"created_at", "2026-01-01T00:00:00Z"},
                                                {"updated_at", nullptr}});
    EXPECT_EQ(bare.channelId, "g1");
    // A null counts as absent here, unlike a number, which fails the record further down.
    EXPECT_EQ(bare.updatedAt, std::nullopt);
    EXPECT_EQ(bare.className(), "");
    EXPECT_EQ(bare.level(), 1);
    EXPECT_FALSE(bare.isNpc());
    EXPECT_EQ(bare.visibility(), "summary");
    // Without an argument this reads dexterity. A missing score counts as 10, which gives a
    // modifier of 0.
    EXPECT_EQ(bare.ability(), 10);
    EXPECT_EQ(bare.abilityMod(), 0);

    struct Case {
        const char* data;
        qint64 level;
        bool npc;
        const char* visibility;
        qint64 dex;
    };
    // Levels are cut to whole numbers, 3.9 to 3. Only the boolean true makes an NPC; the text
    // "true" and the number 1 do not. An unknown visibility falls back by kind, to hidden for an
    // NPC and to summary for others.
    const Case cases[] = {
        {R"({"level": 3.9})", 3, false, "summary", 10},
        {R"({"is_npc": true})", 1, true, "hidden", 10},
        {R"({"is_npc": true, "visibility": "full"})", 1, true, "full", 10},
        {R"({"is_npc": true, "visibility": "secret"})", 1, true, "hidden", 10},
        {R"({"is_npc": "true", "visibility": "secret"})", 1, false, "summary", 10},
        {R"({"is_npc": 1, "abilities": {"dex": 14.0}})", 1, false, "summary", 14},
        // A sheet another client wrote badly still shows: the getters fall back instead of failing.
        {R"({"level": "7", "class_name": 5, "abilities": {"dex": "high"}})", 1, false, "summary", 10},
        {R"({"abilities": [14]})", 1, false, "summary", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const Character character = characterWith(c.data);
        EXPECT_EQ(character.level(), c.level);
        EXPECT_EQ(character.isNpc(), c.npc);
        EXPECT_EQ(character.visibility(), c.visibility);
        EXPECT_EQ(character.ability(), c.dex);
    }
    EXPECT_EQ(characterWith(R"({"class_name": "Wizard"})").className(), "Wizard");
}

TEST(TabletopRecordsTest, TheDexterityModifierRoundsDown) {
    // The modifier is (score - 10) / 2 rounded down. C++ integer division rounds towards zero and
    // would turn 9 into 0 instead of -1, so the odd scores below 10 are the ones that matter.
    const std::pair<qint64, qint64> cases[] = {{14, 2}, {10, 0}, {11, 0}, {9, -1},
                                               {8, -1}, {7, -2}, {1, -5}, {30, 10}};
    for (const auto& [score, modifier] : cases)
        EXPECT_EQ(abilityModifier(score), modifier) << score;
}

TEST(TabletopRecordsTest, APresentValueOfTheWrongTypeFailsTheWholeRecord) {
    // Each record holds a single field, so the throw can only come from that one; absent fields
    // are no error.
    const Json characters[] = {{{"name", 5}},
                               {{"data", Json::array()}},
                               {{"schema_version", "1"}},
                               {{"updated_at", 12}},
                               {{"owner_user_id", true}}};
    for (const Json& json : characters)
        EXPECT_THROW(Character::fromJson(json), JsonFormatError) << json.dump();
    // One bad participant fails the whole encounter, as the text "12" for an initiative does.
    const Json encounters[] = {{{"round", "2"}},
                               {{"started", 1}},
                               {{"participants", Json::object()}},
                               {{"participants", {1}}},
                               {{"participants", {{{"initiative", "12"}}}}},
                               {{"participants", {{{"is_npc", "yes"}}}}}};
    for (const Json& json : encounters)
        EXPECT_THROW(Encounter::fromJson(json), JsonFormatError) << json.dump();
}

TEST(TabletopRecordsTest, AnEncounterWritesItsKeysInOrderAndKeepsUnrolledInitiatives) {
    const Encounter empty = Encounter::fromJson(Json::object());
    // Comparing the dumped text checks the order of the keys as well as their values.
    EXPECT_EQ(empty.toJson().dump(), R"({"started":false,"round":1,"active_index":0,"participants":[]})");

    const Encounter read = Encounter::fromJson(Json::parse(
        R"({"started": true, "round": 2.7, "active_index": 1,
            "participants": [{"character_id": "a", "name": "Aria", "initiative": 15.9, "is_npc": false},
                             {"character_id": "b", "name": "Goblin", "is_npc": true}]})"));
    // Fractions are cut, not rounded: 2.7 becomes 2 and, below, 15.9 becomes 15.
    EXPECT_EQ(read.round, 2);
    ASSERT_EQ(read.participants.size(), 2);
    EXPECT_EQ(read.participants[0].initiative, 15);
    EXPECT_EQ(read.participants[1].initiative, std::nullopt);
    // A missing initiative is written as null, so "not rolled yet" survives being saved and read
    // and is never mistaken for a roll of 0.
    EXPECT_EQ(read.participants[1].toJson().dump(),
              R"({"character_id":"b","name":"Goblin","avatar_url":"","initiative":null,"is_npc":true})");

    const Encounter moved = read.copyWith(0);
    EXPECT_EQ(moved.activeIndex, 0);
    EXPECT_EQ(moved.round, 2);
    EXPECT_TRUE(moved.started);
    EXPECT_EQ(moved.participants.size(), 2);
    // An empty list that is passed replaces the participants, while a left-out argument keeps
    // them, so the two must stay distinct.
    const Encounter next = read.copyWith(0, 3, QList<EncounterParticipant>{});
    EXPECT_EQ(next.round, 3);
    EXPECT_TRUE(next.participants.isEmpty());
    EXPECT_TRUE(next.started);
}

TEST(RuleTablesTest, NamesFallBackForTextsOutsideTheTables) {
    EXPECT_EQ(abilityShort("dex"), "DEX");
    // An unknown ability is put in capitals for the short form, while the long form returns it
    // unchanged.
    EXPECT_EQ(abilityShort("luck"), "LUCK");
    EXPECT_EQ(abilityLong("luck"), "luck");
    EXPECT_EQ(abilityLong("str"), "Strength");
    EXPECT_EQ(conditionName("prone"), "Prone");
    EXPECT_EQ(conditionName("cursed"), "cursed");
    EXPECT_EQ(rollVisibilityName(RollVisibility::gm), "GM only");
    // This text is not the displayed name, and its last word differs from the enumerator's: roller
    // is written as private.
    EXPECT_EQ(rollVisibilityText(RollVisibility::roller), "RollVisibility.private");
    // The tests pick entries by position, so inserting into a table or reordering it breaks them.
    EXPECT_EQ(skillName(skills5e()[15]), "Sleight of Hand");
    EXPECT_EQ(skills5e().size(), 18);
    ASSERT_EQ(weapons5e().size(), 20);
    EXPECT_EQ(weaponName(weapons5e()[15]), "Light crossbow");
    // These two weapons, one without keys and one with a single key, keep the name they were
    // given.
    EXPECT_EQ(weaponName(Weapon5e{"Kij", {}, "1d4"}), "Kij");
    EXPECT_EQ(weaponName(Weapon5e{"Bicz", {"whip"}, "1d4"}), "Bicz");
    EXPECT_EQ(conditionIds5e().size(), 15);
}

TEST(RuleTablesTest, ArmourSummariesAndSrdIndexes) {
    // Collected in table order, so the comparison covers the order of the armours too.
    QStringList described;
    for (const Armor5e& armour : armors5e())
        described << armour.describe();
    EXPECT_EQ(described, (QStringList{"KP 11 + ZRĘ", "KP 11 + ZRĘ", "KP 12 + ZRĘ", "KP 12 + ZRĘ (maks. +2)",
                                      "KP 13 + ZRĘ (maks. +2)", "KP 14 + ZRĘ (maks. +2)",
                                      "KP 14 + ZRĘ (maks. +2)", "KP 15 + ZRĘ (maks. +2)", "KP 14 bez ZRĘ",
                                      "KP 16 bez ZRĘ", "KP 17 bez ZRĘ", "KP 18 bez ZRĘ", "+2 KP"}));
    EXPECT_EQ(srdClassIndex("Łowca"), "ranger");
    EXPECT_EQ(srdClassIndex("Ranger"), "ranger");
    EXPECT_EQ(srdClassIndex("Czarodziej"), "wizard");
    // The lookup goes by class name and minds the case, so the index "wizard" is not itself
    // accepted as a name.
    EXPECT_EQ(srdClassIndex("wizard"), std::nullopt);
    EXPECT_EQ(srdTraitIndex("Darkvision"), "darkvision");
    EXPECT_EQ(srdTraitIndex("Krasnoludzkie szkolenie bojowe"), "dwarven-combat-training");
    EXPECT_EQ(srdTraitIndex("Flight"), std::nullopt);
    // The Polish stem of the spear matches an inflected item name once lower-cased.
    EXPECT_TRUE(QStringLiteral("Włócznią ojca").toLower().contains(weapons5e()[12].keys[1]));
}

TEST(RuleTablesTest, TheRollVisibilityIsSharedAndAnnouncesChanges) {
    int changes = 0;
    // Serves as the connection's context. The settings object outlives this test, and destroying
    // the listener cuts the connection before the lambda's reference to the counter goes stale.
    QObject listener;
    QObject::connect(&RollSettings::instance(), &RollSettings::visibilityChanged, &listener,
                     [&] { ++changes; });
    RollSettings::setVisibility(RollVisibility::gm);
    // Setting the same value again announces nothing, so three calls make two changes. The count
    // relies on the setting not being gm at the start.
    RollSettings::setVisibility(RollVisibility::gm);
    EXPECT_EQ(RollSettings::visibility(), RollVisibility::gm);
    RollSettings::setVisibility(RollVisibility::everyone);
    EXPECT_EQ(changes, 2);
}
