/*
 * Drives the character sheet, the creation wizard and the dialogs they open against a test server,
 * and checks what a user sees as well as what the server stores. Input comes from clicks and typed
 * text, or now and then from a direct call; replies arrive later, so results are polled with
 * waitUntil. Saving follows a test clock: an edit changes the view's document at once, while the
 * server's copy changes after the debounce time has been stepped over. Dice are scripted through
 * injected rollers, which makes chat messages exact. Roll visibility, the provider instance and
 * the reference sources are static, so the fixture resets them after each test.
 */
#include "core/constants/app_colors.h"
#include "core/services/storage_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/widgets/character_create_dialog.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/game_channel_panel.h"
#include "features/dnd/widgets/item_browser_dialog.h"
#include "features/dnd/widgets/race_traits_section.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/spell_info_dialog.h"
#include "features/dnd/widgets/spell_picker_dialog.h"
#include "features/dnd/widgets/tabletop_shell.h"
#include "shared/widgets/zoomable_picture.h"
#include "tests/features/dnd/tabletop_fixture.h"
#include "tests/support/closed_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// Dialogs are windows of their own, so they are searched among the application's top-level widgets
// by object name. Hidden ones do not count, which lets a null result serve as the sign that a
// dialog has closed. With two visible windows of one name, the first in Qt's list is returned.
QWidget* topDialog(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// Passes a null root through as null, so lookups can be nested: a missing tab or row gives a null
// child. findChild searches all descendants, so a name used in several rows has to be looked up
// below its own row.
template <typename T = QWidget> T* sheetChild(QWidget* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

// Answers the sheet's text prompt once it shows.
bool answerPrompt(const QString& text) {
    QWidget* prompt = nullptr;
    // A function that returns a value cannot use the ASSERT macros, so a prompt that does not show
    // in time is reported as false and the caller asserts on it.
    if (!waitUntil([&] { return (prompt = topDialog("sheet_prompt")) != nullptr; }))
        return false;
    sheetChild<QLineEdit>(prompt, "sheet_prompt_field")->setText(text);
    sheetChild<QPushButton>(prompt, "sheet_prompt_save")->click();
    return true;
}

// Sets the index and the name alone; the index is what appears in the spell-list request, as in
// /srd/classes/wizard/spells.
SrdClass namedClass(const QString& index, const QString& name) {
    SrdClass cls;
    cls.index = index;
    cls.name = name;
    return cls;
}

// Base for every test below: one signed-in player, a game master as a second client, a game
// channel g1 and a visible window that parents the sheets. Because the window is visible, a sheet
// that is shown really becomes visible, and its child widgets can be clicked and tested for
// visibility.
class CharacterSheetViewTest : public belmiq::testing::TabletopTest {
protected:
    void SetUp() override {
        TabletopTest::SetUp();
        gm = &addPeer("gm@example.com");
        addGameChannel("g1", gm->userId());
        window.resize(900, 700);
        window.show();
        // The tests read the messages meant for the user from this host through text().
        notices = std::make_unique<TransientNoticeHost>(&window);
        RollSettings::setVisibility(RollVisibility::everyone);
        TabletopProviders::setInstance(&providers);
    }
    void TearDown() override {
        // A request still out (a spell list dropped as late, a save) would be answered after its
        // network manager is gone.
        waitUntil([] { return PendingNetworkWork::count() == 0; }, 2000);
        // The statics are cleared before the base class is taken down: the instance points at the
        // fixture's own providers, and the sources may hold a callback into the fixture.
        TabletopProviders::setInstance(nullptr);
        notices.reset();
        RollSettings::setVisibility(RollVisibility::everyone);
        SrdService::setSources(SrdSources{});
        TabletopTest::TearDown();
    }
    // Reference data from the community server's proxy; the public sources refuse at once, so
    // that a fallback never waits on a name lookup.
    void useReferenceServer() {
        SrdSources sources;
        // The callback captures the fixture and asks for the address at each call, so it must not
        // outlive the test; TearDown replaces the sources.
        sources.proxy = [this] { return config.communityApi(); };
        sources.srdApiBase = publicSources.url() + "/api/2014";
        sources.fiveToolsDataBase = publicSources.url() + "/data/";
        SrdService::setSources(sources);
    }
    belmiq::testing::ClosedPort publicSources;
    // Reads the server's copy, not the view's document, and gives a default Character when the
    // server has no such id.
    Character stored(const QString& id) {
        if (const Json* record = state().tabletop.character(id))
            return Character::fromJson(*record);
        return {};
    }
    // Builds an editable sheet from the server's copy, shows it and waits until the channel's
    // character list has loaded. The default width of 860 is above the 520 at which the side rail
    // appears. The caller owns the sheet; destroying it is also how a test closes it and flushes
    // waiting edits, and that must happen before the window goes.
    std::unique_ptr<CharacterSheetView> sheet(const QString& id, int width = 860, bool editing = false) {
        auto view =
            std::make_unique<CharacterSheetView>(stored(id), true, editing, gm->userId(), providers, &window);
        view->resize(width, 640);
        view->show();
        EXPECT_TRUE(waitUntil([&] { return providers.characters("g1").hasValue(); }));
        return view;
    }
    // The d20s of the next rolls, in order.
    void scriptDice(CharacterSheetView& view, QList<qint64> dice) {
        // The queue is shared, so copies of the roller draw from the same dice. Once it is empty
        // every die shows 1. A d20 check takes two dice even without advantage: with 12, 7, 12, 7
        // a plain roll uses the first 12 and discards the 7, and the next roll starts again at 12.
        auto queue = std::make_shared<QList<qint64>>(std::move(dice));
        view.setDieRoller([queue](qint64) { return queue->isEmpty() ? 1 : queue->takeFirst(); });
    }
    // Fills in the optional bonus and calls submit directly with the mode, where 0 is a plain roll
    // and 1 rolls with advantage. The static cast relies on the object name roll_dialog belonging
    // to a RollDialog.
    bool rollInDialog(int mode, const QString& bonus = {}) {
        QWidget* dialog = nullptr;
        if (!waitUntil([&] { return (dialog = topDialog("roll_dialog")) != nullptr; }))
            return false;
        if (!bonus.isEmpty())
            sheetChild<QLineEdit>(dialog, "roll_dialog_bonus")->setText(bonus);
        static_cast<RollDialog*>(dialog)->submit(mode);
        return true;
    }

    QWidget window;
    std::unique_ptr<TransientNoticeHost> notices;
    // Not owned here: it points at the peer that addPeer returned in SetUp.
    PeerUser* gm = nullptr;
};

} // namespace

TEST_F(CharacterSheetViewTest, EditsSaveOnceAfterTheDebounceAndClosingSendsTheRestAtOnce) {
    const QString id =
        seedCharacter("g1", userId(), "Aria", {{"abilities", {{"str", 14}}}, {"homebrew", {{"a", 1}}}});
    auto view = sheet(id);
    // The first frame of an editable sheet seeds its resources; nothing to seed here.
    const QString patch = "PATCH /characters/" + id;
    sheetChild<QToolButton>(view.get(), "skill_prof_athletics")->click();
    clock.advance(300);
    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_effects"), "condition_prone")->click();
    // Two edits 300 ms apart. At 499 ms after the second, 799 ms after the first, nothing has been
    // sent, so each edit restarts the 500 ms wait; one more millisecond sends both edits in a
    // single request.
    clock.advance(499);
    EXPECT_EQ(requests(patch), 0);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return requests(patch) == 1 && !view->saver()->saving(); }));
    const Json data = state().tabletop.character(id)->at("data");
    EXPECT_EQ(data["skills"], Json::array({"athletics"}));
    EXPECT_EQ(data["conditions"], Json::array({"prone"}));
    EXPECT_EQ(data["homebrew"], (Json{{"a", 1}})); // keys the sheet does not know survive
    // Strength 14 gives 2, and the proficiency bonus, not set in the document, counts as 2, which
    // makes +4.
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "skill_mod_athletics")->text(), "+4");

    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_effects"), "condition_prone")->click();
    // With 400 ms of the wait still to run, the sheet is destroyed and the clock is not moved
    // again, so the second request has to come from the flush on closing.
    clock.advance(100);
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return requests(patch) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return state().tabletop.character(id)->at("data")["conditions"].empty(); }));
}

TEST_F(CharacterSheetViewTest, AFailedSaveIsShownAndTriedAgainAndAnotherClientsCopyIsMerged) {
    const QString id = seedCharacter("g1", userId(), "Aria", {{"bio", "old"}});
    auto view = sheet(id);
    // A copy is needed, since clearing the list destroys the record the pointer leads to. With the
    // character gone the server cannot take the save, which is what makes it fail.
    const Json record = *state().tabletop.character(id);
    state().tabletop.characters.clear();
    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_effects"), "condition_blinded")->click();
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return view->saver()->failing(); }));
    EXPECT_EQ(notices->text(), "Could not save the sheet; trying again");
    ASSERT_TRUE(waitUntil([&] { return sheetChild<QLabel>(view.get(), "sheet_save_state") != nullptr; }));
    // The server has it back; the next try lands without any further edit.
    state().tabletop.characters.push_back(record);
    clock.advance(SheetSaver::kFirstRetryMs);
    // Waits for the retry to be finished as well as no longer marked failing, because the server's
    // copy is read right after.
    ASSERT_TRUE(waitUntil([&] { return !view->saver()->failing() && !view->saver()->saving(); }));
    EXPECT_EQ(state().tabletop.character(id)->at("data")["conditions"], Json::array({"blinded"}));

    // The game master grants experience while this sheet has an edit waiting: both survive.
    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_effects"), "condition_charmed")->click();
    // The game master's version is built from the server's copy, which lacks charmed, while the
    // open sheet lacks the 300 experience. Replacing either document by the other would lose one
    // change, so the sheet has to merge: it takes xp from outside and keeps its own waiting
    // condition.
    Json granted = state().tabletop.character(id)->at("data");
    granted["xp"] = 300;
    ASSERT_EQ(gm->request("PATCH", "/characters/" + id, {{"data", granted}}).first, 200);
    // The outside change must have reached the view before the clock moves, or the debounce could
    // send the document without it.
    ASSERT_TRUE(waitUntil([&] { return sheet::intAt(view->doc(), "xp", 0) == 300; }));
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] {
        const Json stored = state().tabletop.character(id)->at("data");
        return stored["xp"] == 300 && stored["conditions"] == Json::array({"blinded", "charmed"});
    }));
    EXPECT_TRUE(sheetChild<QLabel>(view.get(), "sheet_subtitle")->text().contains("300 XP"));
}

