/*
 * Checks the account avatar as a real widget: when its lightning plays and how its size follows
 * the hat. The fixture sets a palette and a manual clock before an avatar is made, so the
 * animation advances only when a test says so. Strikes are driven through the count, the hat
 * through the look.
 */
#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/forge/widgets/lightning_strike.h"
#include "features/home/widgets/account_avatar.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class AccountAvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        Clock::setInstance(&clock);
    }
    // The clock is a member of the fixture and dies with it, so the global pointer has to be
    // cleared before that.
    void TearDown() override { Clock::setInstance(nullptr); }

    ManualClock clock;
};

TEST_F(AccountAvatarTest, LightningStrikesOnlyWhenTheCountGrows) {
    const struct {
        const char* name;
        int next;
        bool strikes;
    } cases[] = {{"grown", 4, true}, {"same", 3, false}, {"lower", 1, false}, {"grown by two", 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh avatar at 3 for each case keeps one case's count and animation from affecting
        // the next.
        AccountAvatar avatar({QStringLiteral("Ada"), std::nullopt, std::nullopt}, 3);
        EXPECT_FALSE(avatar.strike().isStriking()) << "the count it opens with does not strike";
        avatar.setStrikes(c.next);
        EXPECT_EQ(avatar.strike().isStriking(), c.strikes);
        // Moves the manual clock past the end of the strike without any real waiting.
        clock.advance(1500);
        EXPECT_FALSE(avatar.strike().isStriking()) << "plays once";
    }
}

// The circle keeps its 100 px whatever the hat; the widget grows so that the hat is not cut off.
TEST_F(AccountAvatarTest, TheHatReachesPastTheCircleInsideTheWidget) {
    AccountAvatar avatar({QStringLiteral("Ada"), std::nullopt, std::nullopt}, 0);
    EXPECT_EQ(avatar.strike().size(), QSize(100, 100));
    avatar.setLook({QStringLiteral("Ada"), std::nullopt, QStringLiteral("top_hat")});
    const QRectF circle = avatar.strike().pictureBox();
    EXPECT_EQ(circle.size(), QSizeF(100, 100));
    // With no room above the circle the loop below would check no rows, so the test stops here
    // instead.
    ASSERT_GT(circle.top(), 0) << "room above for the hat";
    const QImage picture = avatar.strike().grab().toImage();
    int hatPixels = 0;
    // Counts the pixels above the circle that differ from the top left corner, which is taken as
    // background. Asking for more than 100 keeps a few stray pixels from passing as a hat.
    for (int y = 0; y < int(circle.top()); ++y)
        for (int x = 0; x < picture.width(); ++x)
            hatPixels += picture.pixel(x, y) != picture.pixel(0, 0) ? 1 : 0;
    EXPECT_GT(hatPixels, 100) << "the hat is drawn above the circle";
    avatar.setLook({QStringLiteral("Ada"), std::nullopt, std::nullopt});
    EXPECT_EQ(avatar.strike().size(), QSize(100, 100)) << "taking it off gives the room back";
}

} // namespace
