/*
 * Checks how a stored theme text is decoded and encoded, how a theme configuration resolves to a
 * palette, and how the brightness mode is read and combined with the platform's brightness.
 * Unusable input is not an error in either reader: a theme falls back to black and a mode to dark.
 */
#include "core/theme/brightness_mode.h"
#include "core/theme/theme_config.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

const AppThemeConfig kBlack = AppThemeConfig::builtIn(AppThemeType::black);

TEST(AppThemeConfigTest, CustomThemesRoundTrip) {
    const AppThemeConfig config = AppThemeConfig::decode(QString("custom:ff8445ee:ff0abcea"));
    EXPECT_EQ(config, AppThemeConfig::custom(0xFF8445EE, 0xFF0ABCEA));
    EXPECT_FALSE(config.preset().has_value());
    EXPECT_EQ(config.encode(), QString("custom:ff8445ee:ff0abcea"));
    // The colour is built from channels because a QColor made from a plain hex number is always
    // opaque. Leading zeros are kept, so the text has eight digits per colour.
    EXPECT_EQ(AppThemeConfig::custom(QColor(0, 0, 1, 0), 0xFF000000).encode(), QString("custom:00000001:ff000000"));
}

TEST(AppThemeConfigTest, SixDigitColoursAreFullyTransparent) {
    const AppThemeConfig config = AppThemeConfig::decode(QString("custom:8445ee:0abcea"));
    ASSERT_TRUE(config.customPrimary().has_value());
    // The text is read as one ARGB number, so without the two leading digits alpha is zero. The
    // comparison uses rgba(), which includes alpha.
    EXPECT_EQ(config.customPrimary()->rgba(), 0x008445EEu);
    EXPECT_EQ(config.customSecondary()->rgba(), 0x000ABCEAu);
}

TEST(AppThemeConfigTest, OnlyTheLow32BitsCount) {
    // 1ff8445ee has nine digits; dropping everything above 32 bits leaves ff8445ee. Capital hex
    // digits are accepted too.
    const AppThemeConfig config = AppThemeConfig::decode(QString("custom:1ff8445ee:FF0ABCEA"));
    EXPECT_EQ(config, AppThemeConfig::custom(0xFF8445EE, 0xFF0ABCEA));
}

TEST(AppThemeConfigTest, PresetsByName) {
    for (AppThemeType type : kAppThemeTypes) {
        const AppThemeConfig config = AppThemeConfig::builtIn(type);
        EXPECT_EQ(AppThemeConfig::decode(config.encode()), config);
    }
    EXPECT_EQ(AppThemeConfig::decode(QString("gold")), AppThemeConfig::builtIn(AppThemeType::gold));
}

class MalformedThemeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedThemeTest, GivesTheBlackTheme) {
    EXPECT_EQ(AppThemeConfig::decode(QString::fromLatin1(GetParam())), kBlack);
}

// One bad part discards the whole text: custom:xyz:ff0abcea gives black although its second colour
// is valid. Prefixes, signs, spaces and a capital in a preset name are refused as well. Test names
// may not contain colons, so the texts pass through caseName.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedThemeTest,
                         ::testing::Values("custom:ff8445ee", "custom:ff8445ee:ff0abcea:00", "custom:xyz:ff0abcea",
                                           "custom::ff0abcea", "custom:0x8445ee:ff0abcea", "custom:-1:ff0abcea",
                                           "custom: ff8445ee:ff0abcea", "Pink", "purple", "", "black", "custom"),
    [](const auto& info) { return belmiq::testing::caseName(info.param); });

TEST(AppThemeConfigTest, NothingStoredGivesBlack) {
    EXPECT_EQ(AppThemeConfig::decode(std::nullopt), kBlack);
}

TEST(AppThemeConfigTest, ResolvesToTheVariant) {
    EXPECT_EQ(kBlack.resolve(true), paletteFor(AppThemeType::black, true));
    // Without an argument, resolve gives the dark variant.
    EXPECT_EQ(AppThemeConfig::custom(0xFF8445EE, 0xFF0ABCEA).resolve(),
              derivePalette(0xFF8445EE, 0xFF0ABCEA));
}

TEST(BrightnessModeTest, ReadsExactNamesOnly) {
    EXPECT_EQ(brightnessModeFromString(QString("light")), AppBrightnessMode::light);
    EXPECT_EQ(brightnessModeFromString(QString("system")), AppBrightnessMode::system);
    EXPECT_EQ(brightnessModeFromString(QString("dark")), AppBrightnessMode::dark);
    EXPECT_EQ(brightnessModeFromString(QString("System")), AppBrightnessMode::dark);
    EXPECT_EQ(brightnessModeFromString(QString("")), AppBrightnessMode::dark);
    EXPECT_EQ(brightnessModeFromString(std::nullopt), AppBrightnessMode::dark);
}

TEST(BrightnessModeTest, IsLight) {
    // The platform's brightness counts only in system mode; the first two cases set it against the
    // chosen mode to show that it is ignored there.
    EXPECT_TRUE((AppBrightnessState{AppBrightnessMode::light, Brightness::dark}.isLight()));
    EXPECT_FALSE((AppBrightnessState{AppBrightnessMode::dark, Brightness::light}.isLight()));
    EXPECT_TRUE((AppBrightnessState{AppBrightnessMode::system, Brightness::light}.isLight()));
    EXPECT_FALSE((AppBrightnessState{AppBrightnessMode::system, Brightness::dark}.isLight()));
}

} // namespace
