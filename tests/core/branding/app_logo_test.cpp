#include "shared/branding/app_logo.h"

#include "core/constants/app_colors.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "tests/core/theme/fake_platform_brightness.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

TEST(AppLogoTest, PlateIsADarkTintOfTheAccent) {
    const ThemePalette black = paletteFor(AppThemeType::black);
    EXPECT_EQ(logoPlateFor(black).rgba(), 0xFF1A0E2Fu);
    const QString svg = belmiqLogoSvg(logoPlateFor(black), black.primary, black.secondary);
    EXPECT_TRUE(svg.contains(R"(viewBox="0 0 512 512")"));
    EXPECT_TRUE(svg.contains(R"(rx="127")"));
    EXPECT_EQ(svg.count(R"(fill="#1a0e2f")"), 1);
    EXPECT_EQ(svg.count(R"(fill="#8445ee")"), 1);
    EXPECT_EQ(svg.count(R"(fill="#0abcea")"), 2);
}

TEST(AppLogoTest, ColoursAreWrittenWithoutAlpha) {
    EXPECT_TRUE(belmiqLogoSvg(QColor(1, 2, 3, 0), QColor(0, 0, 0), QColor(255, 255, 255, 10)).contains(
        R"(fill="#010203")"));
}

// The plate shows at the middle of the left edge, left of the marks.
QRgb platePixel(AppLogo& logo) {
    const QImage image = logo.grab().toImage();
    return image.pixel(image.width() / 32, image.height() / 2);
}

class AppLogoViewTest : public ::testing::Test {
protected:
    AppLogoViewTest() {
        Clock::setInstance(&clock);
        Preferences::setInstance(&preferences);
        ThemeProvider::setInstance(&provider);
    }
    ~AppLogoViewTest() override {
        ThemeProvider::setInstance(nullptr);
        Preferences::setInstance(nullptr);
        Clock::setInstance(nullptr);
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }

    ManualClock clock;
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    belmiq::testing::FakePlatformBrightness platform;
    ThemeProvider provider{AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::light, platform};
};

TEST_F(AppLogoViewTest, FollowsTheThemeInItsDarkVariant) {
    AppLogo logo(128);
    EXPECT_EQ(logo.size(), QSize(128, 128));
    EXPECT_EQ(QColor(platePixel(logo)), logoPlateFor(paletteFor(AppThemeType::black)));
    provider.theme().setTheme(AppThemeConfig::builtIn(AppThemeType::green));
    EXPECT_EQ(QColor(platePixel(logo)), logoPlateFor(paletteFor(AppThemeType::green)));
}

TEST_F(AppLogoViewTest, AGivenPaletteWins) {
    const ThemePalette preview = derivePalette(0xFFF97316, 0xFF14B8A6);
    AppLogo logo(64, preview);
    provider.theme().setTheme(AppThemeConfig::builtIn(AppThemeType::blue));
    EXPECT_EQ(QColor(platePixel(logo)), logoPlateFor(preview));
}

} // namespace
