#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/widgets/character_create_dialog.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/game_channel_panel.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/tabletop_shell.h"
#include "tests/features/dnd/tabletop_fixture.h"

#include <QApplication>
#include <QComboBox>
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

QWidget* topDialog(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

template <typename T = QWidget> T* sheetChild(QWidget* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

// Answers the sheet's text prompt once it shows.
bool answerPrompt(const QString& text) {
    QWidget* prompt = nullptr;
    if (!waitUntil([&] { return (prompt = topDialog("sheet_prompt")) != nullptr; }))
        return false;
    sheetChild<QLineEdit>(prompt, "sheet_prompt_field")->setText(text);
    sheetChild<QPushButton>(prompt, "sheet_prompt_save")->click();
    return true;
}

SrdClass namedClass(const QString& index, const QString& name) {
    SrdClass cls;
    cls.index = index;
    cls.name = name;
    return cls;
}

class CharacterSheetViewTest : public belmiq::testing::TabletopTest {
protected:
    void SetUp() override {
        TabletopTest::SetUp();
        gm = &addPeer("gm@example.com");
        addGameChannel("g1", gm->userId());
        window.resize(900, 700);
        window.show();
        notices = std::make_unique<TransientNoticeHost>(&window);
        RollSettings::setVisibility(RollVisibility::everyone);
        TabletopProviders::setInstance(&providers);
    }
    void TearDown() override {
        TabletopProviders::setInstance(nullptr);
        notices.reset();
        RollSettings::setVisibility(RollVisibility::everyone);
        SrdService::setSources(SrdSources{});
        TabletopTest::TearDown();
    }
    // Reference data from the community server's proxy; the public sources do not answer.
    void useReferenceServer() {
        SrdSources sources;
        sources.proxy = [this] { return config.communityApi(); };
        sources.srdApiBase = "https://srd.example/api/2014";
        sources.fiveToolsDataBase = "https://ft.example/data/";
        SrdService::setSources(sources);
    }
    Character stored(const QString& id) {
        if (const Json* record = state().tabletop.character(id))
            return Character::fromJson(*record);
        return {};
    }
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
        auto queue = std::make_shared<QList<qint64>>(std::move(dice));
        view.setDieRoller([queue](qint64) { return queue->isEmpty() ? 1 : queue->takeFirst(); });
    }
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
    clock.advance(499);
    EXPECT_EQ(requests(patch), 0);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return requests(patch) == 1 && !view->saver()->saving(); }));
    const Json data = state().tabletop.character(id)->at("data");
    EXPECT_EQ(data["skills"], Json::array({"athletics"}));
    EXPECT_EQ(data["conditions"], Json::array({"prone"}));
    EXPECT_EQ(data["homebrew"], (Json{{"a", 1}})); // keys the sheet does not know survive
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "skill_mod_athletics")->text(), "+4");

    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_effects"), "condition_prone")->click();
    clock.advance(100);
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return requests(patch) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return state().tabletop.character(id)->at("data")["conditions"].empty(); }));
}

TEST_F(CharacterSheetViewTest, AFailedSaveIsShownAndTriedAgainAndAnotherClientsCopyIsMerged) {
    const QString id = seedCharacter("g1", userId(), "Aria", {{"bio", "old"}});
    auto view = sheet(id);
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
    ASSERT_TRUE(waitUntil([&] { return !view->saver()->failing() && !view->saver()->saving(); }));
    EXPECT_EQ(state().tabletop.character(id)->at("data")["conditions"], Json::array({"blinded"}));

    // The game master grants experience while this sheet has an edit waiting: both survive.
    sheetChild<QPushButton>(view->findChild<QWidget*>("sheet_tab_effects"), "condition_charmed")->click();
    Json granted = state().tabletop.character(id)->at("data");
    granted["xp"] = 300;
    ASSERT_EQ(gm->request("PATCH", "/characters/" + id, {{"data", granted}}).first, 200);
    ASSERT_TRUE(waitUntil([&] { return sheet::intAt(view->doc(), "xp", 0) == 300; }));
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] {
        const Json stored = state().tabletop.character(id)->at("data");
        return stored["xp"] == 300 && stored["conditions"] == Json::array({"blinded", "charmed"});
    }));
    EXPECT_TRUE(sheetChild<QLabel>(view.get(), "sheet_subtitle")->text().contains("300 XP"));
}

TEST_F(CharacterSheetViewTest, ChecksAndDeathSavesAreSharedToTheChannelByVisibility) {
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
    ASSERT_TRUE(rollInDialog(1, "-9"));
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
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "death_marks")->text(), "○○○ ♥ ●●○");
}

TEST_F(CharacterSheetViewTest, TheHitPointDialogAndRestsChangeTheSheet) {
    const QString id = seedCharacter("g1", userId(), "Aria",
                                     {{"class_name", "Fighter"},
                                      {"level", 3},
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
    ASSERT_TRUE(waitUntil([&] { return sheet::hpCur(view->doc()) == 8; }));
    EXPECT_EQ(sheet::hpTemp(view->doc()), 0);
    EXPECT_EQ(notices->text(), "Concentration! CON saving throw, DC 10");
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "hp_bar")->text(), "8 / 30");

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
    EXPECT_EQ(sheet::hitDiceUsed(view->doc()), 1);
    clock.advance(SheetSaver::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return state().tabletop.character(id)->at("data")["hp"]["current"] == 30; }));
}

