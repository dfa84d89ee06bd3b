/*
 * Drives RewardsScreen against the development server with real clicks and checks both sides: what
 * the widgets show and what the server stored. Tests prepare the account through routes() and
 * account(), and open() builds the screen and waits for its content; data changed later reaches
 * the screen through a reload or an action. Loads and changes are asynchronous, so results are
 * polled with waitUntil, and a request count taken before an action tells a new load from an old
 * one. Widgets are looked up by object name.
 */
#include "core/services/profile_service.h"
#include "core/utils/transient_notice.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/rewards/screens/rewards_screen.h"
#include "features/rewards/widgets/feedback_dialog.h"
#include "features/rewards/widgets/quest_list.h"
#include "features/rewards/widgets/reward_card.h"
#include "shared/hats/hat_picker.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class RewardsScreenTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The counter is static and raised before use, so the first test signs in as account 1 and
        // the next as account 2, and tests in one run do not share grants.
        user = signIn(QStringLiteral("rewards.screen%1@example.com").arg(++accounts));
        RewardsState::instance().rewards().invalidate();
        ProfileService::instance().invalidateAll();
    }
    void TearDown() override {
        // The screen goes first, while the state it shows and the server behind it are still
        // there.
        screen.reset();
        RewardsState::instance().rewards().invalidate();
        ProcessCoreTest::TearDown();
    }
    devserver::RewardsRoutes& routes() { return coreServer().rewards(); }
    Json& account() { return routes().users[user.toStdString()]; }
    int rewardLoads() const { return coreServer().rewards().requestCount("GET /rewards/me"); }

    // Builds the screen, replacing one from an earlier call, and waits for its content. The result
    // of the wait is not asserted, so a load that fails shows up in the checks that follow. Called
    // without an argument, it hands the screen an empty openForge function.
    RewardsScreen& open(std::function<void()> openForge = {}) {
        screen = std::make_unique<RewardsScreen>(std::move(openForge));
        screen->resize(720, 900);
        screen->show();
        waitUntil([&] { return screen->findChild<QWidget*>("rewards_content") != nullptr; });
        return *screen;
    }
    // Gives null when no widget of that name and type exists at the moment; tests also use this to
    // check that something is absent.
    template <typename T = QWidget> T* find(const QString& name) const { return screen->findChild<T*>(name); }
    QStringList cardNames(const QString& gridName) const {
        QStringList names;
        auto* grid = find(gridName);
        if (!grid)
            return names;
        // Direct children are the cards themselves; a deeper search would also return named
        // widgets inside them. Names come in child order, which is what the catalogue-order checks
        // compare.
        for (QWidget* child : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            names.append(child->objectName());
        return names;
    }
    // Waits until the screen shows the state after the next reload.
    bool reloadedAfter(int loads) {
        // Both halves matter: the count goes up when the server gets the request, while
        // isLoading() clears when the client is done with the answer. Take loads before the
        // action, or a quick request is already in the baseline and this times out.
        return waitUntil(
            [&] { return rewardLoads() > loads && !RewardsState::instance().rewards().isLoading(); });
    }

    static inline int accounts = 0;
    QString user;
    std::unique_ptr<RewardsScreen> screen;
};

