#include "core/api/api_client.h"
#include "core/utils/clock.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::waitUntil;

// The app booted over the process's services with the open server's channel column, on a clock
// the case moves: the column's 30 s voice presence refresh runs only while the window is in sight.
class HomeOutOfSightTest : public testing::SignedInHomeTest {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        Clock::setInstance(&clock);
    }
    // The home screen's timers go with it, on this clock.
    void TearDown() override {
        SignedInHomeTest::TearDown();
        Clock::setInstance(nullptr);
    }

    static int presenceReads() {
        return coreServer().api().requestCount(QStringLiteral("GET /voice/presence"));
    }
    // No request of the app is out, for a few turns of the event loop.
    static void settle() {
        const auto quiet = [] {
            const auto idle = [](const std::shared_ptr<ApiClient>& api) {
                return !api || api->requestsInFlight() == 0;
            };
            return idle(ApiConfig::instance().coreApi()) && idle(ApiConfig::instance().communityApi());
        };
        for (int calmTurns = 0; calmTurns < 20;) {
            ASSERT_TRUE(waitUntil(quiet));
            QCoreApplication::processEvents();
            calmTurns = quiet() ? calmTurns + 1 : 0;
        }
    }
    // Time goes by a few seconds at a time, so the sockets' keep-alive is answered as it runs.
    void pass(qint64 ms) {
        for (qint64 passed = 0; passed < ms; passed += kStepMs) {
            clock.advance(std::min(kStepMs, ms - passed));
            settle();
        }
    }
    static constexpr qint64 kStepMs = 5'000;

    ManualClock clock{QDateTime::currentDateTimeUtc()};
};

TEST_F(HomeOutOfSightTest, TheColumnsVoicePresenceWaitsForTheWindowAndCatchesUpOnItsReturn) {
    ASSERT_NE(showHome(), nullptr);
    settle();
    gate->showMinimized();
    const int readsBefore = presenceReads();
    pass(120'000);
    EXPECT_EQ(presenceReads(), readsBefore) << "no voice presence read while minimised";

    gate->showNormal();
    EXPECT_TRUE(waitUntil([&] { return presenceReads() > readsBefore; })) << "read again at once";
}

} // namespace
} // namespace belmiq
