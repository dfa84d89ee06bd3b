/*
 * Drives the tabletop widgets (character panel, sidebar, dice box, initiative bar, monster picker,
 * roll dialog) as a user would and compares what they show with what the test server holds. A case
 * seeds channels and characters first, then builds the widget, then waits until its providers have
 * answered, because a widget examined earlier would still lack its data. Changes go both ways: a
 * widget's action is checked in the server's state and messages, and a change by a second user has
 * to show up in the widget. Roll visibility, dialog memory, SRD sources and the palette are static
 * and shared between cases, so the cases that change them set them again before ending.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/dice_box.h"
#include "features/dnd/widgets/game_channel_panel.h"
#include "features/dnd/widgets/game_sidebar.h"
#include "features/dnd/widgets/initiative_bar.h"
#include "features/dnd/widgets/monster_picker_dialog.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/whisper_listener.h"
#include "tests/features/dnd/tabletop_fixture.h"
#include "tests/support/hostile_text.h"
#include "tests/support/theme_switch_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// Searches the whole tree below root, not just direct children, and gives the first match of that
// type and name, or null. Absence is therefore tested with EXPECT_FALSE(child(...)), while root
// itself must not be null.
template <typename T = QWidget> T* child(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

QString labelText(QWidget* root, const QString& name) {
    auto* label = child<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// For names that repeat, such as one character_subtitle per tile. Labels with empty text are kept,
// so the positions in the list still line up with the tiles.
QStringList texts(QWidget* root, const QString& name) {
    QStringList found;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        found << label->text();
    return found;
}

// Finds a dialog that a widget opened by itself and for which the test holds no pointer. Hidden
// ones are passed over, so a dialog that was closed but not yet deleted does not count as shown.
QWidget* shownDialog(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// Adds a second user to the tabletop fixture. Whether the app's user is game master or player is
// decided in each case by the owner id given to addGameChannel: userId() makes them the game
// master, player->userId() a player.
class TabletopViewsTest : public belmiq::testing::TabletopTest {
protected:
    void SetUp() override {
        TabletopTest::SetUp();
        // The base set-up has to run first, since the peer is added to what it prepares. Dropping
        // the cached profiles makes a case look names up again instead of reusing those of an
        // earlier one.
        player = &addPeer("player@example.com");
        profiles.invalidateAll();
    }
    // Seed the channel, its characters and any profiles before calling this, as the panel asks for
    // them when it is built. If the wait times out, the case is marked as failed but still gets
    // the panel, so the checks after it run as well.
    std::unique_ptr<GameChannelPanel> panel(const QString& channelId) {
        auto made = std::make_unique<GameChannelPanel>(gameChannel(channelId), providers, profiles);
        made->resize(300, 700);
        made->show();
        // Each answer rebuilds the whole panel, so a case looks at it once both have come.
        EXPECT_TRUE(waitUntil([&] {
            // The characters must really have arrived, because callers read
            // providers.characters(...).value() right afterwards. The permission to create merely
            // has to have stopped loading.
            return providers.characters(channelId).hasValue() &&
                   !providers.playersMayCreate(channelId).isLoading();
        }));
        return made;
    }
    // Not owned here. Set anew in SetUp for each case, null before that.
    PeerUser* player = nullptr;
};

} // namespace

// The three characters are seeded in the order in which they are later read by index: Mine is 0,
// Brook is 1, the goblin is 2. Changing that order means changing the indexes below.
TEST_F(TabletopViewsTest, TheGameMasterSeesThreeSectionsAndManagesThem) {
    addGameChannel("g1", userId());
    seedCharacter("g1", userId(), "Mine", {{"class_name", "Wizard"}, {"level", 1}, {"xp", 300}});
    seedCharacter("g1", player->userId(), "Brook", {{"level", 2}, {"hp", {{"current", 3}, {"max", 12}}}});
    const QString goblin =
        seedCharacter("g1", userId(), "Goblin", {{"is_npc", true}, {"conditions", {"prone", "x"}}});
    server->state().profiles[player->userId().toStdString()] = {{"display_name", "Robin"}};
    auto view = panel("g1");
    EXPECT_EQ(labelText(view.get(), "game_panel_section_0"), "MY CHARACTER (1)");
    EXPECT_EQ(labelText(view.get(), "game_panel_section_1"), "PLAYER CHARACTERS (1)");
    EXPECT_EQ(labelText(view.get(), "game_panel_section_2"), "NPCS AND MONSTERS (1)");
    EXPECT_TRUE(child(view.get(), "game_panel_gm_header"));
    EXPECT_TRUE(child(view.get(), "game_panel_add_monster"));
    // The goblin has neither class nor level and its tile names no owner, so the subtitle label
    // exists but is empty.
    EXPECT_EQ(labelText(child(view.get(), "character_tile_" + goblin), "character_subtitle"), "");
    EXPECT_TRUE(
        labelText(child(view.get(), "character_tile_" + goblin), "character_conditions").contains("Prone"));
    // The owner's name arrives from the profile; the level-up hint shows for the earned xp.
    ASSERT_TRUE(
        waitUntil([&] { return texts(view.get(), "character_subtitle").join("|").contains("played by:"); }));
    const QStringList subtitles = texts(view.get(), "character_subtitle");
    // Level 1 with 300 xp has earned level 2, hence the hint. Brook below has no class_name, so
    // that subtitle starts with the level, and no xp, so it carries no hint.
    EXPECT_EQ(subtitles[0], "Wizard • Lvl. 1 • ⬆ LEVEL UP!");
    EXPECT_EQ(subtitles[1], "Lvl. 2 • played by: Robin");
    EXPECT_EQ(labelText(view.get(), "character_hp"), "3/12");
    // The game master rolls as any character, NPCs included.
    ASSERT_TRUE(view->diceBox());
    auto* rollAs = child<QComboBox>(view->diceBox(), "dice_roll_as");
    ASSERT_TRUE(rollAs);
    // Three characters plus one entry that is not a character.
    EXPECT_EQ(rollAs->count(), 4);

    // Copied out of the provider, so brook stays usable after the updates below replace the list.
    const Character brook = providers.characters("g1").value()->at(1);
    EXPECT_EQ(view->menuEntries(brook), (QStringList{"edit", "assign", "xp", "delete"}));
    const Character npc = providers.characters("g1").value()->at(2);
    // An NPC gets the same entries as a player's character except "xp".
    EXPECT_EQ(view->menuEntries(npc), (QStringList{"edit", "assign", "delete"}));

    // No amount, no change and no announcement; a real one is stored, then announced.
    awaitTask(view->grantXpAmount(brook, 0));
    EXPECT_TRUE(messagesIn("g1").isEmpty());
    // Brook was seeded without xp, which counts as 0: 0 + (-50) = -50. Neither the amount nor the
    // total is held at zero, and the message repeats both numbers.
    awaitTask(view->grantXpAmount(brook, -50));
    EXPECT_EQ(state().tabletop.character(brook.id)->at("data")["xp"], -50);
    ASSERT_EQ(messagesIn("g1").size(), 1);
    EXPECT_EQ(messagesIn("g1")[0]["content"], "⭐ **Brook** gains **-50 XP** (total: -50)");
    // A refused update is not announced.
    state().tabletop.characters.erase(state().tabletop.characters.begin() + 1);
    // Brook has just been erased from the server while the view still works with its copy, so the
    // update fails there. The message count has to stay at the 1 from the grant before.
    awaitTask(view->grantXpAmount(brook, 100));
    EXPECT_EQ(messagesIn("g1").size(), 1);
}

// Each text is used as a name and as a condition of the same NPC, so both labels of a tile are
// tested against it at once.
TEST_F(TabletopViewsTest, CharacterNamesAndConditionsInMarkupAreShownAsWritten) {
    addGameChannel("g1", userId());
    const QStringList hostile = belmiq::testing::hostileTexts();
    for (const QString& name : hostile)
        seedCharacter("g1", userId(), name, {{"is_npc", true}, {"conditions", {name.toStdString()}}});
    auto view = panel("g1");
    // Lets pending layout work run before the width is measured; a panel widened by a long text
    // would otherwise not show it yet.
    QCoreApplication::processEvents();
    // The 50 KB name and condition stay inside their tiles instead of widening the panel.
    EXPECT_EQ(view->width(), 300);
    for (const QString& name : hostile) {
        // Names the text in a failure message, cut to 40 characters because one of them is 50 KB
        // long.
        SCOPED_TRACE(name.left(40).toStdString());
        // shownAsWritten answers with an empty string when there is nothing to complain about.
        EXPECT_EQ(belmiq::testing::shownAsWritten(*view, name), QString());
    }
}

// Aria belongs to the second user and the goblin is the game master's NPC, so the two take
// different paths when the encounter starts: the NPC rolls at once, the player's character waits
// for its owner.
TEST_F(TabletopViewsTest, SelectedCombatantsStartAnEncounterAndHiddenNpcsAreRevealed) {
    addGameChannel("g1", userId());
    const QString aria = seedCharacter("g1", player->userId(), "Aria", {{"abilities", {{"dex", 16}}}});
    const QString goblin =
        seedCharacter("g1", userId(), "Goblin", {{"is_npc", true}, {"abilities", {{"dex", 14}}}});
    const QString left = seedCharacter("g1", userId(), "Left out", Json::object());
    auto view = panel("g1");
    // Turns selection on. The start button appears with a count of 0 and stays disabled until
    // somebody is selected.
    view->toggleSelection();
    auto* start = child<QPushButton>(view.get(), "game_panel_start_combat");
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->text(), "Start combat (0)");
    view->toggleSelected(goblin);
    view->toggleSelected(aria);
    // Looked up again instead of reusing the pointer from above, since a rebuild of the panel
    // replaces its buttons.
    start = child<QPushButton>(view.get(), "game_panel_start_combat");
    EXPECT_EQ(start->text(), "Start combat (2)");
    EXPECT_TRUE(child(view.get(), "character_tile_" + aria)->property("selected").toBool());

    awaitTask(view->startEncounter());
    const Json data = state().tabletop.encounters["g1"]["data"];
    EXPECT_EQ(data["started"], true);
    // The third character was never selected and must not be among the participants.
    ASSERT_EQ(data["participants"].size(), 2u);
    // In the list's order, not the selection's; the NPC has rolled, the player not yet.
    EXPECT_EQ(data["participants"][0]["character_id"], aria.toStdString());
    EXPECT_TRUE(data["participants"][0]["initiative"].is_null());
    const qint64 npcInitiative = data["participants"][1]["initiative"].get<qint64>();
    // Dexterity 14 gives a modifier of +2, so 1d20 + 2 lies between 1 + 2 = 3 and 20 + 2 = 22.
    EXPECT_GE(npcInitiative, 3);
    EXPECT_LE(npcInitiative, 22);
    // Starting the encounter makes the NPC visible to the players in summary form. The player's
    // character must not get the key at all, which is why its absence is checked rather than a
    // value.
    EXPECT_EQ(state().tabletop.character(goblin)->at("data")["visibility"], "summary");
    EXPECT_FALSE(state().tabletop.character(aria)->at("data").contains("visibility"));
    // Selection mode has ended: nullopt means not selecting, as opposed to selecting with nobody
    // chosen.
    EXPECT_EQ(view->selection(), std::nullopt);
    Q_UNUSED(left);
}

// The channel belongs to the second user, so the app's user is a player here and owns one of the
// two characters.
TEST_F(TabletopViewsTest, APlayerSeesOnlyWhatTheirRoleAllows) {
    addGameChannel("g2", player->userId());
    const QString mine = seedCharacter("g2", userId(), "Mine", Json::object());
    seedCharacter("g2", player->userId(), "Theirs", Json::object());
    auto view = panel("g2");
    EXPECT_FALSE(child(view.get(), "game_panel_gm_header"));
    EXPECT_TRUE(child(view.get(), "game_panel_create"));
    EXPECT_FALSE(child(view.get(), "game_panel_add_monster"));
    // The menu sits on the player's own tile, and the count of 1 in the next check proves that the
    // other tile has none.
    EXPECT_TRUE(child(child(view.get(), "character_tile_" + mine), "character_menu"));
    EXPECT_EQ(child(view.get(), "game_panel_list")->findChildren<QToolButton*>("character_menu").size(), 1);
    EXPECT_TRUE(
        child(view.get(), "game_panel_list")->findChildren<QToolButton*>("character_visibility").isEmpty());
    // Holds in two cases: the box offers no choice of roller, or it offers exactly two entries,
    // the player's own character and one more. Any other count means that a foreign character can
    // be rolled for.
    EXPECT_FALSE(child(view->diceBox(), "dice_roll_as") &&
                 child<QComboBox>(view->diceBox(), "dice_roll_as")->count() != 2);

    // The game master switches creation off: the footer goes.
    ASSERT_EQ(
        player->request("PUT", "/channels/g2/character-settings", {{"players_may_create", false}}).first,
        200);
    // The request came from the other user and the test refreshes nothing itself, so the panel has
    // to learn of the new setting on its own.
    ASSERT_TRUE(waitUntil([&] { return !child(view.get(), "game_panel_create"); }));
}

// Covers both forms of the sidebar: the one with its own width of 300 and the embedded one.
TEST_F(TabletopViewsTest, TheSidebarOpensOnCharactersAndSwitchesTabs) {
    addGameChannel("g1", userId());
    GameSidebarParams params;
    params.channel = gameChannel("g1");
    params.serverId = "s1";
    GameSidebar sidebar(params, providers, profiles);
    EXPECT_EQ(sidebar.width(), 300);
    EXPECT_TRUE(sidebar.showsCharacters());
    EXPECT_TRUE(qobject_cast<GameChannelPanel*>(sidebar.content()));
    QTest::mouseClick(child<QPushButton>(&sidebar, "game_sidebar_members"), Qt::LeftButton);
    EXPECT_FALSE(sidebar.showsCharacters());
    EXPECT_EQ(sidebar.content()->objectName(), "members_s1");
    // Clicks the tab and fetches the new content in one go. The cast gives null if anything other
    // than the character panel is shown, which the assertion after it catches.
    auto* panelAgain = [&] {
        QTest::mouseClick(child<QPushButton>(&sidebar, "game_sidebar_characters"), Qt::LeftButton);
        return qobject_cast<GameChannelPanel*>(sidebar.content());
    }();
    ASSERT_TRUE(panelAgain);
    EXPECT_EQ(panelAgain->selection(), std::nullopt);
    params.embedded = true;
    GameSidebar drawer(params, providers, profiles);
    drawer.resize(420, 600);
    // Embedded, the sidebar takes the width it is given instead of holding on to 300.
    EXPECT_EQ(drawer.width(), 420);
}

// Visibility is a static setting read by both boxes of this case. The first box has a game master
// to send to, the second was built with nullopt and has none.
TEST_F(TabletopViewsTest, TheDiceBoxStepsItsCountAndSendsByVisibility) {
    addGameChannel("g1", userId());
    DiceBox box("g1", userId(), {"Aria"});
    box.show();
    auto* minus = child<QToolButton>(&box, "dice_count_minus");
    auto* plus = child<QToolButton>(&box, "dice_count_plus");
    EXPECT_FALSE(minus->isEnabled());
    // More clicks than there are steps: the count stops at 10 and the button goes disabled, after
    // which click() does nothing.
    for (int i = 0; i < 12; ++i)
        plus->click();
    EXPECT_EQ(box.count(), 10);
    EXPECT_FALSE(plus->isEnabled());
    box.setCount(2);
    box.setRollAs("Aria");
    // The spy has to exist before the roll, or the signal could be missed.
    QSignalSpy rolled(&box, &DiceBox::rolled);
    RollSettings::setVisibility(RollVisibility::gm);
    box.roll(6);
    ASSERT_TRUE(waitUntil([&] { return rolled.size() == 1; }));
    // The second argument of the signal is the text that was sent.
    const QString sent = rolled[0][1].toString();
    // A roll for the game master is a normal channel message with the recipient's id in its
    // prefix. Then come the roller, the dice as count×die (2×d6) and the total in bold.
    EXPECT_TRUE(sent.startsWith("[dmroll:" + userId() + "]🎲 **Aria** · 2×d6: **")) << sent.toStdString();
    ASSERT_EQ(messagesIn("g1").size(), 1);
    // Without a game master a roll for the game master stays private: nothing is sent.
    DiceBox alone("g1", std::nullopt, {});
    alone.show();
    alone.roll(20);
    EXPECT_FALSE(shownDialog("roll_result_dialog"));
    // The private result opens only after a delay measured on the test's clock. The check before
    // this line shows that it has not opened early.
    clock.advance(DiceBox::kPrivateResultDelayMs);
    QWidget* result = nullptr;
    // The assignment inside the condition is intended: it keeps the dialog that ended the wait for
    // the checks below.
    ASSERT_TRUE(waitUntil([&] { return (result = shownDialog("roll_result_dialog")) != nullptr; }));
    EXPECT_EQ(labelText(result, "roll_result_title"), "d20  (private)");
    EXPECT_EQ(result->findChildren<QLabel*>("roll_result_die").size(), 1);
    qobject_cast<QDialog*>(result)->accept();
    EXPECT_EQ(labelText(&alone, "dice_visibility_name"), "GM only");
    // The box is not touched, yet its label must change, so it follows the setting live. This also
    // leaves the shared setting at everyone for later cases.
    RollSettings::setVisibility(RollVisibility::everyone);
    EXPECT_EQ(labelText(&alone, "dice_visibility_name"), "Public");
    EXPECT_EQ(messagesIn("g1").size(), 1);
}

// Two clients at one table: the game master (a second user) runs the combat, the app's user
// plays. The player's initiative bar follows the encounter live, the player's roll goes out
// once, and a whisper reaches only the member it names.
TEST_F(TabletopViewsTest, TwoClientsPlayOneCombatAndWhisper) {
    // The same second user as elsewhere, under the name that fits the part played here: the
    // channel belongs to them.
    PeerUser& gm = *player;
    PeerUser& bystander = addPeer("bystander@example.com");
    addGameChannel("g1", gm.userId());
    // Both peers must be connected before anything happens, since the case later waits for events
    // on their sockets and counts them.
    ASSERT_TRUE(gm.connectSocket());
    ASSERT_TRUE(bystander.connectSocket());
    const QString aria = seedCharacter("g1", userId(), "Aria", {{"abilities", {{"dex", 14}}}});
    const QString goblin = seedCharacter("g1", gm.userId(), "Goblin", {{"is_npc", true}});

    // The bar and the widget below it are handed to the listener and not deleted here. The bar is
    // never shown by the test itself, so its visibility depends on the listener being shown and on
    // the encounter.
    auto* bar = new InitiativeBar(gameChannel("g1"), providers);
    auto* chat = new QWidget;
    chat->setObjectName("chat_stand_in");
    WhisperListener listener("g1", QList<QWidget*>{bar, chat}, config.communityWs(), profiles);
    listener.resize(900, 500);
    listener.show();
    QSignalSpy whispers(&listener, &WhisperListener::whisperShown);
    ASSERT_TRUE(waitUntil([&] { return providers.encounter("g1").hasValue(); }));
    // The provider has answered, but there is no encounter yet, and without one the bar stays
    // hidden.
    EXPECT_FALSE(bar->isVisible());

    // Aria has not rolled (initiative is null) while the goblin has 12. That gap is what puts the
    // bar into its waiting state and gives the player a roll button.
    const Json encounter = {{"started", true},
                            {"round", 1},
                            {"active_index", 0},
                            {"participants",
                             {{{"character_id", aria.toStdString()},
                               {"name", "Aria"},
                               {"avatar_url", ""},
                               {"initiative", nullptr},
                               {"is_npc", false}},
                              {{"character_id", goblin.toStdString()},
                               {"name", "Goblin"},
                               {"avatar_url", ""},
                               {"initiative", 12},
                               {"is_npc", true}}}}};
    ASSERT_EQ(gm.request("PUT", "/channels/g1/encounter", encounter).first, 200);
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && child(bar, "initiative_roll_mine"); }));
    EXPECT_EQ(labelText(bar, "initiative_label"), "INITIATIVE…");
    // Moving to the next turn is for the game master, and the app's user is a player here.
    EXPECT_FALSE(child(bar, "initiative_next_turn"));

    // A double press rolls once.
    auto* roll = child<QPushButton>(bar, "initiative_roll_mine");
    // No events are processed between the click and the direct call, so the second roll arrives
    // while the first is still under way and has to be dropped.
    roll->click();
    bar->rollMine();
    // The label changes from waiting to the round once the last missing initiative is in.
    ASSERT_TRUE(waitUntil([&] { return labelText(bar, "initiative_label") == "ROUND 1"; }));
    EXPECT_TRUE(child(bar, "initiative_chip_0")->property("active").toBool());
    // The message follows the stored initiative, so once it has arrived the request count below is
    // meaningful.
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    EXPECT_EQ(requests("POST /channels/g1/encounter/initiative"), 1);
    const qint64 rolled =
        state().tabletop.encounters["g1"]["data"]["participants"][0]["initiative"].get<qint64>();
    // Aria's dexterity of 14 adds 2 to the d20, which gives 3 to 22. The message must carry the
    // very number the server stored, not one rolled separately.
    EXPECT_GE(rolled, 3);
    EXPECT_LE(rolled, 22);
    EXPECT_TRUE(QString::fromStdString(messagesIn("g1")[0]["content"].get<std::string>())
                    .startsWith(QStringLiteral("🎲 **Aria** · Initiative: **%1**").arg(rolled)));

    // The game master moves the turn on: the player's bar follows.
    Json next = state().tabletop.encounters["g1"]["data"];
    // Starts from the server's current data, not from the encounter sent above: that one still has
    // Aria's initiative as null and would undo the roll.
    next["active_index"] = 1;
    ASSERT_EQ(gm.request("PUT", "/channels/g1/encounter", next).first, 200);
    // The chip is looked up on every try because an update may replace it, and it may be missing
    // for a moment.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* chip = child(bar, "initiative_chip_1");
        return chip && chip->property("active").toBool();
    }));
    EXPECT_FALSE(child(bar, "initiative_chip_0")->property("active").toBool());

    // This whisper goes past the app's user. It is sent first and its arrival awaited, so if the
    // listener showed foreign whispers, the count of 1 below would be exceeded.
    ASSERT_EQ(gm.request("POST", "/channels/g1/whispers",
                         {{"to_user_ids", {bystander.userId().toStdString()}}, {"content", "only you"}})
                  .first,
              200);
    ASSERT_TRUE(bystander.waitForEvent("game_whisper"));
    ASSERT_EQ(gm.request("POST", "/channels/g1/whispers",
                         {{"to_user_ids", {userId().toStdString()}}, {"content", "**Nat 20!**"}})
                  .first,
              200);
    // Waits for at least one and then checks for exactly one, so a surplus whisper fails with its
    // number instead of as a timeout.
    ASSERT_TRUE(waitUntil([&] { return whispers.size() >= 1; }));
    EXPECT_EQ(whispers.size(), 1);
    EXPECT_TRUE(whispers[0][0].toString().startsWith("🤫 ")) << whispers[0][0].toString().toStdString();
    // The asterisks of the bold markup are gone in the shown text: "**Nat 20!**" becomes "Nat
    // 20!".
    EXPECT_TRUE(whispers[0][0].toString().endsWith(": Nat 20!"));
    EXPECT_EQ(bystander.eventsOf("game_whisper").size(), 1);

    // The game master ends the combat: the bar goes.
    ASSERT_EQ(gm.request("DELETE", "/channels/g1/encounter").first, 200);
    ASSERT_TRUE(waitUntil([&] { return !bar->isVisible(); }));
}

// The server's encounter has started but has an empty participant list. The bar is made to believe
// that Aria takes part, so it sends a roll which the server turns down.
TEST_F(TabletopViewsTest, ARefusedInitiativeIsNotAnnounced) {
    addGameChannel("g1", userId());
    const QString aria = seedCharacter("g1", userId(), "Aria", Json::object());
    state().tabletop.encounters["g1"] = {{"channel_id", "g1"},
                                         {"data", {{"started", true}, {"participants", Json::array()}}}};
    InitiativeBar bar(gameChannel("g1"), providers);
    // Both answers must be in before the provider is overwritten below; a late one would replace
    // the made-up encounter.
    ASSERT_TRUE(waitUntil(
        [&] { return providers.encounter("g1").hasValue() && providers.characters("g1").hasValue(); }));
    // The bar still shows a participant the server no longer has: the write is refused.
    Encounter shown;
    shown.started = true;
    shown.participants = {{aria, "Aria", QString(), std::nullopt, false}};
    providers.encounter("g1").set(shown);
    bar.rollMine();
    ASSERT_TRUE(waitUntil([&] { return requests("POST /channels/g1/encounter/initiative") == 1; }));
    // The wait is expected to fail: for 300 ms no message may appear. A passing run therefore
    // takes the full time.
    EXPECT_FALSE(waitUntil([&] { return !messagesIn("g1").isEmpty(); }, 300));
}

// The table stays open while the brightness is changed in the settings.
TEST_F(TabletopViewsTest, ThePanelsFollowABrightnessSwitch) {
    addGameChannel("g1", userId());
    seedCharacter("g1", userId(), "Aria", {{"class_name", "Wizard"}, {"level", 1}, {"hp", {{"current", 7}, {"max", 9}}}});
    const QString goblin = seedCharacter("g1", userId(), "Goblin", {{"is_npc", true}});
    // Stored through the app's own service before any widget is built, so the initiative bar made
    // below finds a running encounter and becomes visible.
    Encounter encounter;
    encounter.started = true;
    encounter.participants = {{"a", "Aria", QString(), 17, false}, {goblin, "Goblin", QString(), 12, true}};
    awaitTask(encounterService.putEncounter("g1", encounter));
    // Each part comes with a function that builds it rather than a finished widget, so it can be
    // created when the helper needs it.
    belmiq::testing::expectPartsFollowTheBrightness({
        {"the game panel's tabs, characters and dice",
         [this] {
             GameSidebarParams params;
             params.channel = gameChannel("g1");
             params.serverId = "s1";
             auto shown = belmiq::testing::shownAt(std::make_unique<GameSidebar>(params, providers, profiles),
                                                   QSize(300, 760));
             EXPECT_TRUE(waitUntil([&] { return providers.characters("g1").hasValue(); }));
             // The condition can never hold, so this merely lets events run for 100 ms, and the
             // result is ignored on purpose. Late answers can then settle before the widget is
             // handed over.
             waitUntil([] { return false; }, 100);
             return shown;
         },
         QString()},
        {"the initiative bar",
         [this] {
             auto* bar = new InitiativeBar(gameChannel("g1"), providers);
             // No socket is passed, as no whispers are needed; the listener serves as the column
             // that holds the bar.
             auto column = belmiq::testing::shownAt(
                 std::make_unique<WhisperListener>("g1", QList<QWidget*>{bar, new QWidget}, nullptr, profiles),
                 QSize(900, 120));
             EXPECT_TRUE(waitUntil([&] { return bar->isVisible(); }));
             waitUntil([] { return false; }, 100);
             return column;
         },
         QStringLiteral("initiative_bar")},
    });
}

// Pictures of the panel, the initiative bar and the dice box: set BELMIQ_SHOTS_DIR.
TEST_F(TabletopViewsTest, PicturesOfTheTable) {
    // Without a folder the case ends before seeding anything and is reported as skipped, not as
    // passed.
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    addGameChannel("g1", userId());
    seedCharacter(
        "g1", userId(), "Aria",
        {{"class_name", "Wizard"}, {"level", 1}, {"xp", 350}, {"hp", {{"current", 7}, {"max", 9}}}});
    seedCharacter("g1", player->userId(), "Brook",
                  {{"class_name", "Fighter"},
                   {"level", 3},
                   {"hp", {{"current", 4}, {"max", 28}}},
                   {"conditions", {"poisoned", "prone"}}});
    const QString goblin =
        seedCharacter("g1", userId(), "Goblin",
                      {{"is_npc", true}, {"class_name", "PK 0.25"}, {"hp", {{"current", 7}, {"max", 7}}}});
    Encounter encounter;
    encounter.started = true;
    encounter.participants = {{"a", "Aria", QString(), 17, false},
                              {"b", "Brook", QString(), 9, false},
                              {goblin, "Goblin", QString(), 12, true}};
    // Counted from 0 in the list above, so 2 marks the goblin.
    encounter.activeIndex = 2;
    awaitTask(encounterService.putEncounter("g1", encounter));
    for (const bool light : {false, true}) {
        // The palette is set and the theme applied before the widgets are built, so they start out
        // in the colours of this round, dark first and then light.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        const QString suffix = light ? "_light" : "_dark";
        GameSidebarParams params;
        params.channel = gameChannel("g1");
        params.serverId = "s1";
        GameSidebar sidebar(params, providers, profiles);
        sidebar.setStyleSheet(
            QStringLiteral("#game_g1 { background: %1; }").arg(AppColors::panelBackground().name()));
        sidebar.resize(300, 760);
        sidebar.show();
        // Real time, unlike the clock moved by hand further down: the panel gets 400 ms to load
        // and lay itself out before it is photographed.
        QTest::qWait(400);
        // save() gives false when the file cannot be written, for example because the folder does
        // not exist, and the check then fails.
        EXPECT_TRUE(sidebar.grab().save(folder + "/panel" + suffix + ".png"));
        auto* bar = new InitiativeBar(gameChannel("g1"), providers);
        WhisperListener column("g1", QList<QWidget*>{bar, new QWidget}, nullptr, profiles);
        column.resize(900, 120);
        column.show();
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
        QTest::qWait(200);
        EXPECT_TRUE(bar->grab().save(folder + "/initiative" + suffix + ".png"));
        QWidget window;
        window.setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::background().name()));
        window.resize(640, 420);
        window.show();
        // Two d20 with advantage need four dice. The flags mark the kept one of each pair: 20 out
        // of (20, 7) and 13 out of (1, 13).
        showDiceRollAnimation(&window, "2×d20 ⬆", {20, 7, 1, 13}, 20, QList<bool>{true, false, false, true});
        // The animation runs on the test's clock, so the picture shows the same moment, 1250 ms
        // in, on every run.
        clock.advance(1250);
        EXPECT_TRUE(window.grab().save(folder + "/dice" + suffix + ".png"));
        clock.advance(400);
    }
    // The palette outlives the case; without this, later cases would start with the light blue
    // one.
    AppColors::setPalette(paletteFor(AppThemeType::black));
}

// Two sources give two kinds of pick: the SRD a mere reference, the other one the complete monster
// as JSON. createMonster has to turn both into an NPC.
TEST_F(TabletopViewsTest, ThePickerListsBothSourcesAndAPickedMonsterBecomesAnNpc) {
    addGameChannel("g1", userId());
    SrdSources sources;
    // Called later and uses the fixture through this, so the sources must be replaced before the
    // fixture is gone; the last line of the case does that.
    sources.proxy = [this] { return config.communityApi(); };
    sources.srdApiBase = "https://srd.example/api/2014";
    sources.fiveToolsTokenBase = "https://img.example/bestiary/tokens/";
    SrdService::setSources(sources);

    MonsterPickerDialog picker;
    picker.show();
    auto* list = child<QListWidget>(&picker, "monster_picker_list");
    ASSERT_TRUE(waitUntil([&] { return list->count() == 2; }));
    // The search ignores case and filters the loaded list at once, hence no wait before the count.
    child<QLineEdit>(&picker, "monster_picker_search")->setText("OWL");
    EXPECT_EQ(list->count(), 1);
    child<QLineEdit>(&picker, "monster_picker_search")->setText("");
    picker.setFiveToolsMode(true);
    ASSERT_TRUE(waitUntil([&] { return list->count() == 1; }));
    EXPECT_EQ(list->item(0)->text(), "Wolf\nCR 1/4");
    EXPECT_EQ(child<QComboBox>(&picker, "monster_picker_source")->currentText(), "Source: MM");
    // Back to the SRD: the list is there at once.
    picker.setFiveToolsMode(false);
    // No wait here, unlike after the first load: the entries must have been kept while the other
    // source was shown.
    EXPECT_EQ(list->count(), 2);
    picker.setFiveToolsMode(true);
    ASSERT_TRUE(waitUntil([&] { return list->count() == 1; }));
    // Emits the list's signal directly, which stands for a click on the entry without needing its
    // position on screen.
    list->itemClicked(list->item(0));
    ASSERT_TRUE(picker.picked());
    // std::get throws if the pick holds the other kind, so this also checks that the complete JSON
    // was picked.
    const Json wolf = std::get<Json>(*picker.picked());

    auto view = panel("g1");
    // The reference holds an index and a name and nothing else, so the class line checked below
    // has to be fetched. Waiting for it before creating the wolf fixes the order: goblin 0, wolf
    // 1.
    awaitTask(view->createMonster(SrdMonsterRef{"goblin", "Goblin"}));
    awaitTask(view->createMonster(wolf));
    ASSERT_EQ(state().tabletop.characters.size(), 2u);
    const Json goblin = state().tabletop.characters[0];
    EXPECT_EQ(goblin["name"], "Goblin");
    EXPECT_EQ(goblin["data"]["is_npc"], true);
    EXPECT_EQ(goblin["data"]["class_name"], "PK 0.25");
    EXPECT_EQ(goblin["avatar_url"], "");
    const Json made = state().tabletop.characters[1];
    EXPECT_EQ(made["name"], "Wolf");
    // Put together from the token base set above, the source MM and the monster's name.
    EXPECT_EQ(made["avatar_url"], "https://img.example/bestiary/tokens/MM/Wolf.webp");
    EXPECT_EQ(made["data"]["actions"][0]["damage_dice"], "2d4+2");
    // Takes away the function that refers to this fixture.
    SrdService::setSources(SrdSources{});
}

// Needs no server, so it is a plain test without the fixture. Three dialogs are opened in turn;
// the second shows what the first one left in the static memory.
TEST(RollDialogTest, ItCollectsTheChoicesAndRemembersTwoOfThemForTheRun) {
    RollDialog d20("Aria", RollVisibility::gm, -1, "Stealth", QStringLiteral("Poisoned"), false,
                   std::nullopt);
    // The modifier of -1 is written with a real minus sign (U+2212) and blanks around it, not with
    // a hyphen.
    EXPECT_EQ(labelText(&d20, "roll_dialog_formula"), "1d20 \u2212 1");
    EXPECT_TRUE(labelText(&d20, "roll_dialog_warning").startsWith("⚠ "));
    EXPECT_EQ(child<QComboBox>(&d20, "roll_dialog_visibility")->currentText(), "GM only");
    child<QLineEdit>(&d20, "roll_dialog_bonus")->setText("+3");
    child<QComboBox>(&d20, "roll_dialog_roller")->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so it is sent
    // by hand.
    emit child<QComboBox>(&d20, "roll_dialog_roller")->activated(1);
    child<QCheckBox>(&d20, "roll_dialog_result_only")->setChecked(true);
    // The button's number is not the mode: mode_2 gives mode 1, as checked below.
    QTest::mouseClick(child<QPushButton>(&d20, "roll_dialog_mode_2"), Qt::LeftButton);
    ASSERT_TRUE(d20.result());
    EXPECT_EQ(d20.result()->mode, 1);
    // The field accepts a leading plus. The result holds the typed bonus alone: 3, not 3 - 1 = 2,
    // so the modifier given to the dialog is not mixed in.
    EXPECT_EQ(d20.result()->bonus, 3);
    EXPECT_EQ(d20.result()->visibility, RollVisibility::gm);
    EXPECT_FALSE(d20.result()->asCharacter);
    EXPECT_TRUE(d20.result()->resultOnly);

    // The next opening shows the remembered choices; a use without formula has one "Use" button.
    RollDialog use("Aria", RollVisibility::everyone, 0, "Second Wind", std::nullopt, true, std::nullopt);
    EXPECT_EQ(child<QComboBox>(&use, "roll_dialog_roller")->currentIndex(), 1);
    EXPECT_TRUE(child<QCheckBox>(&use, "roll_dialog_result_only")->isChecked());
    EXPECT_FALSE(child(&use, "roll_dialog_formula_row"));
    EXPECT_EQ(labelText(&use, "roll_dialog_dice"), "");
    EXPECT_EQ(child<QPushButton>(&use, "roll_dialog_damage")->text(), "Use");
    // No button has been pressed yet, and until then there is no result.
    EXPECT_FALSE(use.result());
    RollDialog damage("Aria", RollVisibility::everyone, 0, "Longsword", std::nullopt, true,
                      QStringLiteral("1d8+3"));
    EXPECT_EQ(labelText(&damage, "roll_dialog_formula"), "1d8+3");
    EXPECT_EQ(child<QPushButton>(&damage, "roll_dialog_damage")->text(), "Roll damage");
    // The choices made in the first dialog would otherwise carry over into later tests of the same
    // run.
    RollDialogMemory::rollAsCharacter = true;
    RollDialogMemory::resultOnly = false;
}