TEST_F(RewardsScreenTest, TheScreenShowsWhatIsWornOwnedOpenAndLocked) {
    routes().welcome(user); // the beanie, worn
    routes().grant(user, "hat:wizard", "streak_7", QStringLiteral("  a week of hellos "));
    routes().grant(user, "weapon:katana", "shop");
    routes().grant(user, "weapon:dagger", "shop");
    account()["progress"] = {{"friends_3", {{"current", 2}, {"target", 3}}}};
    open([] {});

    EXPECT_EQ(find<QLabel>("rewards_collected")->text(), "2 of 11 collected"); // weapons do not count
    // Four grants are new: beanie, wizard, katana and dagger. The dagger is counted although the
    // collection below leaves it out.
    EXPECT_EQ(find<QLabel>("rewards_new_badge")->text(), "New 4");
    EXPECT_EQ(find<QLabel>("rewards_worn_name")->text(), "Beanie");
    EXPECT_EQ(find<QLabel>("rewards_worn_reason")->text(), "Yours for joining Belmiq");
    EXPECT_TRUE(find("rewards_open_forge"));
    // Owned hats in catalogue order, then the everyday katana; the dagger needs the marble game.
    EXPECT_EQ(cardNames("reward_collection_grid"),
              (QStringList{"hat_card_beanie", "hat_card_wizard", "weapon_card_katana"}));
    // The reason was granted with spaces around it; the tooltip shows it trimmed, on a line of its
    // own.
    EXPECT_EQ(find("hat_card_wizard")->toolTip(),
              "Wizard Hat · Uncommon\nShow up 7 days in a row\na week of hellos");
    // Hats a rule grants are quests, a priced hat is the forge's: neither is locked.
    EXPECT_EQ(cardNames("rewards_locked_grid"),
              (QStringList{"locked_reward_fedora", "locked_reward_santa", "locked_reward_viking",
                           "locked_reward_usurper_crown"}));
    EXPECT_EQ(
        find("locked_reward_usurper_crown")->toolTip(),
        "Usurper's Crown · Legendary\nBe the best player of a Global game; yours while you hold the title");
    // The friends quest is furthest along; the wizard's streak is done and last.
    QStringList quests;
    // The cards are gathered in child order, so the first and last names stand for the sorting: 2
    // of 3 friends, about 67%, leads the open quests.
    for (QuestCard* card : find("quest_section")->findChildren<QuestCard*>())
        quests.append(card->objectName());
    ASSERT_EQ(quests.size(), 6);
    EXPECT_EQ(quests.first(), "quest_friends_3");
    EXPECT_EQ(quests.last(), "quest_streak_7");
    EXPECT_EQ(find<QLabel>("quests_done_count")->text(), "1 of 6 done");
    EXPECT_TRUE(find<QuestCard>("quest_feedback")->hasAction());
    EXPECT_TRUE(find<QuestCard>("quest_referral")->hasAction());
    EXPECT_FALSE(find<QuestCard>("quest_friends_3")->hasAction());
    EXPECT_TRUE(find("quest_sparks_feedback"));

    // With a marble-game grant the dagger shows and both weapons count.
    const int loads = rewardLoads();
    routes().grant(user, "hat:santa", "marble_kingdom");
    RewardsState::instance().reload();
    ASSERT_TRUE(reloadedAfter(loads));
    EXPECT_TRUE(find("weapon_card_dagger"));
    // The hats are now beanie, wizard and santa, which with katana and dagger makes 5; the total
    // of 11 grows by the two weapons to 13.
    EXPECT_EQ(find<QLabel>("rewards_collected")->text(), "5 of 13 collected");
}