TEST_F(CharacterSheetViewTest, ItemsAreEquippedCountedAndAPotionIsUsedUpEvenWhenItsPostFails) {
    const QString id =
        seedCharacter("g1", userId(), "Aria",
                      {{"abilities", {{"dex", 16}}},
                       {"hp", {{"current", 3}, {"max", 20}}},
                       {"inventory", {"Chain shirt", "Shield", "Potion of Healing ×2", "2x Dagger"}}});
    auto view = sheet(id);
    view->setExprRoller([](const QString& dice) {
        EXPECT_EQ(dice, "2d4+2");
        return std::pair<qint64, QString>{6, "2d4:[1,3] +2"};
    });
    QWidget* tab = view->findChild<QWidget*>("sheet_tab_inventory");
    sheetChild<QToolButton>(sheetChild<QWidget>(tab, "item_0"), "item_equip")->click();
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
    EXPECT_EQ(sheet::hpCur(view->doc()), 28);
    EXPECT_EQ(view->doc()["classes"], Json::parse(R"([{"name": "Fighter", "level": 4, "hit_die": 10}])"));
    ASSERT_TRUE(waitUntil([&] { return sheet::strList(view->doc(), "features").size() == 1; }));
    EXPECT_EQ(sheet::strList(view->doc(), "features"),
              QStringList{"Ability Score Improvement: Increase one ability score by 2, or two by 1."});
    // The fourth fighter level grants an ability score increase.
    ASSERT_TRUE(waitUntil([&] { return (dialog = topDialog("asi_dialog")) != nullptr; }));
    sheetChild<QComboBox>(dialog, "asi_first")->setCurrentIndex(1);
    sheetChild<QComboBox>(dialog, "asi_second")->setCurrentIndex(2);
    sheetChild<QPushButton>(dialog, "asi_apply")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet::ability(view->doc(), "dex") == 15; }));
    EXPECT_EQ(sheet::ability(view->doc(), "con"), 15);
    EXPECT_EQ(notices->text(), "ASI: +1 DEX, +1 CON");

    view->saver()->doc()["classes"] = Json::parse(R"([{"name": "Fighter", "level": 20, "hit_die": 10}])");
    view->toggleEditMode();
    view->toggleEditMode();
    EXPECT_FALSE(sheetChild<QPushButton>(view.get(), "level_up")->isEnabled());
    awaitTask(view->levelUp());
    EXPECT_EQ(notices->text(), "Level 20 is the highest level");
    EXPECT_EQ(sheet::level(view->doc()), 20);
}

