/*
 * Runs the character and encounter services and their providers against the dev server. The app's
 * own user is game master of "g1" and acts through the services, where a refusal or failure shows
 * as a fallback value: an empty optional, an empty list or a plain bool. A second user, the
 * player, sends raw requests, so those tests see the status codes. The provider tests count
 * requests to tell a reload from a kept value, and wait for conditions because events arrive later
 * than the call that caused them.
 */
#include "tests/features/dnd/tabletop_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::PeerUser;
using belmiq::testing::TabletopTest;
using belmiq::testing::waitUntil;

namespace {

class TabletopServicesTest : public TabletopTest {
protected:
    void SetUp() override {
        TabletopTest::SetUp();
        player = &addPeer("player@example.com");
        // Making the app's user the game master gives the service calls the wider rights, while
        // the player stands for an ordinary member.
        addGameChannel("g1", userId());
    }
    PeerUser* player = nullptr;
};

} // namespace

TEST_F(TabletopServicesTest, CharactersAreCreatedChangedAndDeletedByTheRightPeople) {
    Json sheet = Json::object();
    sheet["class_name"] = "Wizard";
    sheet["level"] = 2;
    const std::optional<Character> created = awaitTask(characterService.createCharacter("g1", "Aria", sheet));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->ownerUserId, userId());
    EXPECT_EQ(created->className(), "Wizard");
    EXPECT_TRUE(created->updatedAt);

    // Only the fields that are set change. The sheet is left out here, so the class is still
    // Wizard afterwards.
    CharacterChanges renamed;
    renamed.name = "Aria the Bold";
    renamed.ownerUserId = player->userId();
    const std::optional<Character> updated =
        awaitTask(characterService.updateCharacter(created->id, renamed));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name, "Aria the Bold");
    EXPECT_EQ(updated->ownerUserId, player->userId());
    EXPECT_EQ(updated->className(), "Wizard");

    // The player owns it now but may not hand it on; the game master may delete it.
    EXPECT_EQ(player->request("PATCH", "/characters/" + created->id, {{"owner_user_id", "someone"}}).first,
              403);
    EXPECT_EQ(player->request("PATCH", "/characters/" + created->id, {{"name", "Mine"}}).first, 200);
    // Taken after the earlier patches, so an equal count below shows that an empty set of changes
    // is answered without a request.
    const int patches = requests("PATCH /characters/" + created->id);
    EXPECT_EQ(awaitTask(characterService.updateCharacter(created->id, {})), std::nullopt);
    EXPECT_EQ(requests("PATCH /characters/" + created->id), patches);
    EXPECT_TRUE(awaitTask(characterService.deleteCharacter(created->id)));
    // The character is already gone, so the second deletion reports false.
    EXPECT_FALSE(awaitTask(characterService.deleteCharacter(created->id)));
    EXPECT_TRUE(awaitTask(characterService.listCharacters("g1")).isEmpty());
    // Not a game channel: the fallbacks.
    EXPECT_EQ(awaitTask(characterService.createCharacter("c1", "Nobody", Json::object())), std::nullopt);
    // The fallback is true, so a failed read does not take the option to create away from players;
    // the server still decides when they try.
    EXPECT_TRUE(awaitTask(characterService.playersMayCreate("c1")));
}

