#include "engine/app_host.h"
#include "features/home/models/home_state.h"
#include "features/home/screens/home_screen.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QLayout>

#include <functional>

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

// The signed-in home screen inside the runner's kind of window, as the app runs it.
class HomeScreenVisibilityTest : public RuntimeTest, public ::testing::WithParamInterface<OutOfSightCase> {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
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

INSTANTIATE_TEST_SUITE_P(
    Ways, HomeScreenVisibilityTest,
    ::testing::Values(
        OutOfSightCase{"minimised", [](engine::AppHost& window) { window.showMinimized(); },
                       [](engine::AppHost& window) { window.showNormal(); }},
        OutOfSightCase{"closed to the tray", [](engine::AppHost& window) { window.hide(); },
                       [](engine::AppHost& window) { window.show(); }},
        OutOfSightCase{"covered by other windows", [](engine::AppHost& window) { window.setCovered(true); },
                       [](engine::AppHost& window) { window.setCovered(false); }}),
    NamedCase());

} // namespace
} // namespace belmiq