TEST_F(RewardsScreenTest, WearingGoesThroughTheServerOneChangeAtATime) {
    routes().welcome(user);
    routes().grant(user, "hat:wizard", "streak_7");
    routes().grant(user, "weapon:katana", "shop");
    open();
    // Two quick taps: the second arrives while the first is in flight and is dropped.
    QTest::mouseClick(find("hat_card_wizard"), Qt::LeftButton);
    // Checked without a wait: the click has to mark the screen busy before it returns, or the
    // second tap could start a change of its own.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(find("rewards_take_off")->isEnabled());
    QTest::mouseClick(find("hat_card_beanie"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        // The label is looked up again on each poll and tested for null before its text is read,
        // so the check holds even if the screen rebuilds its widgets meanwhile.
        return !screen->isBusy() && find<QLabel>("rewards_worn_name") &&
               find<QLabel>("rewards_worn_name")->text() == "Wizard Hat";
    }));
    EXPECT_EQ(account()["hat"], "wizard");
    // Tapping the worn hat puts it on again; taking it off leaves "No hat".
    QCoro::waitFor(screen->selectHat(QStringLiteral("wizard")));
    EXPECT_EQ(account()["hat"], "wizard");
    static_cast<QPushButton*>(find("rewards_take_off"))->click();
    ASSERT_TRUE(waitUntil([&] { return find("rewards_bare") != nullptr; }));
    EXPECT_EQ(account()["hat"], "");
    EXPECT_FALSE(find("rewards_take_off"));

    // The katana is put on, and tapping it again takes it off.
    QTest::mouseClick(find("weapon_card_katana"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<WeaponCard>("weapon_card_katana")->isWorn(); }));
    EXPECT_EQ(account()["weapon"], "katana");
    QTest::mouseClick(find("weapon_card_katana"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !find<WeaponCard>("weapon_card_katana")->isWorn(); }));
    EXPECT_EQ(account()["weapon"], "");

    // The switch shows only what the server stored.
    routes().scriptNext("PUT /rewards/me/visibility", {500, {{"error", "down"}}});
    // The box starts checked. The scripted 500 refuses the first click, so the box is checked
    // again once the screen is idle; the second click gets a normal answer, clears the box and
    // stores false.
    find<QCheckBox>("reward_collection_public")->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(find<QCheckBox>("reward_collection_public")->isChecked());
    find<QCheckBox>("reward_collection_public")->click();
    ASSERT_TRUE(waitUntil([&] { return !find<QCheckBox>("reward_collection_public")->isChecked(); }));
    EXPECT_EQ(account()["public"], false);
}

TEST_F(RewardsScreenTest, AFailedLoadShowsTheEmptyView) {
    routes().scriptNext("GET /rewards/me", {500, {{"error", "down"}}});
    // open() is not used here because it waits for rewards_content, which a failed load does not
    // bring.
    screen = std::make_unique<RewardsScreen>();
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return find("rewards_empty") != nullptr; }));
    EXPECT_FALSE(find("rewards_open_forge"));
}

TEST_F(RewardsScreenTest, FeedbackFromTheQuestNeedsFortyCharactersAndReloadsTheRewards) {
    routes().welcome(user);
    open();
    TransientNoticeHost notices(screen.get());
    QTest::mouseClick(find<QuestCard>("quest_feedback"), Qt::LeftButton);
    FeedbackDialog* dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = screen->findChild<FeedbackDialog*>()) && dialog->isVisible(); }));
    auto* text = dialog->findChild<QPlainTextEdit*>("feedback_text");
    auto* send = dialog->findChild<QPushButton*>("feedback_send");
    auto* note = dialog->findChild<QLabel*>("feedback_too_short");
    // The box holds 45 characters, but the 3 spaces on either side do not count: 39 is one short
    // of the limit, and the next text meets it at exactly 40.
    text->setPlainText(QStringLiteral("   ") + QString(39, u'a') + QStringLiteral("   "));
    EXPECT_EQ(dialog->length(), 39);
    EXPECT_FALSE(send->isEnabled());
    // isVisibleTo asks whether the note would show along with the dialog, so the check does not
    // depend on the state of the dialog's own window.
    EXPECT_TRUE(note->isVisibleTo(dialog));
    text->setPlainText(QString(40, u'a'));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(note->isVisibleTo(dialog));
    dialog->findChild<QPushButton*>("feedback_category_bug")->click();
    const int loads = rewardLoads();
    send->click();
    EXPECT_FALSE(send->isEnabled()); // until the answer comes back
    // A null lookup means the dialog is gone from the screen, so dialog, text, send and note must
    // not be used after this line.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<FeedbackDialog*>() == nullptr; }));
    const Json& sent = coreServer().accountSettings().feedback.back();
    EXPECT_EQ(sent["category"], "bug");
    EXPECT_EQ(sent["message"], std::string(40, 'a'));
    EXPECT_TRUE(reloadedAfter(loads));
}