TEST_F(CharacterSheetViewTest, TheLayoutFollowsTheWidthAndTheEditModeEditsTheHeader) {
    const QString id =
        seedCharacter("g1", userId(), "Aria",
                      {{"class_name", "Wizard"}, {"race", "Elf"}, {"hp", {{"current", 3}, {"max", 9}}}});
    auto view = sheet(id, 519);
    EXPECT_FALSE(view->railShown());
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "sheet_header_hp")->text(), "♥ 3/9");
    EXPECT_EQ(sheetChild<QLabel>(view.get(), "sheet_subtitle")->text(), "WIZARD 1 • ELF");
    EXPECT_EQ(view->tabNames(), (QStringList{"sheet_tab_main", "sheet_tab_inventory", "sheet_tab_spells",
                                             "sheet_tab_features", "sheet_tab_effects", "sheet_tab_bio"}));
    view->resize(520, 640);
    EXPECT_TRUE(view->railShown());
    EXPECT_FALSE(sheetChild<QLabel>(view.get(), "sheet_header_hp"));
    EXPECT_TRUE(sheetChild<QWidget>(view.get(), "sheet_left_column"));

    view->toggleEditMode();
    EXPECT_TRUE(sheetChild<QPushButton>(view.get(), "sheet_chip_level"));
    sheetChild<QPushButton>(view.get(), "stat_speed")->click();
    ASSERT_TRUE(answerPrompt("250"));
    ASSERT_TRUE(waitUntil([&] { return sheet::intAt(view->doc(), "speed", 0) == 200; }));
    sheetChild<QPushButton>(view.get(), "stat_speed")->click();
    ASSERT_TRUE(answerPrompt("abc"));
    ASSERT_TRUE(waitUntil([&] { return !topDialog("sheet_prompt"); }));
    EXPECT_EQ(sheet::intAt(view->doc(), "speed", 0), 200);
    sheetChild<QPushButton>(view.get(), "ability_str")->click();
    ASSERT_TRUE(answerPrompt(" 45 "));
    ASSERT_TRUE(waitUntil([&] { return sheet::ability(view->doc(), "str") == 30; }));
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "ability_str")->text(), "STR\n+10\n30");
    sheetChild<QPushButton>(view.get(), "sheet_name")->click();
    ASSERT_TRUE(answerPrompt("  Aria the Bold "));
    ASSERT_TRUE(waitUntil([&] { return stored(id).name == "Aria the Bold"; }));
    EXPECT_EQ(sheetChild<QPushButton>(view.get(), "sheet_name")->text(), "Aria the Bold");

    // A read-only sheet shows the same numbers and reacts to nothing.
    CharacterSheetView readOnly(stored(id), false, true, gm->userId(), providers, &window);
    readOnly.resize(860, 640);
    readOnly.show();
    ASSERT_TRUE(readOnly.railShown());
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
    spawn(panel.create(), &panel, "creating");
    CharacterCreateDialog* wizard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (wizard = static_cast<CharacterCreateDialog*>(topDialog("character_create_dialog"))) !=
               nullptr;
    }));
    auto* next = sheetChild<QPushButton>(wizard, "wizard_next");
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
    EXPECT_EQ(sheetChild<QLabel>(wizard, "wizard_step_counter")->text(), "Step 3 of 7");
    next->click();
    ASSERT_EQ(wizard->step(), 3);
    next->click();
    ASSERT_EQ(wizard->step(), 4);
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
    const Json* made = nullptr;
    for (const Json& character : list.at("characters"))
        if (character.value("name", "") == "Brakka")
            made = &character;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->at("owner_user_id"), userId().toStdString());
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
    ASSERT_TRUE(waitUntil([&] { return saving.isNull(); }));
    EXPECT_EQ(state()
                  .tabletop.character(QString::fromStdString(made->at("id").get<std::string>()))
                  ->at("data")["resources"][0]["name"],
              "Second Wind");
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
    ASSERT_TRUE(waitUntil([&] { return requests("GET /srd/classes/wizard/spells") == 1; }));
    QTest::qWait(200);
    EXPECT_FALSE(wizard.picks().spells);
    EXPECT_EQ(requests("GET /srd/spells/sleep"), 0);

    // Asked for the class still picked, the list lands with its descriptions.
    wizard.picks().pickClass(namedClass("wizard", "Wizard"));
    wizard.back();
    wizard.next();
    ASSERT_TRUE(waitUntil([&] { return wizard.picks().spells.has_value(); }));
    EXPECT_EQ(wizard.picks().spells->size(), 4);
    // Every description of the list is asked for; the ones the server lacks come back empty.
    ASSERT_TRUE(waitUntil([&] { return wizard.spellDescriptions().size() == 4; }));
    EXPECT_EQ(wizard.spellDescriptions().value("sleep"),
              "This spell sends creatures into a magical slumber.");
    EXPECT_EQ(wizard.spellDescriptions().value("light"), "");
    wizard.reject();
}

// Pictures of the sheet's tabs and the wizard's steps, dark and light, for looking at them:
// set BELMIQ_SHOTS_DIR.
TEST_F(CharacterSheetViewTest, PicturesOfTheSheetAndTheWizard) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const auto save = [&](QWidget* widget, const QString& name) {
        ASSERT_TRUE(widget);
        QTest::qWait(100);
        EXPECT_TRUE(widget->grab().save(folder + u'/' + name + QStringLiteral(".png")));
    };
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
            "inventory": ["Chain mail", "Shield", "Potion of Healing ×2", "Greataxe"], "equipped": ["Kolczuga", "Tarcza"],
            "currency": {"gp": 42, "sp": 5},
            "spells": {"known": ["Light (sztuczka)", "Sleep (poz. 1)", "Shield (poz. 1)"], "prepared": ["Sleep (poz. 1)"],
                       "slots": {"1": 3}, "slots_used": {"1": 1}}})j"));
    for (const auto& [type, tone] :
         {std::pair{AppThemeType::black, "dark"}, std::pair{AppThemeType::pink, "light"}}) {
        AppColors::setPalette(paletteFor(type, type == AppThemeType::pink));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        for (const int width : {860, 480}) {
            auto view = sheet(id, width);
            QCoreApplication::processEvents();
            const int count = sheetChild<QTabWidget>(view.get(), "sheet_tabs")->count();
            for (int i = 0; i < count; ++i) {
                // Each rebuild makes new tabs.
                auto* tabs = sheetChild<QTabWidget>(view.get(), "sheet_tabs");
                tabs->setCurrentIndex(i);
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
    ASSERT_TRUE(waitUntil([&] { return !sheetChild<QWidget>(&wizard, "wizard_loading"); }));
    step("3_background");
    wizard.next();
    sheetChild<QPushButton>(&wizard, "skill_arcana")->click();
    step("4_skills");
    sheetChild<QPushButton>(&wizard, "skill_history")->click();
    wizard.next();
    step("5_abilities");
    wizard.next();
    step("6_equipment");
    wizard.next();
    ASSERT_TRUE(waitUntil([&] { return wizard.spellDescriptions().size() == 4; }));
    step("7_spells");
    wizard.reject();
    AppColors::setPalette(paletteFor(AppThemeType::black));
}