TEST_F(CharacterSheetViewTest, ChecksAndDeathSavesAreSharedToTheChannelByVisibility) {
    // Strength 16 gives 3 and the proficiency bonus is 3, so a proficient athletics check adds 6
    // while the strength save, with no proficiency, adds 3. The two conditions bring up the
    // warning in the roll dialog, and 0 current hit points make the death saves show.
    const QString id = seedCharacter("g1", userId(), "Aria",
                                     {{"abilities", {{"str", 16}}},
                                      {"skills", {"athletics"}},
                                      {"proficiency_bonus", 3},
                                      {"hp", {{"current", 0}, {"max", 12}}},
                                      {"conditions", {"unconscious", "poisoned"}}});
    auto view = sheet(id);
    scriptDice(*view, {12, 7, 12, 7, 4, 1});
    sheetChild<QPushButton>(view.get(), "skill_athletics")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("roll_dialog")) != nullptr; }));
    EXPECT_TRUE(sheetChild<QWidget>(dialog, "roll_dialog_warning"));
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    EXPECT_EQ(messagesIn("g1")[0]["content"], "🎲 **Aria** · Athletics: **18**  (d20: 12 + 6)");

    // Hidden for the game master, with advantage and a situational penalty.
    RollSettings::setVisibility(RollVisibility::gm);
    sheetChild<QPushButton>(view.get(), "save_str")->click();
    // The save's 3 and the typed -9 make -6. Advantage keeps the higher of 12 and 7, so the result
    // is 12 - 6 = 6, and both dice are shown.
    ASSERT_TRUE(rollInDialog(1, "-9"));
    // A roll hidden for the game master is still a message in the channel, but its text starts
    // with a tag holding that user's id.
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 2; }));
    EXPECT_EQ(messagesIn("g1")[1]["content"],
              "[dmroll:" + gm->userId().toStdString() +
                  "]🎲 **Aria** · Saving Throw: Strength: **6**  (d20: [12, 7]⬆ − 6)");
    RollSettings::setVisibility(RollVisibility::everyone);

    // At 0 of 12 the death saves show; a natural 1 counts twice.
    scriptDice(*view, {1});
    sheetChild<QPushButton>(view.get(), "death_roll")->click();
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 3; }));
    EXPECT_EQ(messagesIn("g1")[2]["content"],
              "💀 **Aria** · Death save: **1** (successes: 0/3, failures: 2/3)");
    EXPECT_EQ(sheet::deathSaves(view->doc(), "f"), 2);
    // Successes stand left of the heart and failures right of it, each filled from the left; the
    // single 1 has filled two.
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "death_marks")->text(), "○○○ ♥ ●●○");
}

TEST_F(CharacterSheetViewTest, TheHitPointDialogAndRestsChangeTheSheet) {
    // Three hit dice with two used leave one, which is what the rest steps below count on.
    // Concentration is on, so damage also has to raise a reminder.
    const QString id = seedCharacter("g1", userId(), "Aria",
                                     {{"class_name", "Fighter"},
                                      {"level", 3},
                                      {"subclass", "Champion (SRD)"},
                                      {"hit_dice", "3d10"},
                                      {"hit_dice_used", 2},
                                      {"abilities", {{"con", 14}}},
                                      {"hp", {{"current", 10}, {"max", 30}, {"temp", 5}}},
                                      {"concentrating", true}});
    auto view = sheet(id);
    scriptDice(*view, {4});
    sheetChild<QPushButton>(view.get(), "hp_bar")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("hp_dialog")) != nullptr; }));
    sheetChild<QLineEdit>(dialog, "hp_amount")->setText("7");
    sheetChild<QPushButton>(dialog, "hp_damage")->click();
    // Temporary hit points go first: 7 damage takes the 5 temporary ones and then 2 of the 10,
    // leaving 8. Half the damage would be 3, so the concentration DC stays at its minimum of 10.
    ASSERT_TRUE(waitUntil([&] { return sheet::hpCur(view->doc()) == 8; }));
    EXPECT_EQ(sheet::hpTemp(view->doc()), 0);
    EXPECT_EQ(notices->text(), "Concentration! CON saving throw, DC 10");
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "hp_bar")->text(), "8 / 30");

    // The short rest spends the one die left: the scripted 4 plus 2 for constitution heals 6, from
    // 8 to 14. With 3 of 3 used the button for spending a die is off, and a further short rest
    // ends in a notice with nothing to confirm.
    sheetChild<QPushButton>(view.get(), "rest_short")->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("sheet_confirm")) != nullptr; }));
    sheetChild<QPushButton>(dialog, "sheet_confirm_ok")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet::hpCur(view->doc()) == 14; })); // 4 + 2 CON
    EXPECT_EQ(notices->text(), "Short rest: +6 HP");
    EXPECT_FALSE(sheetChild<QToolButton>(view.get(), "spend_hit_die")->isEnabled());
    sheetChild<QPushButton>(view.get(), "rest_short")->click();
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "No hit dice left"; }));

    sheetChild<QPushButton>(view.get(), "rest_long")->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("sheet_confirm")) != nullptr; }));
    sheetChild<QPushButton>(dialog, "sheet_confirm_ok")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet::hpCur(view->doc()) == 30; }));
    // The long rest fills the hit points and gives back two of the three used hit dice, so one
    // stays used.
    EXPECT_EQ(sheet::hitDiceUsed(view->doc()), 1);
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return state().tabletop.character(id)->at("data")["hp"]["current"] == 30; }));
}

TEST_F(CharacterSheetViewTest, ItemsAreEquippedCountedAndAPotionIsUsedUpEvenWhenItsPostFails) {
    // The counts are written in two styles, as a suffix and as a prefix. Once the list is written
    // back, both are in the suffix form and a count of one has no suffix.
    const QString id =
        seedCharacter("g1", userId(), "Aria",
                      {{"abilities", {{"dex", 16}}},
                       {"hp", {{"current", 3}, {"max", 20}}},
                       {"inventory", {"Chain shirt", "Shield", "Potion of Healing ×2", "2x Dagger"}}});
    auto view = sheet(id);
    // Replaces the roll of a whole dice expression. It returns the total and the text shown for
    // it, and checks that the potion asks for 2d4+2; the 6 takes the hit points from 3 to 9.
    view->setExprRoller([](const QString& dice) {
        EXPECT_EQ(dice, "2d4+2");
        return std::pair<qint64, QString>{6, "2d4:[1,3] +2"};
    });
    QWidget* tab = view->findChild<QWidget*>("sheet_tab_inventory");
    sheetChild<QToolButton>(sheetChild<QWidget>(tab, "item_0"), "item_equip")->click();
    // The tab is looked up again after each change, because an edit can rebuild the sheet's tabs
    // and old widget pointers must not be used.
    tab = view->findChild<QWidget*>("sheet_tab_inventory");
    sheetChild<QToolButton>(sheetChild<QWidget>(tab, "item_1"), "item_equip")->click();
    EXPECT_EQ(sheet::intAt(view->doc(), "armor_class", 0), 17); // 13 + 2 (at most) + shield
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "stat_ac")->text(), "🛡 17\nAC");
    tab = view->findChild<QWidget*>("sheet_tab_inventory");
    EXPECT_EQ(sheetChild<QLabel>(sheetChild<QWidget>(tab, "item_0"), "item_subtitle")->text(),
              "KP 13 + ZRĘ (maks. +2) • EQUIPPED");
    EXPECT_EQ(sheetChild<QLabel>(sheetChild<QWidget>(tab, "item_3"), "item_count")->text(), "2");

    // The channel is gone, so the announcement fails; the potion is drunk all the same.
    state().channels.channels.erase(state().channels.channels.begin() +
                                    (state().channels.channels.size() - 1));
    sheetChild<QToolButton>(sheetChild<QWidget>(tab, "item_2"), "item_use")->click();
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "Failed to send the roll"; }));
    // The healing and the lower count are in the document although nothing was posted, so they do
    // not depend on the message.
    EXPECT_EQ(sheet::hpCur(view->doc()), 9);
    EXPECT_EQ(sheet::strList(view->doc(), "inventory"),
              (QStringList{"Chain shirt", "Shield", "Potion of Healing", "Dagger ×2"}));
    EXPECT_TRUE(messagesIn("g1").isEmpty());
}

