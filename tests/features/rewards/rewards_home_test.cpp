/*
 * Runs the home screen against the in-process development server and checks how rewards surface
 * there: the unlock dialog, the reloads set off by core events, and the rewards tab of the
 * settings dialog. Tests change the server's records through routes() and account(), then poll the
 * client until the change has travelled over. RewardsState and RewardMoments are shared by the
 * whole process, so the fixture resets them around each test. The reload checks compare the
 * server's request count with a baseline taken before the event.
 */
#include "core/services/reward_moments.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/rewards/rewards_home.h"
#include "features/rewards/screens/rewards_screen.h"
#include "features/rewards/widgets/reward_unlock_dialog.h"
#include "shared/banners/banner_catalog.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class RewardsHomeTest : public belmiq::testing::SignedInHomeTest {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        // Rewards loaded by an earlier test could otherwise still be cached here, because the
        // singleton outlives the fixture.
        RewardsState::instance().rewards().invalidate();
        RewardMoments::composerClosed();
    }
    void TearDown() override {
        // The unlock dialog is a top-level window, so it is found through the application and
        // closed while the signed-in home still exists.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<RewardUnlockDialog*>(widget))
                widget->close();
        RewardMoments::composerClosed();
        SignedInHomeTest::TearDown();
        RewardsState::instance().rewards().invalidate();
    }
    devserver::RewardsRoutes& routes() { return coreServer().rewards(); }
    // Hands out the server's own record by reference: writes before showHome() shape what the
    // client loads, and later reads see what the client stored.
    Json& account() { return routes().users[userId.toStdString()]; }
    int rewardLoads() const { return coreServer().rewards().requestCount("GET /rewards/me"); }
    static RewardUnlockDialog* shownUnlock() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<RewardUnlockDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
};

TEST_F(RewardsHomeTest, ANewRewardIsCelebratedOnTheHomeScreenAndCanBePutOn) {
    routes().welcome(userId);
    account()["onboarded"] = true;
    routes().grant(userId, "hat:halo", "streak_30", QStringLiteral("thirty days"));
    ASSERT_TRUE(showHome());
    RewardUnlockDialog* dialog = nullptr;
    // The assignment inside the predicate keeps the dialog found by the last poll, so the pointer
    // is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownUnlock()) != nullptr; }));
    EXPECT_EQ(dialog->grant().ref, "halo"); // the account's own beanie is not celebrated
    EXPECT_EQ(dialog->findChild<QLabel*>("reward_unlock_reason")->text(), "Show up 30 days in a row");
    dialog->findChild<QPushButton*>("reward_unlocked_wear")->click();
    ASSERT_TRUE(waitUntil([&] { return account()["hat"] == "halo"; }));
    // Seen afterwards: no grant is new any more, and a later pass shows nothing.
    ASSERT_TRUE(waitUntil([&] {
        const Json grants = account()["grants"];
        return std::none_of(grants.begin(), grants.end(),
                            [](const Json& g) { return g.value("is_new", false); });
    }));
    EXPECT_TRUE(waitUntil([] { return RewardsState::instance().wornHat() == "halo"; }));
}

TEST_F(RewardsHomeTest, CoreEventsReloadTheRewardsOnlyWhenTheyConcernTheUser) {
    routes().welcome(userId);
    account()["onboarded"] = true;
    ASSERT_TRUE(showHome());
    ASSERT_TRUE(waitUntil([&] { return RewardsState::instance().current() != nullptr; }));
    int loads = rewardLoads();
    // A grant reloads the state but opens nothing by itself.
    routes().grant(userId, "hat:fedora", "season_winter");
    ASSERT_TRUE(waitUntil([&] { return rewardLoads() > loads; }));
    ASSERT_TRUE(waitUntil([&] { return !RewardsState::instance().rewards().isLoading(); }));
    // Nothing can signal that a dialog stayed away, so this waits out the full 200 ms. It comes
    // after the reload so that the new state is already in.
    EXPECT_FALSE(waitUntil([&] { return shownUnlock() != nullptr; }, 200));
    EXPECT_TRUE(RewardsState::instance().current()->ownedHatRefs().contains("fedora"));

    // Another user's banner only updates that user's banner; the user's own reloads.
    loads = rewardLoads();
    coreServer().events().core().push({{"type", "banners_changed"}, {"banners", {{"someone-else", "red"}}}});
    ASSERT_TRUE(waitUntil([] { return bannerOf(QStringLiteral("someone-else")) == "red"; }));
    // The banner's arrival shows that the event was handled, so an unchanged count means it asked
    // for no reload, not that it is still on its way.
    EXPECT_EQ(rewardLoads(), loads);
    coreServer().events().core().push(
        {{"type", "banners_changed"}, {"banners", {{userId.toStdString(), nullptr}}}});
    EXPECT_TRUE(waitUntil([&] { return rewardLoads() > loads; }));
}

TEST_F(RewardsHomeTest, TheSettingsDialogsRewardsTabIsTheRewardsScreenAndMessagesAreActions) {
    routes().welcome(userId);
    account()["onboarded"] = true;
    ChatView* chat = showHome();
    ASSERT_TRUE(chat);
    QSignalSpy actions(&RewardMoments::instance(), &RewardMoments::action);
    composerOf(chat)->setPlainText(QStringLiteral("hello there"));
    EXPECT_TRUE(RewardMoments::typing().value());
    chat->findChild<MessageInput*>("channel_composer")->send();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0][0].toString(), "message");

    home().findChild<RewardsHome*>()->openRewards();
    RewardsScreen* rewards = nullptr;
    // The rewards tab sits in a window of its own, so the top-level widgets are searched; on a
    // match the assignment leaves the screen in rewards.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((rewards = top->findChild<RewardsScreen*>()))
                return true;
        return false;
    }));
    EXPECT_TRUE(waitUntil([&] { return rewards->findChild<QWidget*>("rewards_content") != nullptr; }));
}

} // namespace
