/*
 * Feeds server times to a clock that estimates its offset from the local one, and follows how the
 * applied offset trails that estimate. A manual clock makes each step exact.
 */
#include "features/voice/games/marble_world/client/world_server_clock.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using namespace std::chrono_literals;
using Micros = WorldServerClock::Micros;

TEST(WorldServerClockTest, EasesTowardTheBestSampleAndJumpsOnlyFar) {
    ManualClock clock;
    WorldServerClock server(clock);
    const auto sample = [&](std::chrono::milliseconds ahead) { server.note(clock.now().addMSecs(ahead.count())); };

    sample(10s);
    EXPECT_EQ(server.applied(), Micros(10s)) << "the first sample is taken at once";
    EXPECT_EQ(server.now(), clock.now().addSecs(10));

    // Only 500 ms from the applied offset, so the estimate moves at once and the applied value
    // waits.
    sample(10500ms);
    EXPECT_EQ(server.applied(), Micros(10s));
    EXPECT_EQ(server.estimate(), Micros(10500ms));
    clock.advance(1000);
    // Called for its effect, as reading the time is what moves the offset.
    server.now();
    EXPECT_EQ(server.applied(), Micros(10100ms)) << "a tenth of the local time passed";
    // Ten seconds would allow 1000 ms of easing, but only 400 ms are left.
    clock.advance(10000);
    server.now();
    EXPECT_EQ(server.applied(), Micros(10500ms)) << "and no further than the estimate";

    sample(13s);
    EXPECT_EQ(server.applied(), Micros(13s)) << "more than 2 s away: a jump";
    sample(12s);
    EXPECT_EQ(server.estimate(), Micros(13s)) << "the largest offset of the window";
    clock.advance(21000);
    sample(12s);
    EXPECT_EQ(server.estimate(), Micros(12s)) << "samples older than 20 s no longer count";
}

} // namespace
} // namespace belmiq