TEST_F(CharacterSheetViewTest, LevelUpAddsHitPointsAndOffersTheAbilityIncreaseButStopsAt20) {
    useReferenceServer();
    const QString id = seedCharacter("g1", userId(), "Aria",
                                     {{"class_name", "Fighter"},
                                      {"level", 3},
                                      {"subclass", "Champion (SRD)"},
                                      {"hit_dice", "3d10"},
                                      {"abilities", {{"con", 14}, {"dex", 14}}},
                                      {"hp", {{"current", 20}, {"max", 28}}}});
    auto view = sheet(id);
    sheetChild<QPushButton>(view.get(), "level_up")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("level_up_dialog")) != nullptr; }));
    sheetChild<QPushButton>(dialog, "level_up_average")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet::level(view->doc()) == 4; }));
    EXPECT_EQ(sheet::hpMax(view->doc()), 36); // 5 + 1 + 2 CON
    // The gain of 8 is added to the current hit points too, 20 to 28, rather than healing the
    // character fully.
    EXPECT_EQ(sheet::hpCur(view->doc()), 28);
    // The character started with class_name and level alone; the level-up writes the classes list,
    // which names each class with its level and hit die.
    EXPECT_EQ(view->doc()["classes"], Json::parse(R"([{"name": "Fighter", "level": 4, "hit_die": 10}])"));
    // The feature text comes from the reference server, so it may arrive after the level has
    // already changed.
    ASSERT_TRUE(waitUntil([&] { return sheet::strList(view->doc(), "features").size() == 1; }));
    EXPECT_EQ(sheet::strList(view->doc(), "features"),
              QStringList{"Ability Score Improvement: Increase one ability score by 2, or two by 1."});
    // The fourth fighter level grants an ability score increase.
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("asi_dialog")) != nullptr; }));
    // The boxes list the abilities in sheet order, so index 1 is dexterity and 2 is constitution.
    // Two different choices raise each by one: 14 to 15.
    sheetChild<QComboBox>(dialog, "asi_first")->setCurrentIndex(1);
    sheetChild<QComboBox>(dialog, "asi_second")->setCurrentIndex(2);
    sheetChild<QPushButton>(dialog, "asi_apply")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet::ability(view->doc(), "dex") == 15; }));
    EXPECT_EQ(sheet::ability(view->doc(), "con"), 15);
    EXPECT_EQ(notices->text(), "ASI: +1 DEX, +1 CON");
    EXPECT_FALSE(topDialog("subclass_dialog")); // a subclass once chosen is never offered again

    // Writes into the saver's document directly, past the view's own editing; turning edit mode on
    // and off again redraws the sheet and leaves the mode as it was.
    view->saver()->doc()["classes"] = Json::parse(R"([{"name": "Fighter", "level": 20, "hit_die": 10}])");
    view->toggleEditMode();
    view->toggleEditMode();
    EXPECT_FALSE(sheetChild<QPushButton>(view.get(), "level_up")->isEnabled());
    // The disabled button takes no click, so the method is called directly to show that it has its
    // own limit at level 20.
    awaitTask(view->levelUp());
    EXPECT_EQ(notices->text(), "Level 20 is the highest level");
    EXPECT_EQ(sheet::level(view->doc()), 20);
}

TEST_F(CharacterSheetViewTest, TheSubclassLevelOffersTheClassesSubclassesAndBringsTheirFeatures) {
    useReferenceServer();
    // Level 2 with no subclass: the next level, 3, is the one at which the fighter chooses.
    const QString id = seedCharacter("g1", userId(), "Aria",
                                     Json::parse(R"({"class_name": "Fighter", "level": 2, "hit_dice": "2d10",
                                         "features": ["Second Wind"], "hp": {"current": 20, "max": 20}})"));
    auto view = sheet(id);
    sheetChild<QPushButton>(view.get(), "level_up")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("level_up_dialog")) != nullptr; }));
    sheetChild<QPushButton>(dialog, "level_up_average")->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("subclass_dialog")) != nullptr; }));
    // The other source does not answer; the reference server's subclass is offered alone.
    EXPECT_EQ(sheetChild<QPushButton>(dialog, "subclass_0")->text(), "Champion (SRD)");
    EXPECT_FALSE(sheetChild<QPushButton>(dialog, "subclass_1"));
    sheetChild<QPushButton>(dialog, "subclass_0")->click();
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "Subclass: Champion (SRD)"; }));
    EXPECT_EQ(sheet::textAt(view->doc(), "subclass"), "Champion (SRD)");
    EXPECT_EQ(sheet::textAt(view->doc(), "subclass_index"), "champion");
    // The subclass's feature is appended after the ones already there, as a name, a colon and its
    // text.
    EXPECT_EQ(
        sheet::strList(view->doc(), "features"),
        (QStringList{"Second Wind",
                     "Improved Critical: Your weapon attacks score a critical hit on a roll of 19 or 20."}));
    clock.advance(500);
    // The lookup has a default because the key is missing from the server's copy until the save
    // has landed.
    ASSERT_TRUE(waitUntil([&] {
        return state().tabletop.character(id)->at("data").value("subclass_index", std::string()) ==
               "champion";
    }));
}

TEST_F(CharacterSheetViewTest, ANewPortraitIsUploadedKeptOnTheCharacterAndShownToEveryone) {
    const QString id = seedCharacter("g1", userId(), "Aria", Json::object());
    // Opened in edit mode, since the veil and the drop area over the portrait are there just while
    // editing.
    auto view = sheet(id, 860, true);
    StorageService storage(config);
    view->setStorage(&storage);
    EXPECT_TRUE(sheetChild<QWidget>(view.get(), "portrait_veil"));
    EXPECT_TRUE(sheetChild<QWidget>(view.get(), "dnd_sheet_avatar_drop"));
    // A real 8 by 8 PNG is encoded in memory. The inner block ends the buffer's life before the
    // bytes are handed on.
    QByteArray png;
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    awaitTask(view->placeAvatar(png, QString("image/png"), "aria.png"));
    const QString url = view->avatarUrl();
    ASSERT_FALSE(url.isEmpty());
    ASSERT_TRUE(waitUntil([&] {
        return state().tabletop.character(id)->value("avatar_url", std::string()) == url.toStdString();
    }));
    EXPECT_FALSE(
        state().tabletop.character(id)->at("data").contains("avatar_url")); // the record, not the sheet

    view->toggleEditMode();
    EXPECT_FALSE(sheetChild<QWidget>(view.get(), "portrait_veil"));
    EXPECT_FALSE(sheetChild<QWidget>(view.get(), "dnd_sheet_avatar_drop")); // drops only while editing
    sheetChild<QAbstractButton>(view.get(), "sheet_portrait")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("portrait_dialog")) != nullptr; }));
    EXPECT_TRUE(dialog->findChild<ZoomablePicture*>("portrait_full")) << "a picture that zooms and pans";
    sheetChild<QPushButton>(dialog, "portrait_share")->click();
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    // The shared message points at the same address the character's record holds.
    EXPECT_EQ(messagesIn("g1")[0]["attachment_url"], url.toStdString());
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "Shared to chat"; }));
}

TEST_F(CharacterSheetViewTest, TheLayoutFollowsTheWidthAndTheEditModeEditsTheHeader) {
    const QString id =
        seedCharacter("g1", userId(), "Aria",
                      {{"class_name", "Wizard"}, {"race", "Elf"}, {"hp", {{"current", 3}, {"max", 9}}}});
    // 519 is one pixel short of the breakpoint. The rail is hidden, so the header shows the hit
    // points instead; at 520 the rail and the left column appear and the header's hit points go.
    auto view = sheet(id, 519);
    EXPECT_FALSE(view->railShown());
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "sheet_header_hp")->text(), "♥ 3/9");
    // No level is stored, so it counts as 1.
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "sheet_subtitle")->text(), "WIZARD 1 • ELF");
    EXPECT_EQ(view->tabNames(),
              (QStringList{"sheet_tab_main", "sheet_tab_actions", "sheet_tab_inventory", "sheet_tab_spells",
                           "sheet_tab_features", "sheet_tab_effects", "sheet_tab_bio"}));
    view->resize(520, 640);
    EXPECT_TRUE(view->railShown());
    EXPECT_FALSE(sheetChild<QLabel>(view.get(), "sheet_header_hp"));
    EXPECT_TRUE(sheetChild<QWidget>(view.get(), "sheet_left_column"));

    view->toggleEditMode();
    EXPECT_TRUE(sheetChild<QPushButton>(view.get(), "sheet_chip_level"));
    sheetChild<QPushButton>(view.get(), "stat_speed")->click();
    // Typed numbers are brought into range rather than refused: a speed of 250 becomes 200, and a
    // strength of 45 becomes 30, whose modifier is +10. Text that is no number leaves the old
    // value, and spaces around a value are dropped.
    ASSERT_TRUE(answerPrompt("250"));
    ASSERT_TRUE(waitUntil([&] { return sheet::intAt(view->doc(), "speed", 0) == 200; }));
    sheetChild<QPushButton>(view.get(), "stat_speed")->click();
    ASSERT_TRUE(answerPrompt("abc"));
    // Nothing changes in this case, so the closing of the prompt is the signal that the answer has
    // been handled.
    ASSERT_TRUE(waitUntil([&] { return !topDialog("sheet_prompt"); }));
    EXPECT_EQ(sheet::intAt(view->doc(), "speed", 0), 200);
    sheetChild<QPushButton>(view.get(), "ability_str")->click();
    ASSERT_TRUE(answerPrompt(" 45 "));
    ASSERT_TRUE(waitUntil([&] { return sheet::ability(view->doc(), "str") == 30; }));
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "ability_str")->text(), "STR\n+10\n30");
    sheetChild<QPushButton>(view.get(), "sheet_name")->click();
    ASSERT_TRUE(answerPrompt("  Aria the Bold "));
    // The name is part of the character's record, so the server's copy is checked here. It gets
    // there without the clock being moved, so it does not wait for the debounce.
    ASSERT_TRUE(waitUntil([&] { return stored(id).name == "Aria the Bold"; }));
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "sheet_name")->text(), "Aria the Bold");

    // A read-only sheet shows the same numbers and reacts to nothing.
    CharacterSheetView readOnly(stored(id), false, true, gm->userId(), providers, &window);
    readOnly.resize(860, 640);
    readOnly.show();
    ASSERT_TRUE(readOnly.railShown());
    // The sheet was built with editing set to true, but without the right to edit that argument
    // has no effect.
    EXPECT_FALSE(readOnly.editing());
    EXPECT_FALSE(sheetChild<QToolButton>(&readOnly, "sheet_edit_toggle"));
    EXPECT_FALSE(sheetChild<QPushButton>(&readOnly, "save_str")->isEnabled());
    EXPECT_FALSE(sheetChild<QPushButton>(&readOnly, "rest_long"));
}