TEST_F(TabletopServicesTest, TheGameMasterDecidesWhetherPlayersCreateAndHiddenCharactersStayHidden) {
    // Players may create characters until the game master says otherwise.
    EXPECT_TRUE(awaitTask(characterService.playersMayCreate("g1")));
    EXPECT_EQ(
        player->request("POST", "/channels/g1/characters", {{"name", "Brook"}, {"data", Json::object()}})
            .first,
        201);
    EXPECT_EQ(
        player->request("PUT", "/channels/g1/character-settings", {{"players_may_create", false}}).first,
        403);
    EXPECT_TRUE(awaitTask(characterService.setPlayersMayCreate("g1", false)));
    // Read back from the server. Only new characters are refused from here on; Brook, made
    // earlier, stays.
    EXPECT_FALSE(awaitTask(characterService.playersMayCreate("g1")));
    EXPECT_EQ(
        player->request("POST", "/channels/g1/characters", {{"name", "Second"}, {"data", Json::object()}})
            .first,
        403);

    // An NPC without a visibility counts as hidden, so this one must be missing from the player's
    // list, while the next one names "summary" and is shown.
    seedCharacter("g1", userId(), "Lurker", {{"is_npc", true}});
    seedCharacter("g1", userId(), "Shown", {{"is_npc", true}, {"visibility", "summary"}});
    const auto [status, answer] = player->request("GET", "/channels/g1/characters");
    ASSERT_EQ(status, 200);
    QStringList seen;
    for (const Json& character : answer["characters"])
        seen << QString::fromStdString(character["name"].get<std::string>());
    EXPECT_EQ(seen, (QStringList{"Brook", "Shown"}));
    // The game master gets all three: Brook, Lurker and Shown.
    EXPECT_EQ(awaitTask(characterService.listCharacters("g1")).size(), 3);
}

TEST_F(TabletopServicesTest, AWronglyTypedCharacterFailsTheWholeListToItsFallback) {
    seedCharacter("g1", userId(), "Fine", Json::object());
    // The numeric name makes reading this record throw. The whole list then becomes empty, so the
    // good character seeded before it is lost from the answer as well.
    state().tabletop.characters.push_back({{"id", "bad"}, {"channel_id", "g1"}, {"name", 12}});
    EXPECT_TRUE(awaitTask(characterService.listCharacters("g1")).isEmpty());
}

