/*
 * Checks which source SrdService asks, what it remembers, which names it refuses to put in a
 * request, and how SRD API and 5etools JSON turns into classes, races, backgrounds, spells and
 * sheets. In the fixture tests the devserver plays the proxy and PublicHost plays both public
 * sources; the converter tests feed in literal JSON. The service is used through static calls, so
 * its sources and remembered results outlive a single call. The order of answer(), useProxy() and
 * the service calls within a test therefore decides the outcome.
 */
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "features/dnd/services/srd_service.h"
#include "tests/features/dnd/tabletop_fixture.h"

#include <QHttpServer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// The public sources: answers by path, with the status given; every asked path is noted.
class PublicHost {
public:
    PublicHost() {
        // The QUrl argument takes the rest of the path, slashes included but without the leading
        // one, so answers are keyed like "api/2014/monsters/kobold". A query is not part of
        // path().
        _http.route("/<arg>", [this](const QUrl& rest, const QHttpServerRequest&) {
            const QString path = rest.path();
            // Noted before the lookup, so requests that end in 404 count too.
            asked << path;
            const auto found = _answers.constFind(path);
            if (found == _answers.constEnd())
                return QHttpServerResponse("application/json", "{\"error\":\"not found\"}",
                                           QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("application/json", QByteArray::fromStdString(found->second.dump()),
                                       QHttpServerResponder::StatusCode(found->first));
        });
        // With no port given the system picks a free one, which base() then puts into the
        // addresses.
        _port = _http.listen(QHostAddress::LocalHost);
    }
    // A second answer for the same path replaces the first, which lets a test change a list
    // between two calls. The body is sent whatever the status.
    void answer(const QString& path, const Json& body, int status = 200) {
        _answers.insert(path, {status, body});
    }
    QString base(const QString& folder) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(_port).arg(folder);
    }

    QStringList asked;

private:
    QHttpServer _http;
    quint16 _port = 0;
    QHash<QString, std::pair<int, Json>> _answers;
};

class SrdServiceTest : public belmiq::testing::TabletopTest {
protected:
    void SetUp() override {
        TabletopTest::SetUp();
        useProxy(true);
    }
    void TearDown() override {
        // The sources hold a pointer to this fixture's http and a lambda over the fixture itself,
        // so they must be replaced before the fixture goes away.
        SrdService::setSources(SrdSources{});
        TabletopTest::TearDown();
    }
    void useProxy(bool proxy) {
        // Starts from fresh sources each time, so useProxy(false) leaves the proxy unset even
        // after an earlier useProxy(true).
        SrdSources sources;
        if (proxy)
            sources.proxy = [this] { return config.communityApi(); };
        sources.srdApiBase = publicHost.base("api/2014");
        sources.fiveToolsDataBase = publicHost.base("data");
        sources.fiveToolsTokenBase = "https://img.example/bestiary/tokens/";
        sources.http = &http;
        SrdService::setSources(sources);
    }
    // Turns a failure into its message. A success gives "no failure", so comparing with EXPECT_NE
    // against that text means that some exception was thrown.
    template <typename T> std::string failureOf(QCoro::Task<T> task) {
        try {
            awaitTask(std::move(task));
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }

    PublicHost publicHost;
    HttpClient http;
};

} // namespace