TEST_F(CharacterSheetViewTest, ACharacterMadeInTheWizardIsSavedAndTheGameMasterOpensIt) {
    useReferenceServer();
    GameChannelPanel panel(gameChannel("g1"), providers, profiles, characterViews(), &window);
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return providers.characters("g1").hasValue(); }));
    // create goes on while the dialog is open, so it is spawned; awaiting it here would block the
    // test before it could press anything.
    spawn(panel.create(), &panel, "creating");
    CharacterCreateDialog* wizard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (wizard = static_cast<CharacterCreateDialog*>(topDialog("character_create_dialog"))) !=
               nullptr;
    }));
    auto* next = sheetChild<QPushButton>(wizard, "wizard_next");
    // An empty name keeps the wizard at step 0 and shows an error; typing clears it again.
    next->click();
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_EQ(wizard->nameError().value_or(""), "Enter a character name");
    QTest::keyClicks(sheetChild<QLineEdit>(wizard, "wizard_name"), "Brakka");
    EXPECT_FALSE(wizard->nameError());
    next->click();
    ASSERT_TRUE(waitUntil([&] { return sheetChild<QPushButton>(wizard, "race_dwarf") != nullptr; }));
    sheetChild<QPushButton>(wizard, "race_dwarf")->click();
    next->click();
    ASSERT_TRUE(waitUntil([&] { return sheetChild<QPushButton>(wizard, "class_fighter") != nullptr; }));
    sheetChild<QPushButton>(wizard, "class_fighter")->click();
    // The counter starts at one, so step index 2 is step 3. There are 7 steps in all because a
    // fighter has no spell step.
    EXPECT_EQ(sheetChild<QLabel>(wizard, "wizard_step_counter")->text(), "Step 3 of 7");
    next->click();
    ASSERT_EQ(wizard->step(), 3);
    next->click();
    ASSERT_EQ(wizard->step(), 4);
    // Background was left without a choice, whereas the skill step holds the wizard until two
    // skills are picked.
    next->click();
    EXPECT_EQ(wizard->step(), 4);
    EXPECT_EQ(notices->text(), "Choose 2 skills (0/2)");
    sheetChild<QPushButton>(wizard, "skill_athletics")->click();
    sheetChild<QPushButton>(wizard, "skill_perception")->click();
    next->click();
    ASSERT_EQ(wizard->step(), 5);
    next->click();
    ASSERT_EQ(wizard->step(), 6);
    EXPECT_EQ(next->text(), "Create");
    next->click();
    ASSERT_TRUE(waitUntil([&] { return topDialog("character_sheet_dialog") != nullptr; }));

    // The game master's own client reads what the wizard saved.
    const auto [status, list] = gm->request("GET", "/channels/g1/characters");
    ASSERT_EQ(status, 200);
    // Points into list, which has to stay alive as long as made is used.
    const Json* made = nullptr;
    for (const Json& character : list.at("characters"))
        if (character.value("name", "") == "Brakka")
            made = &character;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->at("owner_user_id"), userId().toStdString());
    // The dwarf adds 2 to constitution, 13 to 15, and that modifier of 2 gives 10 + 2 hit points;
    // dexterity 14 gives an armor class of 12.
    EXPECT_EQ(made->at("data").dump(), Json::parse(R"({"level": 1,
        "abilities": {"str": 15, "dex": 14, "con": 15, "int": 12, "wis": 10, "cha": 8},
        "proficiency_bonus": 2, "armor_class": 12, "hp": {"current": 12, "max": 12, "temp": 0},
        "race": "Dwarf", "speed": 25,
        "features": ["Darkvision", "Second Wind: Regain hit points equal to 1d10 + your fighter level."],
        "class_name": "Fighter", "hit_dice": "1d10",
        "currency": {"gp": 125}, "saving_throws": ["str", "con"], "skills": ["athletics", "perception"],
        "proficiencies": ["All armor"], "languages": ["Common", "Dwarvish"]})")
                                           .dump());
    // Opened from the game master's copy, the sheet reads it whole.
    CharacterSheetView gmSheet(Character::fromJson(*made), false, false, gm->userId(), providers, &window);
    gmSheet.resize(860, 640);
    gmSheet.show();
    EXPECT_EQ(sheetChild<QLabel>(&gmSheet, "sheet_subtitle")->text(), "FIGHTER 1 • DWARF");
    EXPECT_EQ(sheetChild<QLabel>(&gmSheet, "skill_mod_athletics")->text(), "+4");
    EXPECT_EQ(sheetChild<QPushButton>(&gmSheet, "hp_bar")->text(), "12 / 12");
    QWidget* sheetDialog = topDialog("character_sheet_dialog");
    auto* opened = sheetChild<CharacterSheetView>(sheetDialog, "character_sheet");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->name(), "Brakka");
    EXPECT_TRUE(opened->canEdit());
    // The owner's sheet seeded the fighter's Second Wind; closing it saves that at once.
    QPointer<SheetSaver> saving = opened->saver();
    static_cast<QDialog*>(sheetDialog)->close();
    // The saver can outlive the dialog until its last save is done. QPointer becomes null when the
    // object is deleted, so this waits for that end before the server's copy is read.
    ASSERT_TRUE(waitUntil([&] { return saving.isNull(); }));
    EXPECT_EQ(state()
                  .tabletop.character(QString::fromStdString(made->at("id").get<std::string>()))
                  ->at("data")["resources"][0]["name"],
              "Second Wind");
}

// The race's summary gives each trait a line of its own, with the reference's rules text below
// it once that arrives; a trait the reference does not hold keeps its name alone.
TEST_F(CharacterSheetViewTest, TheRaceStepShowsEachTraitWithItsDescription) {
    useReferenceServer();
    CharacterCreateDialog wizard("g1", &window);
    wizard.resize(720, 560);
    wizard.show();
    QTest::keyClicks(sheetChild<QLineEdit>(&wizard, "wizard_name"), "Ilse");
    wizard.next();
    ASSERT_TRUE(waitUntil([&] { return sheetChild<QPushButton>(&wizard, "race_elf") != nullptr; }));
    sheetChild<QPushButton>(&wizard, "race_elf")->click();
    auto* traits = sheetChild<RaceTraitsSection>(&wizard, "race_traits");
    ASSERT_TRUE(traits);
    QStringList names;
    for (const QLabel* name : traits->findChildren<QLabel*>("race_trait_name"))
        names << name->text();
    // The names come with the race; the descriptions need further answers from the server, so they
    // are waited for below.
    EXPECT_EQ(names, (QStringList{"Darkvision", "Trance"}));
    QLabel* darkvision = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The label may exist before its text has come and is hidden until then, so its visibility
        // is the thing to wait for.
        darkvision = sheetChild<QLabel>(traits, "race_trait_desc_darkvision");
        return darkvision && darkvision->isVisible();
    }));
    EXPECT_EQ(darkvision->text(), "You can see in dim light.");
    // An absence cannot be waited for. The pause gives a late answer the time to show up before
    // the label is checked to be still hidden.
    QTest::qWait(300);
    auto* trance = sheetChild<QLabel>(traits, "race_trait_desc_trance");
    ASSERT_TRUE(trance);
    EXPECT_FALSE(trance->isVisible()) << "the reference has no entry for it";
}

TEST_F(CharacterSheetViewTest, ASpellListThatArrivesAfterTheClassChangedIsDropped) {
    useReferenceServer();
    CharacterCreateDialog wizard("g1", &window);
    wizard.show();
    ASSERT_TRUE(
        waitUntil([&] { return requests("GET /srd/classes") >= 1 || requests("GET /srd/races") >= 1; }));
    QTest::keyClicks(sheetChild<QLineEdit>(&wizard, "wizard_name"), "Ilse");
    wizard.next();
    ASSERT_TRUE(waitUntil([&] { return sheetChild<QPushButton>(&wizard, "race_elf") != nullptr; }));
    sheetChild<QPushButton>(&wizard, "race_elf")->click();
    wizard.next();
    sheetChild<QPushButton>(&wizard, "class_wizard")->click();
    // Five calls of next lead from the class at step 2 to the spells at step 7; of the steps
    // between, the skills alone need picks here.
    wizard.next();
    wizard.next();
    sheetChild<QPushButton>(&wizard, "skill_arcana")->click();
    sheetChild<QPushButton>(&wizard, "skill_history")->click();
    wizard.next();
    wizard.next();
    wizard.next();
    ASSERT_EQ(wizard.step(), 7);
    // The wizard's list is on its way when the class changes under it.
    wizard.picks().pickClass(namedClass("cleric", "Cleric"));
    // The request for the wizard's list still goes out. Its answer must be thrown away, as the
    // class is now cleric, and no descriptions may be fetched for it; the short wait leaves time
    // for a wrong result to appear.
    ASSERT_TRUE(waitUntil([&] { return requests("GET /srd/classes/wizard/spells") == 1; }));
    QTest::qWait(200);
    EXPECT_FALSE(wizard.picks().spells);
    EXPECT_EQ(requests("GET /srd/spells/sleep"), 0);

    // Asked for the class still picked, the list lands with its descriptions.
    wizard.picks().pickClass(namedClass("wizard", "Wizard"));
    // Entering the spell step is what asks for the list, so going back and forth starts a new
    // request.
    wizard.back();
    wizard.next();
    ASSERT_TRUE(waitUntil([&] { return wizard.picks().spells.has_value(); }));
    EXPECT_EQ(wizard.picks().spells->size(), 4);
    // Every description of the list is asked for; the ones the server lacks come back empty.
    ASSERT_TRUE(waitUntil([&] { return wizard.spellDescriptions().size() == 4; }));
    EXPECT_EQ(wizard.spellDescriptions().value("sleep"),
              "This spell sends creatures into a magical slumber.");
    EXPECT_EQ(wizard.spellDescriptions().value("light"), "");
    // The whole description opens without picking the spell, and offers no sharing.
    sheetChild<QToolButton>(&wizard, "spell_info_sleep")->click();
    QWidget* info = nullptr;
    // The close button is looked for as well, because the window can be open before its content
    // has loaded.
    ASSERT_TRUE(waitUntil([&] {
        return (info = topDialog("spell_info_dialog")) && sheetChild<QWidget>(info, "spell_info_close");
    }));
    EXPECT_EQ(sheetChild<QLabel>(info, "spell_info_title")->text(), "Sleep");
    EXPECT_FALSE(sheetChild<QWidget>(info, "spell_info_share"));
    EXPECT_FALSE(wizard.picks().pickedSpells.contains("sleep"));
    static_cast<QDialog*>(info)->reject();
    wizard.reject();
}