TEST_F(TabletopServicesTest, TheEncounterIsWrittenBareAndReadFromItsWrapper) {
    // No encounter reads as an empty optional, which is not the same as one that exists with
    // default values, as further down.
    EXPECT_EQ(awaitTask(encounterService.getEncounter("g1")), std::nullopt);
    const QString aria = seedCharacter("g1", player->userId(), "Aria", Json::object());
    Encounter encounter;
    encounter.started = true;
    encounter.participants = {{aria, "Aria", QString(), std::nullopt, false},
                              {"npc", "Goblin", QString(), 12, true}};
    EXPECT_TRUE(awaitTask(encounterService.putEncounter("g1", encounter)));
    // The request carries the encounter itself, and the server stores it under "data". Comparing
    // the text shows that nothing was added or reordered on the way.
    EXPECT_EQ(state().tabletop.encounters["g1"]["data"].dump(), encounter.toJson().dump());
    // The owner rolls for their own character only; the game master for anyone.
    EXPECT_EQ(player
                  ->request("POST", "/channels/g1/encounter/initiative",
                            {{"character_id", "npc"}, {"initiative", 3}})
                  .first,
              403);
    EXPECT_EQ(player
                  ->request("POST", "/channels/g1/encounter/initiative",
                            {{"character_id", aria.toStdString()}, {"initiative", 17}})
                  .first,
              200);
    // The player may send in a roll for their own character but may not write the encounter as a
    // whole.
    EXPECT_EQ(player->request("PUT", "/channels/g1/encounter", encounter.toJson()).first, 403);
    const std::optional<Encounter> read = awaitTask(encounterService.getEncounter("g1"));
    ASSERT_TRUE(read);
    // The player's roll changed this one value inside the stored encounter, without the game
    // master writing it again.
    EXPECT_EQ(read->participants[0].initiative, 17);
    EXPECT_TRUE(awaitTask(encounterService.setInitiative("g1", "npc", 5)));
    // An id that is not among the participants is refused, not added.
    EXPECT_FALSE(awaitTask(encounterService.setInitiative("g1", "nobody", 5)));

    // A wrapper without its data reads as a fresh encounter.
    state().tabletop.encounters["g1"] = {{"channel_id", "g1"}};
    const std::optional<Encounter> bare = awaitTask(encounterService.getEncounter("g1"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->started);
    EXPECT_EQ(bare->round, 1);
    EXPECT_TRUE(awaitTask(encounterService.deleteEncounter("g1")));
    EXPECT_EQ(awaitTask(encounterService.getEncounter("g1")), std::nullopt);
}

TEST_F(TabletopServicesTest, ChannelValuesReloadOnTheirOwnChannelsEventsOnly) {
    addGameChannel("g2", userId());
    QObject view;
    // Both channels are watched, so events for "g2" are followed too and have to be kept apart
    // from those for "g1".
    providers.watch("g1", &view);
    providers.watch("g2", &view);
    Provider<QList<Character>>& characters = providers.characters("g1");
    Provider<std::optional<Encounter>>& encounter = providers.encounter("g1");
    characters.ensure();
    encounter.ensure();
    providers.playersMayCreate("g1").ensure();
    // The first loads must be over before the counts below are taken, or they would be mistaken
    // for reloads.
    ASSERT_TRUE(waitUntil([&] { return characters.hasValue() && encounter.hasValue(); }));
    // The players' setting is read through this same request, so one character event on the
    // channel raises the count by two.
    const int lists = requests("GET /channels/g1/characters");
    const int encounters = requests("GET /channels/g1/encounter");

    ASSERT_EQ(
        player->request("POST", "/channels/g1/characters", {{"name", "Brook"}, {"data", Json::object()}})
            .first,
        201);
    ASSERT_TRUE(waitUntil([&] { return characters.value() && characters.value()->size() == 1; }));
    // Both the list and the players' setting are read again; the encounter is not.
    EXPECT_TRUE(waitUntil([&] { return requests("GET /channels/g1/characters") == lists + 2; }));
    EXPECT_EQ(requests("GET /channels/g1/encounter"), encounters);

    ASSERT_EQ(
        player->request("POST", "/channels/g2/characters", {{"name", "Elsewhere"}, {"data", Json::object()}})
            .first,
        201);
    // This change comes after the one on "g2". Waiting until it shows gives the earlier event time
    // to arrive, and only then is the list's count compared.
    Encounter started;
    started.started = true;
    EXPECT_TRUE(awaitTask(encounterService.putEncounter("g1", started)));
    ASSERT_TRUE(
        waitUntil([&] { return encounter.value() && *encounter.value() && (*encounter.value())->started; }));
    // Neither the character on "g2" nor the encounter on "g1" has caused another read of this
    // list.
    EXPECT_EQ(requests("GET /channels/g1/characters"), lists + 2);
}

TEST_F(TabletopServicesTest, TheNotifierRefreshesWhatItChangedAndAnEntryEndsWithItsLastWatcher) {
    // Held by pointer so that the watcher can be destroyed halfway through the test.
    auto view = std::make_unique<QObject>();
    providers.watch("g1", view.get());
    providers.characters("g1").ensure();
    ASSERT_TRUE(waitUntil([&] { return providers.characters("g1").hasValue(); }));
    const int lists = requests("GET /channels/g1/characters");
    CharacterNotifier& notifier = providers.notifier();

    // Nothing to send: no request, yet the list is read again.
    EXPECT_EQ(awaitTask(notifier.update("g1", "nobody", {})), std::nullopt);
    // The notifier refreshes after an update even when the service had nothing to send, so exactly
    // one more read is expected.
    EXPECT_TRUE(waitUntil([&] { return requests("GET /channels/g1/characters") == lists + 1; }));
    // A failed creation refreshes nothing of its own.
    EXPECT_EQ(awaitTask(notifier.create("g1", "  ", Json::object())), std::nullopt);
    EXPECT_FALSE(awaitTask(characterService.setPlayersMayCreate("g9", true)));

    // The watch is tied to this object's lifetime, so destroying the last watcher ends it without
    // a separate call.
    view.reset();
    EXPECT_FALSE(providers.isWatched("g1"));
    const int before = requests("GET /channels/g1/characters");
    ASSERT_EQ(player->request("POST", "/channels/g1/characters", {{"name", "Late"}, {"data", Json::object()}})
                  .first,
              201);
    // The player connects to see the next event. Its arrival shows that the server did send one,
    // so an unchanged count means the app no longer reacts, not that nothing was sent.
    ASSERT_TRUE(player->connectSocket());
    player->request("POST", "/channels/g1/characters", {{"name", "Later"}, {"data", Json::object()}});
    ASSERT_TRUE(player->waitForEvent("character_updated"));
    EXPECT_EQ(requests("GET /channels/g1/characters"), before);
}

TEST_F(TabletopServicesTest, AWhisperReachesOnlyTheMembersItNames) {
    PeerUser& other = addPeer("other@example.com");
    ASSERT_TRUE(player->connectSocket());
    ASSERT_TRUE(other.connectSocket());
    // The player is named twice on purpose of the check below: one whisper must arrive, not two.
    const auto [status, answer] =
        other.request("POST", "/channels/g1/whispers",
                      {{"to_user_ids", {player->userId().toStdString(), player->userId().toStdString()}},
                       {"content", "**psst**"}});
    ASSERT_EQ(status, 200) << answer.dump();
    ASSERT_TRUE(player->waitForEvent("game_whisper"));
    const Json whisper = player->eventsOf("game_whisper").first();
    EXPECT_EQ(whisper["channel_id"], "g1");
    EXPECT_EQ(whisper["from_user_id"], other.userId().toStdString());
    // The bold marks are passed on as written; the server does not strip them.
    EXPECT_EQ(whisper["content"], "**psst**");
    EXPECT_EQ(player->eventsOf("game_whisper").size(), 1);
    // Another member's socket got nothing, nor did the sender's.
    other.request("POST", "/channels/g1/messages", {{"content", "flush"}});
    // The message is sent after the whisper, so once it arrives on the sender's own socket, a
    // whisper meant for that socket would have come before it.
    ASSERT_TRUE(other.waitForEvent("new_message"));
    EXPECT_TRUE(other.eventsOf("game_whisper").isEmpty());
}

TEST_F(TabletopServicesTest, AssignableMembersAreNamedByNicknameOrProfile) {
    // The spaces round the nickname must be trimmed off.
    community.state().members["m-nick"] = {{"nickname", "  Nicky  "}};
    community.state().members[player->userId().toStdString()] = {{"nickname", "   "}};
    community.state().members["u-unknown"] = Json::object();
    const QList<MemberEntry> members = awaitTask(characterService.listMembers());
    QHash<QString, QString> byId;
    // An entry holds the name first and the id second, so the two are swapped to look names up by
    // id.
    for (const MemberEntry& member : members)
        byId.insert(member.second, member.first);
    EXPECT_EQ(byId.value("m-nick"), "Nicky");
    // A blank nickname names the member from the profile; no profile leaves the id.
    EXPECT_FALSE(byId.value(player->userId()).trimmed().isEmpty());
    EXPECT_EQ(byId.value("u-unknown"), "u-unknown");
}

TEST_F(TabletopServicesTest, AChannelWatchedBeforeItsSocketListensOnceTheSocketComes) {
    // The function answers null, so the watch below finds no socket to listen on and has to be
    // remembered until one comes.
    TabletopProviders early(characterService, encounterService, [] { return nullptr; });
    QObject view;
    early.watch("g1", &view);
    Provider<std::optional<Encounter>>& encounter = early.encounter("g1");
    encounter.ensure();
    // The value is loaded, still without an encounter, before the socket exists. The started
    // encounter seen at the end can therefore only come from a reload after an event.
    ASSERT_TRUE(waitUntil([&] { return encounter.hasValue(); }));
    // Hands over the socket after the watch was set up; the channel must be hooked to it without a
    // second call to watch.
    early.followSocket(config.communityWs());
    Encounter started;
    started.started = true;
    EXPECT_TRUE(awaitTask(encounterService.putEncounter("g1", started)));
    EXPECT_TRUE(
        waitUntil([&] { return encounter.value() && *encounter.value() && (*encounter.value())->started; }));
}