TEST_F(SrdServiceTest, TheProxyAnswersFirstAndThePublicSourceOnlyAfterItFails) {
    // The devserver's proxy holds the monster list.
    const QList<SrdMonsterRef> monsters = awaitTask(SrdService::monsters());
    ASSERT_EQ(monsters.size(), 2);
    EXPECT_EQ(monsters[0], (SrdMonsterRef{"goblin", "Goblin"}));
    EXPECT_TRUE(publicHost.asked.isEmpty());

    // Missing on the proxy: the public API; missing there too: its error.
    publicHost.answer("api/2014/monsters/kobold", {{"index", "kobold"}, {"name", "Kobold"}});
    EXPECT_EQ(awaitTask(SrdService::monster("kobold"))["name"], "Kobold");
    // When both sources fail, the error that comes out is the public one's.
    EXPECT_EQ(failureOf(SrdService::monster("dragon")), "SRD API monsters/dragon -> HTTP 404");
    // Only 200 is success.
    publicHost.answer("api/2014/monsters/imp", {{"index", "imp"}}, 201);
    // 201 arrives with a usable body and is refused all the same.
    EXPECT_EQ(failureOf(SrdService::monster("imp")), "SRD API monsters/imp -> HTTP 201");
    publicHost.answer("data/bestiary/bestiary-xyz.json", Json::object(), 304);
    EXPECT_EQ(failureOf(SrdService::fiveToolsBestiary("bestiary-xyz.json")),
              "5etools mirror bestiary/bestiary-xyz.json -> HTTP 304");

    // Without a community server every request goes to the public source.
    useProxy(false);
    publicHost.answer("api/2014/monsters",
                      {{"results", {{{"index", "rat"}, {"name", "Rat"}}, {{"name", "No index"}}}}});
    // The two monsters fetched through the proxy earlier must not come back after the switch. The
    // entry without an index is dropped, as it could not be fetched later.
    const QList<SrdMonsterRef> publicList = awaitTask(SrdService::monsters());
    EXPECT_EQ(publicList, (QList<SrdMonsterRef>{{"rat", "Rat"}}));
    EXPECT_TRUE(publicHost.asked.contains("api/2014/monsters"));
}

TEST_F(SrdServiceTest, IndexesFromDownloadsAreEncodedAndAFileNameMustStayInItsFolder) {
    useProxy(false);
    publicHost.answer("api/2014/races", {{"results", {{{"index", "half elf?x=1"}}}}});
    // Each listed index becomes part of a detail request. Left as it is, the "?" in "half elf?x=1"
    // would start a query and ask for a different path. Finding the text at position 0 checks the
    // start of the message.
    EXPECT_EQ(failureOf(SrdService::races()).rfind("SRD API races/half%20elf%3Fx%3D1 -> HTTP 404", 0), 0u);
    EXPECT_EQ(publicHost.asked.filter("api/2014/races/half").size(), 1);
    // An index that would climb out of its folder fails the list before anything is fetched.
    publicHost.answer("api/2014/races", {{"results", {{{"index", "elf"}}, {{"index", ".."}}}}});
    const qsizetype asked = publicHost.asked.size();
    EXPECT_EQ(failureOf(SrdService::races()), "unusable reference index");
    // The one extra request is the list itself: "elf" is usable and comes first, yet it is not
    // fetched because ".." spoils the whole list.
    EXPECT_EQ(publicHost.asked.size(), asked + 1);
    EXPECT_EQ(failureOf(SrdService::fiveToolsBestiary("../secrets.json")), "unusable bestiary file name");
}