// Pictures of the sheet's tabs and the wizard's steps, dark and light, for looking at them:
// set BELMIQ_SHOTS_DIR.
TEST_F(CharacterSheetViewTest, FeaturesShowTheirUsesAndAUseIsSpentOnlyOnceItIsSent) {
    useReferenceServer();
    const QString id = seedCharacter("g1", userId(), "Aria", Json::parse(R"({"level": 5,
        "features": ["Rage: You can expend a use to rage.", "Sneak Attack: Deal an extra 1d6 damage.", "Darkvision"],
        "resources": [{"name": "Rage", "max": 3, "used": 1, "recovery": "long"}]})"));
    auto view = sheet(id);
    // Finds the row anew at each call, since a spent or returned use may rebuild the tab.
    const auto feature = [&](int index) {
        return sheetChild<QWidget>(view->findChild<QWidget*>("sheet_tab_features"),
                                   QString("feature_%1").arg(index));
    };
    const auto usesText = [&] { return sheetChild<QLabel>(feature(0), "uses_text")->text(); };
    const auto used = [&] { return view->doc()["resources"][0]["used"].get<int>(); };
    // One of 3 is used, so 2 are left, and the recovery value long is shown as LR.
    EXPECT_EQ(usesText(), "2/3 • LR");
    EXPECT_TRUE(sheetChild<QWidget>(feature(0), "feature_active"));
    EXPECT_TRUE(sheetChild<QWidget>(feature(2), "feature_passive"));
    EXPECT_FALSE(sheetChild<QWidget>(feature(2), "feature_use")); // nothing to use
    sheetChild<QToolButton>(feature(0), "pip_0")->click();        // a filled pip spends
    EXPECT_EQ(usesText(), "1/3 • LR");
    sheetChild<QToolButton>(feature(0), "pip_2")->click(); // an outlined one gives back
    EXPECT_EQ(usesText(), "2/3 • LR");

    // Without dice a use posts the name and spends at once.
    sheetChild<QToolButton>(feature(0), "feature_use")->click();
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    EXPECT_EQ(messagesIn("g1")[0]["content"], "✨ **Rage**");
    EXPECT_EQ(used(), 2);
    // Spending through a pip posts nothing; it brings the count to 3 of 3, so the next use must be
    // refused.
    sheetChild<QToolButton>(feature(0), "pip_0")->click();
    EXPECT_EQ(used(), 3);
    sheetChild<QToolButton>(feature(0), "feature_use")->click();
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "No uses left"; }));

    // A scaling feature rolls its level's dice; a cancelled dialog sends nothing.
    QStringList rolled;
    view->setExprRoller([&](const QString& dice) {
        rolled << dice;
        return std::pair<qint64, QString>{11, "3d6:[3,4,4]"};
    });
    sheetChild<QToolButton>(feature(1), "feature_use")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("roll_dialog")) != nullptr; }));
    EXPECT_TRUE(sheetChild<QWidget>(dialog, "roll_dialog_damage"));
    // Cancelling must neither roll nor post. Were a roll made here, rolled would hold two entries
    // at the end instead of one.
    static_cast<QDialog*>(dialog)->reject();
    sheetChild<QToolButton>(feature(1), "feature_use")->click();
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 2; }));
    EXPECT_EQ(messagesIn("g1")[1]["content"], "⚔️ **Aria** · Sneak Attack: damage **11** (3d6:[3,4,4])");
    // The text says 1d6, but at level 5 the feature rolls three: one die for every two levels,
    // rounded up.
    EXPECT_EQ(rolled, QStringList{"3d6"});

    // A line without text is looked up in the reference and can be shown to everyone.
    sheetChild<QPushButton>(feature(2), "feature_open")->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("feature_details")) != nullptr; }));
    EXPECT_EQ(sheetChild<QLabel>(dialog, "feature_details_text")->text(), "You can see in dim light.");
    sheetChild<QPushButton>(dialog, "feature_details_share")->click();
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 3; }));
    EXPECT_EQ(messagesIn("g1")[2]["content"], "✨ **Darkvision**: You can see in dim light.");
}

TEST_F(CharacterSheetViewTest, TheActionsTabRollsWeaponsAttacksAndLimitedActions) {
    // The actions cover a missing kind, bonusowa, legendarna and an unknown one. The equipped list
    // uses the Polish name Sztylet for the Dagger in the inventory, and the two must match for the
    // dagger to count as equipped.
    const QString id =
        seedCharacter("g1", userId(), "Aria", Json::parse(R"({"abilities": {"str": 16, "dex": 14},
        "inventory": ["Longbow", "Dagger"], "equipped": ["Sztylet"],
        "actions": [{"name": "Breath", "damage_dice": "2d6", "max_uses": 1, "uses": 0, "recovery": "short"},
                    {"name": "Bite", "kind": "bonusowa", "attack_bonus": 4, "damage_dice": "1d6+2"},
                    {"name": "Tail", "kind": "legendarna", "desc": "Sweeps."}, {"name": "Odd", "kind": "other"}],
        "attacks": ["Longsword +5 1d8+3|Hunter's Mark: 1d6"]})"));
    auto view = sheet(id);
    EXPECT_EQ(view->tabNames().mid(0, 2), (QStringList{"sheet_tab_main", "sheet_tab_actions"}));
    const auto tab = [&] { return view->findChild<QWidget*>("sheet_tab_actions"); };
    const auto title = [&](const QString& tile) {
        return sheetChild<QLabel>(sheetChild<QWidget>(tab(), tile), "tile_title")->text();
    };
    // The name is read through the weapon lookup instead of being written out, so the test does
    // not depend on its wording.
    const QString dagger = weaponName(*sheet::weaponFor("Dagger"));
    // Strength 16 gives 3 and the default proficiency 2, so the dagger attacks at +5 and adds 3;
    // finesse lets it use the higher strength. The longbow goes by dexterity 14, hence +4 and 2.
    // An unarmed hit deals 1 + 3 = 4.
    EXPECT_EQ(title("weapon_0"), dagger + "  (attack +5 • 1d4+3)"); // equipped first, finesse uses strength
    EXPECT_TRUE(title("weapon_1").endsWith("  (attack +4 • 1d8+2)"));
    // Dimmed marks the weapon that is carried but not equipped; on an action tile below it marks
    // one with no uses left.
    EXPECT_TRUE(sheetChild<QWidget>(tab(), "weapon_1")->property("dimmed").toBool());
    EXPECT_EQ(title("weapon_unarmed"), "Unarmed attack  (attack +5 • 4 damage)");
    EXPECT_EQ(title("action_tile_0"), "Breath  (2d6 • 1/1)");
    EXPECT_EQ(title("action_tile_1"), "Bite  (attack +4 • 1d6+2)");
    EXPECT_TRUE(sheetChild<QWidget>(tab(), "actions_legendarna"));
    EXPECT_FALSE(sheetChild<QWidget>(tab(), "action_3")); // a kind of its own is listed nowhere

    QStringList rolled;
    view->setExprRoller([&](const QString& dice) {
        rolled << dice;
        // The total is 7 whatever is asked for, so the total cannot show which dice were rolled;
        // the rolled list does.
        return std::pair<qint64, QString>{7, "2d6:[3,4]"};
    });
    scriptDice(*view, {12, 3});
    QTest::mouseClick(sheetChild<QWidget>(tab(), "weapon_0"), Qt::LeftButton);
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    EXPECT_EQ(messagesIn("g1")[0]["content"],
              "⚔️ **Aria** · " + dagger.toStdString() + ": to hit **17** (d20: 12 + 5)");

    // A limited action spends its use once the roll is sent, and then shows none left.
    QTest::mouseClick(sheetChild<QWidget>(tab(), "action_tile_0"), Qt::LeftButton);
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 2; }));
    EXPECT_EQ(messagesIn("g1")[1]["content"], "⚔️ **Aria** · Breath: damage **7** (2d6:[3,4])");
    // Here uses counts what has been spent, not what is left: 1 of 1 means none remain.
    ASSERT_TRUE(waitUntil([&] { return sheet::intAt(view->doc()["actions"][0], "uses", 0) == 1; }));
    EXPECT_TRUE(sheetChild<QWidget>(tab(), "action_tile_0")->property("dimmed").toBool());
    QTest::mouseClick(sheetChild<QWidget>(tab(), "action_tile_0"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "No uses left"; }));
    sheetChild<QToolButton>(sheetChild<QWidget>(tab(), "action_0"), "pip_0")->click(); // given back
    EXPECT_EQ(sheet::intAt(view->doc()["actions"][0], "uses", 0), 0);

    // The damage button of an attack rolls its damage alone.
    sheetChild<QToolButton>(sheetChild<QWidget>(tab(), "action_1"), "roll_damage")->click();
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 3; }));
    EXPECT_EQ(rolled.last(), "1d6+2");

    // A switched-on extra joins the custom attack's damage.
    QWidget* attack = sheetChild<QWidget>(tab(), "attack_tile");
    EXPECT_FALSE(sheetChild<QLabel>(attack, "tile_subtitle"));
    sheetChild<QPushButton>(attack, "attack_extra")->click();
    // Switching the extra on may rebuild the tile, so the pointer taken above is not used again.
    ASSERT_TRUE(waitUntil(
        [&] { return sheetChild<QLabel>(sheetChild<QWidget>(tab(), "attack_tile"), "tile_subtitle"); }));
    // The attack is one line of text: name with bonus and dice, then extras after a bar, each with
    // its own dice. The extra's 1d6 is joined to 1d8+3 and rolled as one expression.
    EXPECT_EQ(sheetChild<QLabel>(sheetChild<QWidget>(tab(), "attack_tile"), "tile_subtitle")->text(),
              "Damage: 1d8+3 + 1d6");
    scriptDice(*view, {9, 1});
    QTest::mouseClick(sheetChild<QWidget>(tab(), "attack_tile"), Qt::LeftButton);
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 4; }));
    EXPECT_EQ(
        messagesIn("g1")[3]["content"],
        "⚔️ **Aria** · Longsword +5 1d8+3: to hit **14** (d20: 9 + 5) • damage **7** (2d6:[3,4])");
    EXPECT_EQ(rolled.last(), "1d8+3 + 1d6");
}

