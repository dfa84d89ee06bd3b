#include "core/utils/platform/resume_refresh_gate.h"
#include "engine/app_host.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/status_heartbeat.h"
#include "features/home/screens/home_screen.h"
#include "features/members/widgets/members_sidebar.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <QLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace belmiq {
namespace {

using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

// One way for the window to go out of sight, and back.
struct OutOfSightCase {
    std::string name;
    std::function<void(engine::AppHost&)> leave;
    std::function<void(engine::AppHost&)> comeBack;
};

const std::vector<OutOfSightCase>& outOfSightWays() {
    static const std::vector<OutOfSightCase> ways{
        OutOfSightCase{"minimised", [](engine::AppHost& window) { window.showMinimized(); },
                       [](engine::AppHost& window) { window.showNormal(); }},
        OutOfSightCase{"closed to the tray", [](engine::AppHost& window) { window.hide(); },
                       [](engine::AppHost& window) { window.show(); }},
        OutOfSightCase{"covered by other windows", [](engine::AppHost& window) { window.setCovered(true); },
                       [](engine::AppHost& window) { window.setCovered(false); }}};
    return ways;
}

// The signed-in home screen inside the runner's kind of window, as the app runs it.
class HomeScreenVisibilityTest : public RuntimeTest, public ::testing::WithParamInterface<OutOfSightCase> {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        boot();
    }
    void boot() {
        addChannel(0, "c1", "text", 0);
        addServer("s1", 0);
        addServer("s2", 1);
        screen = std::make_unique<HomeScreen>(services(), runtime());
        host.layout()->addWidget(screen.get());
        host.resize(1280, 720);
        host.show();
    }

    int polls() { return communityRequests(0, "GET /voice/presence") + communityRequests(1, "GET /voice/presence"); }
    int unreadRequests() {
        return communityRequests(0, "GET /channels/unread") + communityRequests(1, "GET /channels/unread");
    }

    engine::AppHost host;
};

TEST_P(HomeScreenVisibilityTest, AWindowOutOfSightStopsThePollsUntilItIsBack) {
    ASSERT_TRUE(waitUntil([&] { return polls() >= 2 && unreadRequests() >= 2; }));
    settleRequests();
    ASSERT_FALSE(home().appHidden);

    GetParam().leave(host);
    EXPECT_TRUE(home().appHidden);
    const int pollsBefore = polls();
    const int unreadBefore = unreadRequests();
    clock.advance(120'000);
    settleRequests();
    EXPECT_EQ(polls(), pollsBefore) << "no presence poll while out of sight";
    EXPECT_EQ(unreadRequests(), unreadBefore) << "no unread refresh while out of sight";

    GetParam().comeBack(host);
    EXPECT_FALSE(home().appHidden);
    ASSERT_TRUE(waitUntil([&] { return polls() == pollsBefore + 2; })) << "one poll of each server on the way back";
    settleRequests();
    clock.advance(15'000);
    ASSERT_TRUE(waitUntil([&] { return polls() == pollsBefore + 4; })) << "and the 15 s poll again";
}

INSTANTIATE_TEST_SUITE_P(Ways, HomeScreenVisibilityTest, ::testing::ValuesIn(outOfSightWays()), NamedCase());

// The same home screen with the user's last server open: its channel column and members panel
// are mounted, each with a 30 s round of its own.
class OpenServerVisibilityTest : public HomeScreenVisibilityTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        preferences->setString(QStringLiteral("selectedServerId"), QStringLiteral("s1"));
        boot();
    }

    int memberLoads() { return communityRequests(0, "GET /members"); }
    // Time goes by a few seconds at a time, so the sockets' keep-alive is answered as it runs.
    void pass(qint64 ms) {
        for (qint64 passed = 0; passed < ms; passed += kStepMs) {
            clock.advance(std::min(kStepMs, ms - passed));
            settleRequests();
        }
    }
    static constexpr qint64 kStepMs = 5'000;
    bool membersPanelShown() { return screen->findChild<MembersSidebar*>() != nullptr; }
};