TEST_F(SrdServiceTest, AFailureIsNotKeptAsAnEmptyListButAFailedTraitIsRemembered) {
    useProxy(false);
    // Both item lists fail: empty now, asked again later.
    EXPECT_TRUE(awaitTask(SrdService::equipmentList()).isEmpty());
    publicHost.answer("api/2014/equipment", {{"results", {{{"index", "club"}, {"name", "Club"}}}}});
    publicHost.answer("api/2014/magic-items",
                      {{"results", {{{"index", "wand"}, {"name", "Amulet"}}, {{"name", "x"}}}}});
    const QList<SrdMonsterRef> items = awaitTask(SrdService::equipmentList());
    // The two lists are merged and sorted by name, so Amulet comes before Club. Each index carries
    // its folder, which equipment() can then use directly. The entry without an index is left out.
    EXPECT_EQ(items, (QList<SrdMonsterRef>{{"magic-items/wand", "Amulet"}, {"equipment/club", "Club"}}));

    EXPECT_TRUE(awaitTask(SrdService::backgrounds()).isEmpty());
    publicHost.answer("api/2014/backgrounds", {{"results", {{{"index", "acolyte"}}}}});
    publicHost.answer("api/2014/backgrounds/acolyte",
                      Json::parse(R"({"name": "Acolyte", "starting_proficiencies": [
                          {"index": "skill-insight", "name": "Skill: Insight"}, {"index": "x", "name": "Tool: Herbalism Kit "}],
                          "feature": {"name": "Shelter", "desc": ["One.", "Two."]}})"));
    const QList<SrdBackground> backgrounds = awaitTask(SrdService::backgrounds());
    ASSERT_EQ(backgrounds.size(), 1);
    // "skill-insight" loses its prefix and counts as a skill; "Tool: Herbalism Kit " loses its
    // prefix and the trailing space and counts as a tool.
    EXPECT_EQ(backgrounds[0].skills, QStringList{"insight"});
    EXPECT_EQ(backgrounds[0].tools, QStringList{"Herbalism Kit"});
    EXPECT_EQ(backgrounds[0].featureDesc, "One.\n\nTwo.");

    EXPECT_EQ(awaitTask(SrdService::traitDesc("lucky")), std::nullopt);
    const int asked = int(publicHost.asked.size());
    publicHost.answer("api/2014/traits/lucky", {{"desc", {"Reroll ones."}}});
    // The host could answer now, but the earlier failure is remembered; the unchanged request
    // count shows that nothing was asked.
    EXPECT_EQ(awaitTask(SrdService::traitDesc("lucky")), std::nullopt);
    EXPECT_EQ(publicHost.asked.size(), asked);

    // An item key with a folder is fetched as it is, with no second try.
    EXPECT_NE(failureOf(SrdService::equipment("equipment/rope")), "no failure");
    EXPECT_FALSE(publicHost.asked.contains("api/2014/magic-items/rope"));
    // Only an item folder and a plain index go out as a path: typed text never does.
    const qsizetype before = publicHost.asked.size();
    for (const char* typed : {"../users/1", "equipment/../../x", "Rope 50/50"})
        EXPECT_NE(failureOf(SrdService::equipment(typed)), "no failure") << typed;
    // "../users/1" does not start with an item folder, "equipment/../../x" has more than a plain
    // index after it, and "Rope 50/50" merely contains a slash. None of them causes a request.
    EXPECT_EQ(publicHost.asked.size(), before);
    publicHost.answer("api/2014/magic-items/orb", {{"name", "Orb"}});
    // A bare index has no folder to go by. Just the magic-items path has an answer, so success
    // shows that this folder is tried as well.
    EXPECT_EQ(awaitTask(SrdService::equipment("orb"))["name"], "Orb");
}

TEST_F(SrdServiceTest, ThePublicSourceGivesUpAfterItsTimeOut) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Connections are accepted and kept but never answered, so nothing from the server ends the
    // request.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    SrdSources sources;
    sources.srdApiBase = QStringLiteral("http://127.0.0.1:%1/api/2014").arg(silent.serverPort());
    sources.http = &http;
    sources.publicTimeoutMs = 5000;
    SrdService::setSources(sources);
    bool failed = false;
    bool done = false;
    // The flags are parameters, not captures: captures live in the lambda object, which is gone
    // after this statement, while parameters are kept in the coroutine frame. The references stay
    // valid because the test waits for done.
    auto waiting = [](bool& failed, bool& done) -> QCoro::Task<> {
        try {
            co_await SrdService::getJson(QStringLiteral("monsters"));
        } catch (const HttpTimeoutError&) {
            failed = true;
        } catch (...) {
        }
        // Reached after any outcome, so a wrong exception shows up as failed being false and not
        // as a wait that runs out.
        done = true;
    }(failed, done);
    ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); }));
    // Moved only once the connection has arrived, so the timeout hits a request that is already
    // out. 5001 is just past the 5000 set above.
    clock.advance(5001);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(failed);
}

TEST(SrdTextTest, TagsEntriesAndSpellIndexes) {
    // A tag is replaced by its text up to the first "|", so "{@spell fireball|PHB}" becomes
    // "fireball". A tag without text disappears, and the spaces around the result are trimmed.
    EXPECT_EQ(SrdService::cleanFiveToolsTags("Cast {@spell fireball|PHB} for {@damage 8d6}. {@b}  "),
              "Cast fireball for 8d6.");
    EXPECT_EQ(SrdService::cleanFiveToolsTags("  plain  "), "plain");
    // A named entry gives its name with a colon as a paragraph of its own, followed by its
    // children.
    EXPECT_EQ(
        SrdService::flattenFiveToolsEntries(Json::parse(R"({"name": "Foo", "entries": ["bar {@i baz}"]})")),
        "Foo:\n\nbar baz");
    EXPECT_EQ(SrdService::flattenFiveToolsEntries(Json::array()), "");
    // With items present the entry text is passed over, and the number among the items is skipped,
    // not converted.
    EXPECT_EQ(
        SrdService::flattenFiveToolsEntries(Json::parse(R"([{"entry": "skipped", "items": ["a", 3, "b"]}])")),
        "a\n\nb");
    // The bracketed source goes together with the space before it, and the apostrophe vanishes
    // without leaving a hyphen.
    EXPECT_EQ(SrdService::spellIndexFromName("Melf's Acid Arrow (PHB)"), "melfs-acid-arrow");
    EXPECT_EQ(SrdService::spellIndexFromName("Antipathy/Sympathy"), "antipathy-sympathy");
    // The name is not trimmed first, so a trailing space turns into a hyphen.
    EXPECT_EQ(SrdService::spellIndexFromName("Light "), "light-");
}

