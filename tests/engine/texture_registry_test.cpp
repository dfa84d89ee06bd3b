/*
 * Plays short sequences of publish and pull against the shared texture registry and checks how
 * frames are counted and which frame comes back. The registry is one instance for the process, so
 * the tests register their own ids first and remove them at the end. Reading the counters also
 * resets them.
 */
#include "engine/texture_registry.h"

#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using belmiq::engine::TextureCounters;
using belmiq::engine::TextureRegistry;

namespace {

// A run of the native side publishing ('p') and the view pulling ('d' for draw).
struct CounterCase {
    std::string name;
    std::string steps;
    // A frame counts as shown at its first pull and as skipped when a newer one replaces it
    // undrawn; a pull without a new frame counts as repeated. So shown + repeated equals pulls:
    // "pddd" gives 1 + 2 = 3.
    qint64 in, shown, skipped, repeated, pulls;
};

class TextureCounting : public ::testing::TestWithParam<CounterCase> {
protected:
    static constexpr qint64 kId = 9001;
    TextureCounting() { TextureRegistry::instance().registerTexture(kId); }
    ~TextureCounting() override { TextureRegistry::instance().unregisterTexture(kId); }
};

TEST_P(TextureCounting, CountsFramesByHowTheyWereDrawn) {
    TextureRegistry& registry = TextureRegistry::instance();
    QImage frame(4, 4, QImage::Format_RGBA8888);
    for (char step : GetParam().steps) {
        if (step == 'p')
            registry.publish(kId, frame, 2.0);
        else
            registry.pull(kId);
    }
    const TextureCounters c = registry.takeCounters(kId);
    EXPECT_EQ(c.in, GetParam().in);
    EXPECT_EQ(c.shown, GetParam().shown);
    EXPECT_EQ(c.skipped, GetParam().skipped);
    EXPECT_EQ(c.repeated, GetParam().repeated);
    EXPECT_EQ(c.pulls, GetParam().pulls);
    // Each publish passes 2.0, so this is an average: three frames still give 2.0, where a sum
    // would give 6.0.
    EXPECT_DOUBLE_EQ(c.convertMs, c.in > 0 ? 2.0 : 0.0);
    // Taking the counters starts a new window.
    const TextureCounters next = registry.takeCounters(kId);
    EXPECT_EQ(next.in + next.pulls + next.shown + next.skipped + next.repeated, 0);
}

// In "pdp" the second frame is still waiting, so in is 2 while shown + skipped is 1; in the cases
// that end on a draw the two agree.
INSTANTIATE_TEST_SUITE_P(Texture, TextureCounting,
                         ::testing::Values(CounterCase{"every frame drawn once", "pdpdpd", 3, 3, 0, 0, 3},
                                           CounterCase{"frames replaced before a draw are skipped", "pppd", 3, 1, 2, 0, 1},
                                           CounterCase{"draws without a new frame repeat", "pddd", 1, 1, 0, 2, 3},
                                           CounterCase{"a draw before any frame repeats nothing new", "d", 0, 0, 0, 1, 1},
                                           CounterCase{"an undrawn last frame is not yet skipped", "pdp", 2, 1, 0, 0, 1}),
                         belmiq::testing::NamedCase{});

TEST(TextureRegistryTest, PullGivesTheNewestFrameAndNothingAfterClearOrForUnknownIds) {
    TextureRegistry& registry = TextureRegistry::instance();
    registry.registerTexture(9002);
    QImage red(2, 2, QImage::Format_RGBA8888);
    red.fill(Qt::red);
    QImage blue(2, 2, QImage::Format_RGBA8888);
    blue.fill(Qt::blue);
    registry.publish(9002, red, 0);
    registry.publish(9002, blue, 0);
    EXPECT_EQ(registry.pull(9002).pixelColor(0, 0), QColor(Qt::blue));
    registry.clear(9002);
    EXPECT_TRUE(registry.pull(9002).isNull());
    registry.unregisterTexture(9002);
    registry.publish(9002, red, 0);
    EXPECT_TRUE(registry.pull(9002).isNull());
}

} // namespace