TEST_P(OpenServerVisibilityTest, TheMountedViewsRoundsWaitForTheWindowAndCatchUpAtOnce) {
    ASSERT_TRUE(waitUntil([&] { return membersPanelShown() && memberLoads() >= 1 && polls() >= 1; }));
    settleRequests();
    const int loadsBefore = memberLoads();

    // Out of sight across the members' and the column's 30 s rounds, briefly enough that no
    // resume refresh follows: nothing asks, and the missed rounds run as the window returns.
    pass(MembersSidebar::kRefreshMs - 3'000);
    ASSERT_EQ(memberLoads(), loadsBefore);
    const int pollsBefore = polls();
    GetParam().leave(host);
    pass(ResumeRefreshGate::kMinHiddenMs - 1'000);
    EXPECT_EQ(memberLoads(), loadsBefore) << "no members reload while out of sight";
    EXPECT_EQ(polls(), pollsBefore) << "no voice presence refresh while out of sight";

    GetParam().comeBack(host);
    EXPECT_TRUE(waitUntil([&] { return memberLoads() == loadsBefore + 1; })) << "the missed reload at once";
    settleRequests();
    pass(MembersSidebar::kRefreshMs - 1'000);
    EXPECT_EQ(memberLoads(), loadsBefore + 1) << "the next one an interval after the catch-up";
    clock.advance(1'000);
    EXPECT_TRUE(waitUntil([&] { return memberLoads() == loadsBefore + 2; }));

    // A long stretch out of sight wakes nothing of the open server either (it ends before the
    // user, idle since the start, turns away, which the members would show).
    settleRequests();
    GetParam().leave(host);
    const int loadsHidden = memberLoads();
    const int pollsHidden = polls();
    pass(StatusHeartbeat::kIdleMs / 2);
    EXPECT_EQ(memberLoads(), loadsHidden);
    EXPECT_EQ(polls(), pollsHidden);
    GetParam().comeBack(host);
    EXPECT_TRUE(waitUntil([&] { return memberLoads() > loadsHidden && polls() > pollsHidden; }));
}

// The user's own heartbeat comes back from the server as a presence event every half minute.
// Out of sight presence events, and a reload still waiting for a burst to end, wait for the
// window; one reload takes them in as it returns (briefly away: no resume refresh does it).
TEST_P(OpenServerVisibilityTest, PresenceOutOfSightReloadsTheMembersOnceAsTheWindowReturns) {
    ASSERT_TRUE(waitUntil([&] { return membersPanelShown() && memberLoads() >= 1; }));
    settleRequests();
    const MembersSidebar& members = *screen->findChild<MembersSidebar*>();
    const int loadsBefore = memberLoads();
    const int eventsBefore = members.presenceEventsSeen();
    const auto presence = [&] {
        communities[0]->events().push(
            {{"type", "presence_update"}, {"user_id", "u-ada"}, {"status", "idle"}});
    };

    presence();
    ASSERT_TRUE(waitUntil([&] { return members.presenceEventsSeen() == eventsBefore + 1; }));
    GetParam().leave(host);
    pass(1'000);
    presence();
    ASSERT_TRUE(waitUntil([&] { return members.presenceEventsSeen() == eventsBefore + 2; }));
    pass(MembersSidebar::kPresenceDebounceMs + 500);
    static_assert(1'000 + MembersSidebar::kPresenceDebounceMs + 500 < ResumeRefreshGate::kMinHiddenMs);
    EXPECT_EQ(memberLoads(), loadsBefore) << "no members reload while out of sight";

    GetParam().comeBack(host);
    EXPECT_TRUE(waitUntil([&] { return memberLoads() == loadsBefore + 1; }))
        << "the reload as the window returns";
    pass(MembersSidebar::kPresenceDebounceMs + 500);
    EXPECT_EQ(memberLoads(), loadsBefore + 1) << "one reload for all of them";
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenServerVisibilityTest, ::testing::ValuesIn(outOfSightWays()), NamedCase());

} // namespace
} // namespace belmiq