TEST(SrdConvertersTest, ClassesAndRacesFollowTheirReadingRules) {
    const SrdClass fighter = SrdClass::fromJson(Json::parse(R"({
        "index": "fighter", "name": "Fighter",
        "proficiencies": [{"name": "Saving Throw: STR"}, {"name": "Shields"}],
        "starting_equipment": [{"equipment": {"name": "Dagger"}, "quantity": 1},
                               {"equipment": {"name": "Javelin"}, "quantity": 3}],
        "starting_equipment_options": [
            {"desc": "a or b", "from": {"options": [
                {"option_type": "counted_reference", "count": 2, "of": {"name": "Handaxe"}},
                {"option_type": "multiple", "items": [{"option_type": "counted_reference", "of": {"name": "Bow"}},
                                                     {"option_type": "choice", "choice": {"desc": "any simple weapon"}}]}]}},
            {"desc": "nothing", "from": {"options": [{"option_type": "unknown"}]}}],
        "proficiency_choices": [
            {"choose": 1, "from": {"options": [{"item": {"index": "thieves-tools"}}]}},
            {"choose": 2, "from": {"options": [{"item": {"index": "skill-sleight-of-hand"}}, {"item": {"name": "x"}},
                                               {"item": {"index": "skill-athletics"}}]}}]})"));
    // The JSON has no hit_die, so this is the default. A hit_die of the wrong type is an error
    // instead, as the throw below shows.
    EXPECT_EQ(fighter.hitDieSides, 8);
    EXPECT_EQ(fighter.proficiencies, QStringList{"Shields"});
    // A quantity of 1 is written without a prefix.
    EXPECT_EQ(fighter.startingEquipment, (QStringList{"Dagger", "3x Javelin"}));
    // The second group has no option of a known type, so the whole choice is dropped.
    ASSERT_EQ(fighter.equipmentChoices.size(), 1);
    // The parts of a "multiple" option are joined with " + "; a missing count adds no prefix, and
    // a nested choice gives its description.
    EXPECT_EQ(fighter.equipmentChoices[0].options, (QStringList{"2x Handaxe", "Bow + any simple weapon"}));
    // The first choice offers tools and no skills, so the count comes from the second. Its entry
    // without an index is skipped, and hyphens become underscores in the skill keys.
    EXPECT_EQ(fighter.skillChoiceCount, 2);
    EXPECT_EQ(fighter.skillOptions, (QStringList{"sleight_of_hand", "athletics"}));
    EXPECT_FALSE(fighter.spellcaster);
    EXPECT_THROW(SrdClass::fromJson(Json::parse(R"({"hit_die": "d10"})")), JsonFormatError);

    const SrdRace srd = SrdRace::fromJson(Json::parse(R"({"index": "x", "ability_bonuses": [
        {"ability_score": {"index": "dex"}, "bonus": 0}, {"ability_score": {}, "bonus": 2}]})"));
    EXPECT_EQ(srd.speed, 30);
    // A bonus of 0 is kept here, while one without an ability index is dropped. The 5etools
    // conversion below differs: it leaves out "con": 0.
    EXPECT_EQ(srd.abilityBonuses, (QMap<QString, qint64>{{"dex", 0}}));

    const SrdRace tools = SrdService::fiveToolsRaceToSrd(Json::parse(R"({"name": "Sea Elf", "source": "MPMM",
        "ability": [{"dex": 2, "con": 0}], "size": ["H"], "speed": {"swim": 30},
        "entries": [{"name": "Child of the Sea"}, "text", {"name": ""}],
        "languageProficiencies": [{"common": true, "anyStandard": 1, "elvish": true}]})"));
    // Built from the name and the source, so the same race from two books gets two indexes.
    EXPECT_EQ(tools.index, "custom-sea-elf-mpmm");
    EXPECT_EQ(tools.name, "Sea Elf (MPMM)");
    // "H" is not among the sizes the converter knows, and the result is empty rather than the raw
    // letter.
    EXPECT_EQ(tools.size, "");
    // Swimming speed does not stand in for walking speed, which falls back to 30.
    EXPECT_EQ(tools.speed, 30);
    EXPECT_EQ(tools.abilityBonuses, (QMap<QString, qint64>{{"dex", 2}}));
    EXPECT_EQ(tools.traits, QStringList{"Child of the Sea"});
    // Only keys set to true name a language; the number under anyStandard is not one.
    EXPECT_EQ(tools.languages, (QStringList{"Common", "Elvish"}));

    const auto race = [](const char* index, const char* name) {
        SrdRace made;
        made.index = index;
        made.name = name;
        return made;
    };
    // Custom races are shared static state, so they are cleared before the test and again after
    // it.
    SrdService::clearCaches();
    // The repeated race is dropped, and so is the third one: its index differs, but the name is
    // already taken.
    SrdService::addCustomRaces({tools, tools, race("other", "Sea Elf (MPMM)")});
    // A later call adds to the races already there instead of replacing them.
    SrdService::addCustomRaces({race("new", "Orc")});
    const QList<SrdRace> races = awaitTask(SrdService::races());
    ASSERT_EQ(races.size(), 2);
    EXPECT_EQ(races[1].name, "Orc");
    SrdService::clearCaches();

    const SrdBackground background = SrdService::ftBackground(Json::parse(R"({"name": "Sailor",
        "skillProficiencies": [{"athletics": true, "sleight of hand": true, "any": 1}],
        "languageProficiencies": [{"anyStandard": 2, "x": true}],
        "entries": [{"type": "list", "items": ["a"]}, {"name": "Ship's Passage", "entries": ["Free {@b passage}.", {"x": 1}]}]})"));
    // As with languages, a number such as "any": 1 is not taken as a skill.
    EXPECT_EQ(background.skills, (QStringList{"athletics", "sleight_of_hand"}));
    EXPECT_EQ(background.languageChoiceCount, 2);
    // The unnamed list comes first and is passed over in favour of the named entry.
    EXPECT_EQ(background.featureName, "Ship's Passage");
    // The tag stays in the text here, unlike in flattenFiveToolsEntries, and the object without
    // text adds nothing.
    EXPECT_EQ(background.featureDesc, "Free {@b passage}.");
}