TEST_F(CharacterSheetViewTest, TheActionEditorAddsAndChangesActionsAndANonPlayerHasNoWeapons) {
    const QString id = seedCharacter("g1", userId(), "Aria", Json::parse(R"({"actions": [
        {"name": "Breath", "max_uses": 2, "uses": 2, "recovery": "short", "homebrew": true}]})"));
    auto view = sheet(id, 860, true);
    const auto tab = [&] { return view->findChild<QWidget*>("sheet_tab_actions"); };
    // Waits for the editor and gives null if it does not open; the caller asserts.
    const auto editor = [&]() -> QWidget* {
        QWidget* dialog = nullptr;
        waitUntil([&] { return (dialog = topDialog("action_editor")) != nullptr; });
        return dialog;
    };
    sheetChild<QPushButton>(tab(), "action_add")->click();
    QWidget* dialog = editor();
    ASSERT_TRUE(dialog);
    sheetChild<QLineEdit>(dialog, "action_name")->setText(" Second Wind ");
    sheetChild<QLineEdit>(dialog, "action_damage")->setText("1d10+1");
    sheetChild<QLineEdit>(dialog, "action_uses")->setText("1");
    auto* kind = sheetChild<QComboBox>(dialog, "action_kind");
    // findData picks the entry by its stored value, so the test does not rely on the label or the
    // position.
    kind->setCurrentIndex(kind->findData("bonusowa"));
    sheetChild<QPushButton>(dialog, "action_save")->click();
    ASSERT_TRUE(waitUntil([&] { return view->doc()["actions"].size() == 2; }));
    // The spaces around the name are gone, uses starts at 0, and recovery, not touched in the
    // dialog, is long.
    EXPECT_EQ(view->doc()["actions"][1], Json::parse(R"({"name": "Second Wind", "kind": "bonusowa",
        "damage_dice": "1d10+1", "max_uses": 1, "uses": 0, "recovery": "long"})"));

    sheetChild<QToolButton>(sheetChild<QWidget>(tab(), "action_0"), "action_edit")->click();
    dialog = editor();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(sheetChild<QComboBox>(dialog, "action_recovery")->currentData().toString(), "short");
    sheetChild<QLineEdit>(dialog, "action_uses")->setText("1");
    sheetChild<QPushButton>(dialog, "action_save")->click();
    ASSERT_TRUE(waitUntil([&] { return !view->doc()["actions"][0].contains("homebrew"); }));
    // Lowering the maximum from 2 to 1 cuts the spent uses to 1 as well, so they stay within the
    // maximum. The entry is written anew from the editor's fields: the unknown homebrew key goes
    // and the kind is filled in as akcja.
    EXPECT_EQ(view->doc()["actions"][0], Json::parse(R"({"name": "Breath", "kind": "akcja", "max_uses": 1,
        "uses": 1, "recovery": "short"})"));

    sheetChild<QToolButton>(sheetChild<QWidget>(tab(), "action_0"), "action_edit")->click();
    dialog = editor();
    ASSERT_TRUE(dialog);
    sheetChild<QLineEdit>(dialog, "action_name")->setText("  ");
    sheetChild<QPushButton>(dialog, "action_save")->click(); // an empty name changes nothing
    ASSERT_TRUE(waitUntil([&] { return !topDialog("action_editor"); }));
    EXPECT_EQ(view->doc()["actions"].size(), 2u);
    sheetChild<QToolButton>(sheetChild<QWidget>(tab(), "action_0"), "action_remove")->click();
    EXPECT_EQ(view->doc()["actions"][0]["name"], "Second Wind");
    clock.advance(500);
    ASSERT_TRUE(waitUntil([&] { return state().tabletop.character(id)->at("data")["actions"].size() == 1; }));

    // A non-player character without actions has no tab for them; one action is enough to bring
    // it, still without weapon rows.
    const QString npc = seedCharacter("g1", userId(), "Wolf", Json::parse(R"({"is_npc": true})"));
    EXPECT_FALSE(sheet(npc)->tabNames().contains("sheet_tab_actions"));
    const QString beast = seedCharacter("g1", userId(), "Wolf", Json::parse(R"({"is_npc": true,
        "actions": [{"name": "Bite", "attack_bonus": 4}]})"));
    auto beastSheet = sheet(beast);
    ASSERT_TRUE(beastSheet->tabNames().contains("sheet_tab_actions"));
    EXPECT_FALSE(sheetChild<QWidget>(beastSheet->findChild<QWidget*>("sheet_tab_actions"), "weapon_rows"));
}

TEST_F(CharacterSheetViewTest, CastingSpendsASlotAndPostsAttackSaveAndDamage) {
    useReferenceServer();
    const QString id =
        seedCharacter("g1", userId(), "Aria", Json::parse(R"j({"class_name": "Wizard", "level": 5,
        "abilities": {"int": 16}, "proficiency_bonus": 3,
        "spells": {"known": ["Ice Knife (lvl 1)", "Ray of Frost (cantrip)", "Light (cantrip)", "Sleep (lvl 1)"],
                   "slots": {"1": 2}, "slots_used": {"1": 1}}})j"));
    auto view = sheet(id);
    QStringList rolled;
    view->setExprRoller([&](const QString& dice) {
        rolled << dice;
        return std::pair<qint64, QString>{6, dice + ":[6]"};
    });
    // Each spell's row has its line and, for the owner, its cast button, in the same order.
    const auto cast = [&](const QString& shown) {
        QWidget* tab = view->findChild<QWidget*>("sheet_tab_spells");
        const QList<QLabel*> lines = tab->findChildren<QLabel*>("spell_line");
        const QList<QToolButton*> buttons = tab->findChildren<QToolButton*>("cast_spell");
        // Lines and buttons are two lists matched by position, and the count check guards that
        // pairing. ASSERT leaves just the lambda here, not the test.
        ASSERT_EQ(lines.size(), buttons.size());
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i]->text().contains(shown))
                buttons[i]->click();
    };
    // Int 16 gives 3 and proficiency adds 3, so the attack adds 6 and the save DC is 8 + 3 + 3 =
    // 14. The d20 shows 14, making 20; the second scripted die does not count without advantage.
    scriptDice(*view, {14, 2});
    cast("Ice Knife");
    ASSERT_TRUE(rollInDialog(0));
    // The slot is spent before anything is rolled.
    ASSERT_TRUE(waitUntil([&] { return sheet::slotsUsed(view->doc(), "1") == 2; }));
    EXPECT_TRUE(messagesIn("g1").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    EXPECT_EQ(messagesIn("g1")[0]["content"], "✨ **Aria** casts **Ice Knife**: to hit **20** (d20: 14 + 6) • "
                                              "DC 14, DEX saving throw • damage **6** (1d10:[6])");

    // Both slots are used up now, so the cast is refused before a dialog can open.
    cast("Sleep");
    ASSERT_TRUE(waitUntil([&] { return notices->text() == "No level 1 slots"; }));
    EXPECT_FALSE(topDialog("roll_dialog"));

    // A cantrip needs no slot and scales with the character's level.
    scriptDice(*view, {3, 19});
    cast("Ray of Frost");
    // Advantage keeps the 19 of 3 and 19; the bonus of 6 and the typed 1 make 26. At level 5 the
    // cantrip rolls two d8 instead of one.
    ASSERT_TRUE(rollInDialog(1, "+1"));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 2; }));
    EXPECT_EQ(messagesIn("g1")[1]["content"],
              "✨ **Aria** casts **Ray of Frost**: to hit **26** (d20: 19 + 7) • damage **6** (2d8:[6])");
    EXPECT_EQ(rolled, (QStringList{"1d10", "2d8"}));

    // Without reference data the cast is announced as it is.
    cast("Light");
    ASSERT_TRUE(rollInDialog(0));
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 3; }));
    EXPECT_EQ(messagesIn("g1")[2]["content"], "✨ **Aria** casts **Light**");
    // Still 2: neither cantrip has touched the slots.
    EXPECT_EQ(sheet::slotsUsed(view->doc(), "1"), 2);
}