TEST_F(RewardsScreenTest, TheReferralQuestCopiesTheInviteLinkOnceTheProfileIsKnown) {
    // In UTF-8 the ë is the two bytes C3 AB, so it becomes %C3%AB, and the space becomes %20.
    // section() with -1 keeps what follows the last slash.
    EXPECT_EQ(RewardsScreen::inviteLink(QStringLiteral("zoë smith")).section(u'/', -1),
              "?ref=zo%C3%AB%20smith");
    // These marks stay unescaped, just as encodeURIComponent leaves them in JavaScript.
    EXPECT_TRUE(RewardsScreen::inviteLink(QStringLiteral("a(b)!*'~")).endsWith("?ref=a(b)!*'~"));
    routes().welcome(user);
    // Set before the screen is built; SetUp has invalidated the profile service, so the fetch
    // below brings this name.
    coreServer().state().profiles[user.toStdString()]["username"] = "zoë smith";
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Before the own profile has loaded the quest copies nothing.
    screen = std::make_unique<RewardsScreen>();
    screen->actionFor("referral")();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    const std::optional<User> me = QCoro::waitFor(ProfileService::instance().getMyProfile());
    ASSERT_TRUE(me);
    ASSERT_FALSE(me->username.isEmpty());
    // The action runs again on each poll, because the service may know the profile a moment before
    // the screen can use it. The clipboard loses its marker text once the copy works.
    ASSERT_TRUE(waitUntil([&] {
        screen->actionFor("referral")();
        return QGuiApplication::clipboard()->text() != "before";
    }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith("/?ref=zo%C3%AB%20smith"));
    // A quest without an action gives an empty function, so callers have to test it before
    // calling.
    EXPECT_FALSE(screen->actionFor("friends_3"));
}

// Pictures of the rewards screen for looking at; set BELMIQ_SHOTS_DIR.
// The rewards page stays open while the brightness is changed in the settings.
TEST_F(RewardsScreenTest, ThePageFollowsABrightnessSwitch) {
    routes().welcome(user);
    routes().grant(user, "weapon:katana", "shop");
    account()["progress"] = {{"friends_3", {{"current", 2}, {"target", 3}}}};
    // The helper is given a function that builds the page, not a finished widget, so it decides
    // when the page is created.
    belmiq::testing::expectPartsFollowTheBrightness({{"the worn hat, quests and collection",
                                                      [this] {
                                                          auto* page = new RewardsScreen([] {});
                                                          auto shown = belmiq::testing::shownAt(
                                                              std::unique_ptr<QWidget>(page), QSize(720, 1400));
                                                          EXPECT_TRUE(waitUntil([&] {
                                                              return page->findChild<QWidget*>("rewards_content");
                                                          }));
                                                          // The predicate is never true, so this just runs the
                                                          // event loop for 100 ms and lets late updates land
                                                          // before the page is handed over.
                                                          waitUntil([] { return false; }, 100);
                                                          return shown;
                                                      },
                                                      QString()}});
}

TEST_F(RewardsScreenTest, PicturesOfTheRewardsScreen) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    routes().welcome(user);
    routes().grant(user, "hat:wizard", "streak_7", QStringLiteral("A week of hellos"));
    routes().grant(user, "weapon:katana", "shop");
    account()["progress"] = {{"friends_3", {{"current", 2}, {"target", 3}}}};
    account()["streak_days"] = 12;
    open([] {});
    // Writes rewards_900.png and rewards_640.png. The folder has to exist already, since saving a
    // picture creates no directories.
    for (const int width : {900, 640}) {
        screen->resize(width, 1700);
        // Gives the layout 300 ms to settle at the new width; grabbing straight after the resize
        // could catch it halfway.
        waitUntil([] { return false; }, 300);
        screen->grab().save(QDir(folder).filePath(QStringLiteral("rewards_%1.png").arg(width)));
    }
}

} // namespace