TEST(SrdConvertersTest, MonstersBecomeNpcSheets) {
    const Json srd =
        SrdService::monsterToSheet(Json::parse(R"({"name": "Owl", "size": "Tiny", "type": "beast",
        "challenge_rating": 0.125, "hit_points": 1, "speed": {"walk": "40 ft., climb 30 ft."},
        "actions": [{"name": "Talons", "desc": "Hit.", "attack_bonus": 3,
                     "damage": [{"damage_dice": "2d6"}, {"choose": 1}, {"damage_dice": "1d8"}]}]})"));
    EXPECT_EQ(srd["race"], "Tiny beast");
    EXPECT_EQ(srd["class_name"], "PK 0.125");
    // The leading number of the walk text is used; the climbing speed after it is ignored.
    EXPECT_EQ(srd["speed"], 40);
    EXPECT_EQ(srd["abilities"]["dex"], 10);
    EXPECT_EQ(srd["armor_class"], 10);
    EXPECT_FALSE(srd.contains("features"));
    // The damage entry that holds a choice has no dice and is skipped, and the other two are
    // joined.
    EXPECT_EQ(srd["actions"][0]["damage_dice"], "2d6 + 1d8");
    EXPECT_EQ(srd["actions"][0]["kind"], "akcja");
    EXPECT_EQ(SrdService::monsterToSheet(Json::object())["speed"], 30);
    EXPECT_FALSE(SrdService::monsterToSheet(Json::object()).contains("actions"));
    EXPECT_THROW(SrdService::monsterToSheet(Json::parse(R"({"hit_points": "many"})")), JsonFormatError);

    const Json tools = SrdService::fiveToolsMonsterToSheet(Json::parse(R"({"name": "Wolf", "size": ["M"],
        "type": {"type": "beast"}, "cr": {"lair": "1"}, "hp": {"average": 11.5}, "speed": {"walk": {"number": 40}},
        "action": [{"name": "Bite", "entries": ["{@hit -1} to hit, {@damage 2d4 + 2} and {@damage 1d6}."]}]})"));
    EXPECT_EQ(tools["race"], "[M] beast");
    // A challenge rating object without a plain rating gives "?"; the lair value is not used
    // instead.
    EXPECT_EQ(tools["class_name"], "PK ?");
    // The average of 11.5 is cut to a whole number, not rounded up.
    EXPECT_EQ(tools["hp"]["max"], 11);
    EXPECT_EQ(tools["speed"], 40);
    EXPECT_EQ(tools["actions"][0]["attack_bonus"], -1);
    // The bonus comes from the hit tag, and each damage tag gives one dice term with its inner
    // spaces removed. The description below keeps those spaces.
    EXPECT_EQ(tools["actions"][0]["damage_dice"], "2d4+2 + 1d6");
    EXPECT_EQ(tools["actions"][0]["desc"], "-1 to hit, 2d4 + 2 and 1d6.");
    const Json bare = SrdService::fiveToolsMonsterToSheet(Json::object());
    // An empty monster still gets an actions key here, while monsterToSheet leaves the key out.
    EXPECT_TRUE(bare["actions"].empty());
    EXPECT_FALSE(bare.contains("features"));
}