TEST_F(CharacterSheetViewTest, SpellsArePickedFromTheClassListAndTheirDescriptionSharedToChat) {
    useReferenceServer();
    const QString id = seedCharacter("g1", userId(), "Aria", Json::parse(R"j({"class_name": "Wizard",
        "spells": {"known": ["Sleep (lvl 1)"]}})j"));
    auto view = sheet(id);
    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_spells"), "add_spells")->click();
    QWidget* found = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (found = topDialog("spell_picker")) != nullptr; }));
    auto* picker = static_cast<SpellPickerDialog*>(found);
    ASSERT_TRUE(waitUntil([&] { return picker->spells().has_value(); }));
    EXPECT_EQ(picker->spells()->size(), 4);
    auto* add = sheetChild<QPushButton>(picker, "spell_picker_add");
    EXPECT_FALSE(add->isEnabled());
    sheetChild<QCheckBox>(picker, "spell_pick_fire-bolt")->click();
    // A spell ticked and then hidden by the search is still added.
    sheetChild<QLineEdit>(picker, "spell_picker_search")->setText("LEE");
    // The search ignores case: LEE finds Sleep and hides Fire Bolt.
    EXPECT_FALSE(sheetChild<QCheckBox>(picker, "spell_pick_fire-bolt"));
    sheetChild<QCheckBox>(picker, "spell_pick_sleep")->click();
    // Taken again because ticking or searching may rebuild the button.
    add = sheetChild<QPushButton>(picker, "spell_picker_add");
    EXPECT_EQ(add->text(), "Add (2)");
    add->click();
    // Two spells were ticked, but Sleep is known already, so the list grows from one to two.
    ASSERT_TRUE(waitUntil(
        [&] { return sheet::strList(sheet::objectAt(view->doc(), "spells"), "known").size() == 2; }));
    // The known entry is not added twice; the cantrip gets its label.
    EXPECT_EQ(sheet::strList(sheet::objectAt(view->doc(), "spells"), "known"),
              (QStringList{"Sleep (lvl 1)", "Fire Bolt (cantrip)"}));

    QPushButton* sleep = nullptr;
    for (QPushButton* open :
         view->findChild<QWidget*>("sheet_tab_spells")->findChildren<QPushButton*>("spell_open"))
        if (open->findChild<QLabel*>("spell_line")->text().contains("Sleep"))
            sleep = open;
    ASSERT_TRUE(sleep);
    sleep->click();
    QWidget* info = nullptr;
    // The share button comes with the loaded text, so waiting for it means the description can be
    // read.
    ASSERT_TRUE(waitUntil([&] {
        return (info = topDialog("spell_info_dialog")) && sheetChild<QWidget>(info, "spell_info_share");
    }));
    EXPECT_EQ(sheetChild<QLabel>(info, "spell_info_level")->text(), "Level 1 • Enchantment");
    EXPECT_EQ(sheetChild<QLabel>(info, "spell_info_text")->text(),
              "This spell sends creatures into a magical slumber.\n\n\n\nAt higher levels:\n\n"
              "Roll an additional 2d8 for each slot level above 1st.");
    sheetChild<QPushButton>(info, "spell_info_share")->click();
    ASSERT_TRUE(waitUntil([&] { return messagesIn("g1").size() == 1; }));
    // The shared text holds the name, the level line and the main description; the part about
    // higher levels stays in the dialog.
    EXPECT_EQ(messagesIn("g1")[0]["content"],
              "✨ **Sleep** (Level 1 • Enchantment): This spell sends creatures into a magical slumber.");

    // The wider spell data lists a book's spells for the class, and those it names no class for.
    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_spells"), "add_spells")->click();
    ASSERT_TRUE(waitUntil([&] { return (found = topDialog("spell_picker")) != nullptr; }));
    picker = static_cast<SpellPickerDialog*>(found);
    sheetChild<QPushButton>(picker, "spell_source_ft")->click();
    // The picker may still hold the first source's list after the switch, so the size of the new
    // one is part of the condition.
    ASSERT_TRUE(waitUntil([&] { return picker->spells() && picker->spells()->size() == 3; }));
    EXPECT_TRUE(sheetChild<QCheckBox>(picker, "spell_pick_ft-magic missile"));
    EXPECT_TRUE(sheetChild<QCheckBox>(picker, "spell_pick_ft-prestidigitation"));
    // Cure Wounds belongs to other classes, so the wizard's list leaves it out.
    EXPECT_FALSE(sheetChild<QCheckBox>(picker, "spell_pick_ft-cure wounds"));
    sheetChild<QPushButton>(picker, "spell_level_1")->click();
    EXPECT_FALSE(sheetChild<QCheckBox>(picker, "spell_pick_ft-prestidigitation"));
    // A spell the reference lacks is described from the book it was listed from.
    sheetChild<QToolButton>(picker, "spell_pick_info_ft-magic missile")->click();
    QWidget* bookInfo = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (bookInfo = topDialog("spell_info_dialog")) &&
               sheetChild<QWidget>(bookInfo, "spell_info_close");
    }));
    EXPECT_EQ(sheetChild<QLabel>(bookInfo, "spell_info_text")->text(),
              "Three glowing darts of magical force.");
    static_cast<QDialog*>(bookInfo)->reject();
    sheetChild<QCheckBox>(picker, "spell_pick_ft-magic missile")->click();
    sheetChild<QPushButton>(picker, "spell_picker_add")->click();
    ASSERT_TRUE(waitUntil(
        [&] { return sheet::strList(sheet::objectAt(view->doc(), "spells"), "known").size() == 3; }));
    // The entry is stored in the same form as the others, without the ft key of its source.
    EXPECT_EQ(sheet::strList(sheet::objectAt(view->doc(), "spells"), "known").last(),
              "Magic Missile (lvl 1)");

    // A spell the reference does not know says so.
    QPushButton* fireBolt = nullptr;
    for (QPushButton* open :
         view->findChild<QWidget*>("sheet_tab_spells")->findChildren<QPushButton*>("spell_open"))
        if (open->findChild<QLabel*>("spell_line")->text().contains("Fire Bolt"))
            fireBolt = open;
    ASSERT_TRUE(fireBolt);
    fireBolt->click();
    // A missing description shows a message widget in place of the text, so that is what is waited
    // for.
    ASSERT_TRUE(waitUntil([&] {
        return (info = topDialog("spell_info_dialog")) && sheetChild<QWidget>(info, "spell_info_message");
    }));
    EXPECT_EQ(sheetChild<QLabel>(info, "spell_info_message")->text(), "No SRD description for this spell.");
    static_cast<QDialog*>(info)->reject();
}

TEST_F(CharacterSheetViewTest, TheItemBrowserAddsAnItemWithItsCostAndTheInfoDialogDescribesIt) {
    useReferenceServer();
    const QString id = seedCharacter("g1", userId(), "Aria", Json::parse(R"({"inventory": ["Rope 50/50"]})"));
    auto view = sheet(id);
    sheetChild<QToolButton>(view->findChild<QWidget*>("sheet_tab_inventory"), "browse_items")->click();
    QWidget* found = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (found = topDialog("item_browser")) != nullptr; }));
    auto* browser = static_cast<ItemBrowserDialog*>(found);
    ASSERT_TRUE(waitUntil([&] { return browser->items().has_value(); }));
    // Lists the names of the rows now present, which makes a filter's effect visible as a whole.
    const auto names = [&] {
        QStringList shown;
        for (QWidget* row : browser->findChildren<QWidget*>("item_row"))
            shown << row->findChild<QLabel*>("item_name")->text();
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{"Bag of Holding", "Chain Mail", "Longsword"}));
    sheetChild<QPushButton>(browser, "item_filter_magic")->click();
    EXPECT_EQ(names(), QStringList{"Bag of Holding"});
    sheetChild<QPushButton>(browser, "item_filter_mundane")->click();
    EXPECT_EQ(names(), (QStringList{"Chain Mail", "Longsword"}));
    QWidget* longsword = nullptr;
    for (QWidget* row : browser->findChildren<QWidget*>("item_row"))
        if (row->findChild<QLabel*>("item_name")->text() == "Longsword")
            longsword = row;
    ASSERT_TRUE(longsword);
    // The cost may be filled in after the list has loaded, so the row is found first and its cost
    // then waited for.
    ASSERT_TRUE(waitUntil([&] { return longsword->findChild<QLabel*>("item_cost")->text() == "15 gp"; }));
    EXPECT_EQ(longsword->findChild<QLabel*>("item_type")->text(), "Weapon • Martial");
    EXPECT_EQ(longsword->findChild<QLabel*>("item_weight")->text(), "3 lb");
    EXPECT_EQ(longsword->findChild<QLabel*>("item_rarity")->text(), "-");
    QTest::mouseClick(longsword, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet::items(view->doc()).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QLabel*>("inventory_totals") != nullptr; }));
    // The rope has no known cost or weight, so the total covers the longsword alone and is marked
    // as approximate with a tilde.
    EXPECT_EQ(view->findChild<QLabel*>("inventory_totals")->text(), "Total: ~15 gp • carry 3 lb");
    // Cost and weight are kept in the document under the item's name, so the total can be worked
    // out from the sheet itself.
    EXPECT_EQ(view->doc()["item_meta"], Json::parse(R"({"Longsword": {"gp": 15.0, "lb": 3.0}})"));

    // The info dialog of an inventory item looks its name up as a slug.
    QWidget* tab = view->findChild<QWidget*>("sheet_tab_inventory");
    QTest::mouseClick(sheetChild<QLabel>(sheetChild<QWidget>(tab, "item_1"), "item_name"), Qt::LeftButton);
    QWidget* info = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (info = topDialog("item_info_dialog")) && sheetChild<QWidget>(info, "item_info_close");
    }));
    EXPECT_EQ(sheetChild<QLabel>(info, "item_meta_damage")->text(), "1d8 Slashing");
    EXPECT_EQ(sheetChild<QLabel>(info, "item_meta_cost")->text(), "15 gp");
    sheetChild<QPushButton>(info, "item_info_close")->click();
    // A typed name with a slash is never sent as a path.
    tab = view->findChild<QWidget*>("sheet_tab_inventory");
    QTest::mouseClick(sheetChild<QLabel>(sheetChild<QWidget>(tab, "item_0"), "item_name"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return (info = topDialog("item_info_dialog")) && sheetChild<QWidget>(info, "item_info_message");
    }));
    // The space and the slash of Rope 50/50 both become hyphens, which makes one request for
    // rope-50-50.
    EXPECT_EQ(requests("GET /srd/equipment/rope-50-50"), 1);
    static_cast<QDialog*>(info)->reject();
}

// Pictures of the dialogs the sheet opens, dark and light, for looking at them.
TEST_F(CharacterSheetViewTest, PicturesOfTheSheetsDialogs) {
    // The test is there for its pictures, so it runs when a folder is named and is skipped
    // otherwise.
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    useReferenceServer();
    const auto save = [&](QWidget* widget, const QString& name) {
        ASSERT_TRUE(widget);
        // The pause lets layout, painting and late content settle before the widget is grabbed.
        QTest::qWait(150);
        EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    };
    const QString id =
        seedCharacter("g1", userId(), "Aria", Json::parse(R"j({"class_name": "Wizard", "level": 3,
        "features": ["Arcane Recovery: You can expend a use to regain slots.", "Darkvision"],
        "actions": [{"name": "Breath", "damage_dice": "2d6", "max_uses": 2, "uses": 1, "recovery": "short"}],
        "spells": {"known": ["Sleep (lvl 1)", "Fire Bolt (cantrip)"], "slots": {"1": 4}}})j"));
    for (const auto& [type, tone] :
         {std::pair{AppThemeType::black, "dark"}, std::pair{AppThemeType::pink, "light"}}) {
        // Each pass sets the palette first and builds the sheet afterwards, so its widgets are
        // made with that tone's colours.
        AppColors::setPalette(paletteFor(type, type == AppThemeType::pink));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        auto view = sheet(id);
        const auto open = [&](const char* name) -> QWidget* {
            QWidget* dialog = nullptr;
            waitUntil([&] { return (dialog = topDialog(name)) != nullptr; });
            return dialog;
        };
        // Each opening call is spawned, because it goes on while its dialog is open. The pattern
        // repeats for every dialog: start, wait for the window, grab it, reject it.
        spawn(view->editAction(0), view.get(), "shot");
        QWidget* editor = open("action_editor");
        save(editor, QStringLiteral("dialog_%1_action_editor").arg(tone));
        static_cast<QDialog*>(editor)->reject();
        spawn(view->showFeatureDetails("Darkvision", QString()), view.get(), "shot");
        QWidget* details = open("feature_details");
        save(details, QStringLiteral("dialog_%1_feature").arg(tone));
        static_cast<QDialog*>(details)->reject();
        spawn(view->addSpells(), view.get(), "shot");
        auto* picker = static_cast<SpellPickerDialog*>(open("spell_picker"));
        ASSERT_TRUE(picker);
        // The list has to be there before a spell can be ticked.
        waitUntil([&] { return picker->spells().has_value(); });
        sheetChild<QCheckBox>(picker, "spell_pick_sleep")->click();
        save(picker, QStringLiteral("dialog_%1_spell_picker").arg(tone));
        picker->reject();
        spawn(showSpellInfo(view.get(), "Sleep (lvl 1)", std::nullopt, [](QString) {}), view.get(), "shot");
        QWidget* info = nullptr;
        waitUntil([&] {
            return (info = topDialog("spell_info_dialog")) && sheetChild<QWidget>(info, "spell_info_share");
        });
        save(info, QStringLiteral("dialog_%1_spell_info").arg(tone));
        static_cast<QDialog*>(info)->reject();
        spawn(view->browseItems(), view.get(), "shot");
        auto* browser = static_cast<ItemBrowserDialog*>(open("item_browser"));
        ASSERT_TRUE(browser);
        waitUntil([&] { return browser->items().has_value(); });
        // Costs can arrive after the list; the extra time lets them appear in the picture.
        QTest::qWait(300);
        save(browser, QStringLiteral("dialog_%1_item_browser").arg(tone));
        browser->reject();
        spawn(showItemInfo(view.get(), "Longsword"), view.get(), "shot");
        waitUntil([&] {
            return (info = topDialog("item_info_dialog")) && sheetChild<QWidget>(info, "item_info_close");
        });
        save(info, QStringLiteral("dialog_%1_item_info").arg(tone));
        static_cast<QDialog*>(info)->reject();
        RollSettings::setVisibility(RollVisibility::everyone);
        // This task returns a bool, so spawn is given a callback to take the result, which is
        // ignored.
        spawn(view->useAction("Breath", std::nullopt, QString("2d6"), std::nullopt), view.get(), "shot",
              std::function<void(bool)>([](bool) {}));
        QWidget* roll = open("roll_dialog");
        save(roll, QStringLiteral("dialog_%1_damage_roll").arg(tone));
        static_cast<QDialog*>(roll)->reject();
        // Lets pending events run while view still exists; it is destroyed at the end of this
        // pass.
        QCoreApplication::processEvents();
    }
    // The palette is static and would carry over into later tests, so black is set again.
    AppColors::setPalette(paletteFor(AppThemeType::black));
}

TEST_F(CharacterSheetViewTest, PicturesOfTheSheetAndTheWizard) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const auto save = [&](QWidget* widget, const QString& name) {
        ASSERT_TRUE(widget);
        QTest::qWait(100);
        EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    };
    // Gives the tabs something to draw: items, actions, spells, features, a condition and a
    // biography. The equipped list uses Polish names for English inventory entries, which are
    // matched to each other.
    const QString id =
        seedCharacter("g1", userId(), "Aria",
                      Json::parse(R"j({"level": 5, "class_name": "Barbarian", "race": "Half-Orc", "xp": 6500,
            "abilities": {"str": 18, "dex": 14, "con": 16, "int": 8, "wis": 12, "cha": 10},
            "proficiency_bonus": 3, "saving_throws": ["str", "con"], "skills": ["athletics", "perception"],
            "languages": ["Common", "Orc"], "proficiencies": ["All armor", "Shields", "Martial weapons"],
            "hp": {"current": 31, "max": 55, "temp": 4}, "hit_dice": "5d12", "hit_dice_used": 2,
            "armor_class": 15, "speed": 30, "features": ["Rage: Advantage on Strength checks.", "Reckless Attack",
            "Darkvision"], "conditions": ["prone"], "alignment": "Chaotic Good", "background": "Outlander",
            "bio": "Raised by wolves in the northern wastes.",
            "inventory": ["Chain mail", "Shield", "Potion of Healing ×2", "Greataxe", "Javelin ×4"],
            "equipped": ["Kolczuga", "Tarcza", "Wielki topór"],
            "resources": [{"name": "Rage", "max": 3, "used": 1, "recovery": "long"}],
            "actions": [{"name": "Frenzied Strike", "kind": "bonusowa", "attack_bonus": 7, "damage_dice": "1d12+4"},
                        {"name": "Intimidating Presence", "desc": "Frighten a creature within 30 feet.", "max_uses": 1,
                         "uses": 1, "recovery": "long"}],
            "attacks": ["Greataxe +7 1d12+4|Rage: 2|Brutal: 1d12"],
            "currency": {"gp": 42, "sp": 5},
            "spells": {"known": ["Light (sztuczka)", "Sleep (poz. 1)", "Shield (poz. 1)"], "prepared": ["Sleep (poz. 1)"],
                       "slots": {"1": 3}, "slots_used": {"1": 1}}})j"));
    for (const auto& [type, tone] :
         {std::pair{AppThemeType::black, "dark"}, std::pair{AppThemeType::pink, "light"}}) {
        AppColors::setPalette(paletteFor(type, type == AppThemeType::pink));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        // The two widths lie on either side of 520, so both the layout with the rail and the
        // narrow one are pictured.
        for (const int width : {860, 480}) {
            auto view = sheet(id, width);
            QCoreApplication::processEvents();
            // The count is taken once, whereas the tab widget is looked up in each pass.
            const int count = sheetChild<QTabWidget>(view.get(), "sheet_tabs")->count();
            for (int i = 0; i < count; ++i) {
                // Each rebuild makes new tabs.
                auto* tabs = sheetChild<QTabWidget>(view.get(), "sheet_tabs");
                tabs->setCurrentIndex(i);
                // The tab's object name goes into the file name, which keeps the pictures apart by
                // tone, width and tab.
                const QString name = tabs->widget(i)->objectName();
                save(view.get(), QStringLiteral("sheet_%1_%2_%3").arg(tone).arg(width).arg(name));
            }
            view->toggleEditMode();
            save(view.get(), QStringLiteral("sheet_%1_%2_editing").arg(tone).arg(width));
        }
    }
    useReferenceServer();
    CharacterCreateDialog wizard("g1", &window);
    wizard.show();
    ASSERT_TRUE(
        waitUntil([&] { return !wizard.picks().race && sheetChild<QPushButton>(&wizard, "wizard_next"); }));
    QTest::keyClicks(sheetChild<QLineEdit>(&wizard, "wizard_name"), "Ilse");
    const auto step = [&](const char* name) { save(&wizard, QStringLiteral("wizard_%1").arg(name)); };
    step("0_name");
    wizard.next();
    ASSERT_TRUE(waitUntil([&] { return sheetChild<QPushButton>(&wizard, "race_elf") != nullptr; }));
    sheetChild<QPushButton>(&wizard, "race_elf")->click();
    sheetChild<QPushButton>(&wizard, "subrace_high-elf")->click();
    step("1_race");
    wizard.next();
    sheetChild<QPushButton>(&wizard, "class_wizard")->click();
    step("2_class");
    wizard.next();
    // No reference data may still be loading, or the picture would show the loading state.
    ASSERT_TRUE(waitUntil([&] { return !sheetChild<QWidget>(&wizard, "wizard_loading"); }));
    step("3_background");
    wizard.next();
    // The picture is taken with one of two skills picked, so it shows a half-filled step; the
    // second pick then lets the wizard go on.
    sheetChild<QPushButton>(&wizard, "skill_arcana")->click();
    step("4_skills");
    sheetChild<QPushButton>(&wizard, "skill_history")->click();
    wizard.next();
    step("5_abilities");
    wizard.next();
    step("6_equipment");
    wizard.next();
    // Four descriptions match the four spells on the list, so all answers are in before the last
    // picture.
    ASSERT_TRUE(waitUntil([&] { return wizard.spellDescriptions().size() == 4; }));
    step("7_spells");
    wizard.reject();
    AppColors::setPalette(paletteFor(AppThemeType::black));
}