TEST_F(SrdServiceTest, PictureAddressesAreJoinedWithOneSeparator) {
    EXPECT_EQ(SrdService::monsterImageUrl({{"image", "   "}}), std::nullopt);
    // The picture path is joined to the host and not to the API base, so "2014" does not appear in
    // the result. The leading slash may be present or missing.
    EXPECT_EQ(SrdService::monsterImageUrl({{"image", "/api/images/monsters/owl.png"}}),
              publicHost.base("api/images/monsters/owl.png"));
    EXPECT_EQ(SrdService::monsterImageUrl({{"image", "api/images/monsters/owl.png"}}),
              publicHost.base("api/images/monsters/owl.png"));
    // The token base already ends in a slash. The source is the folder, and the space in the name
    // is encoded.
    EXPECT_EQ(SrdService::fiveToolsTokenUrl({{"name", "Giant Owl"}, {"source", "MM"}}),
              "https://img.example/bestiary/tokens/MM/Giant%20Owl.webp");
    EXPECT_EQ(SrdService::fiveToolsTokenUrl({{"name", "Owl"}}), std::nullopt);
}

TEST_F(SrdServiceTest, SpellsLevelsAndSubclassesFromBothSources) {
    useProxy(false);
    publicHost.answer("api/2014/classes/wizard/spells",
                      {{"results",
                        {{{"index", "shield"}, {"name", "Shield"}, {"level", 1}},
                         {{"index", "light"}, {"name", "light"}, {"level", 0}},
                         {{"index", "alarm"}, {"name", "Alarm"}, {"level", 1}},
                         {{"name", "No index"}}}}});
    QStringList names;
    for (const SrdSpellRef& spell : awaitTask(SrdService::classSpells("wizard")))
        names << spell.name;
    // Sorted by level first and then by name, so the level 0 spell comes before Alarm.
    EXPECT_EQ(names, (QStringList{"light", "Alarm", "Shield"}));

    publicHost.answer("api/2014/classes/wizard/levels/3",
                      Json::parse(R"({"spellcasting": {"cantrips_known": 3, "spell_slots_level_1": 4,
                          "spell_slots_level_2": 2, "spell_slots_level_3": 0},
                          "features": [{"index": "arcane-recovery", "name": "Arcane Recovery"},
                                       {"index": "missing", "name": "Gone"}, {"name": ""}]})"));
    publicHost.answer("api/2014/features/arcane-recovery", {{"desc", {"Regain", "slots."}}});
    const SrdCasting casting = awaitTask(SrdService::classLevelCasting("wizard", 3));
    EXPECT_EQ(casting.cantrips, 3);
    // Absent is kept apart from zero: there is no count of known spells in the JSON.
    EXPECT_EQ(casting.known, std::nullopt);
    // Keys are the level numbers from the field names, and a level with 0 slots is left out.
    EXPECT_EQ(casting.spellSlots, (QMap<QString, qint64>{{"1", 4}, {"2", 2}}));
    // Each description is fetched separately. The feature whose fetch fails keeps its bare name,
    // and the one without a name is dropped.
    EXPECT_EQ(awaitTask(SrdService::classLevelFeatures("wizard", 3)),
              (QStringList{"Arcane Recovery: Regain slots.", "Gone"}));
    publicHost.answer("api/2014/classes/wizard/levels/1", Json::object());
    const SrdCasting none = awaitTask(SrdService::classLevelCasting("wizard", 1));
    EXPECT_EQ(none.cantrips, std::nullopt);
    EXPECT_TRUE(none.spellSlots.isEmpty());

    publicHost.answer("api/2014/subclasses/lore", Json::parse(R"({"spells": [
        {"prerequisites": [{"index": "bard-1"}], "spell": {"name": "Early"}},
        {"prerequisites": [{"index": "bard-3"}], "spell": {"name": "Late"}},
        {"prerequisites": [], "spell": {"name": "Never"}}]})"));
    // The number after the hyphen is the level needed: 1 is within 2, while 3 is not. A spell
    // without prerequisites is not listed at all.
    EXPECT_EQ(awaitTask(SrdService::subclassSpells("lore", 2)), QStringList{"Early"});

    publicHost.answer("data/spells/index.json", {{"PHB", "spells-phb.json"}});
    publicHost.answer("data/spells/spells-phb.json", Json::parse(R"({"spell": [
        {"name": "Zap", "level": 1, "classes": {"fromClassList": [{"name": "Wizard"}]}, "entries": ["A {@b bolt}."]},
        {"name": "Ash", "level": 1, "classes": {"fromClassList": [{"name": "Druid"}]}, "entries": []}]})"));
    publicHost.answer("data/spells/sources.json",
                      {{"PHB", {{"Zap", {{"class", {{{"name", "Sorcerer"}}}}}}}}});
    // The result is sorted by name, so Ash comes first although the file starts with Zap. Where
    // sources.json lists a spell, its classes replace the spell's own, so Zap belongs to the
    // sorcerer and not to the wizard; Ash is not listed there and keeps druid.
    const QList<SrdSpellRef> spells = awaitTask(SrdService::fiveToolsSpells("spells-phb.json", "PHB"));
    ASSERT_EQ(spells.size(), 2);
    EXPECT_EQ(spells[0].index, "ft-ash");
    EXPECT_EQ(spells[0].classes, QSet<QString>{"druid"});
    EXPECT_EQ(spells[1].classes, QSet<QString>{"sorcerer"});
    // The source leads to its file through index.json, and the spell name is matched without
    // regard to case. Empty entries and a source missing from the index both give no description.
    EXPECT_EQ(awaitTask(SrdService::fiveToolsSpellDesc("PHB", "zap")), "A bolt.");
    EXPECT_EQ(awaitTask(SrdService::fiveToolsSpellDesc("PHB", "Ash")), std::nullopt);
    EXPECT_EQ(awaitTask(SrdService::fiveToolsSpellDesc("XGE", "Zap")), std::nullopt);

    publicHost.answer("data/class/class-bard.json", Json::parse(R"({
        "subclass": [{"name": "College of Lore", "shortName": "Lore", "source": "PHB"}, {"name": "No short"},
                     {"shortName": "Swords"}],
        "subclassFeature": [{"name": "Cutting Words", "subclassShortName": "Lore", "level": 3, "entries": ["Use {@dice 1d6}."]},
                            {"name": "Magical Secrets", "subclassShortName": "Lore", "level": 6, "entries": ["Learn."]},
                            {"name": "Other", "subclassShortName": "lore", "level": 6}]})"));
    // The short name is the key, so an entry without one is dropped. A missing full name falls
    // back to the short one, and a missing source is shown as "?".
    EXPECT_EQ(awaitTask(SrdService::fiveToolsSubclasses("bard")),
              (QList<SrdPair>{{"Lore", "College of Lore (PHB)"}, {"Swords", "Swords (?)"}}));
    // The level must match exactly: asking for 6 does not bring in the level 3 feature. The
    // feature filed under "lore" in lower case is not returned either.
    EXPECT_EQ(awaitTask(SrdService::fiveToolsSubclassFeatures("bard", "Lore", 6)),
              QStringList{"Magical Secrets: Learn."});
    EXPECT_EQ(awaitTask(SrdService::fiveToolsSubclassFeatures("bard", "Lore", 3)),
              QStringList{"Cutting Words: Use 1d6."});
}
