#include "core/branding/app_icon.h"

#include "core/branding/app_icon_io.h"
#include "core/theme/hsl_color.h"
#include "core/utils/debug_print.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QFile>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

AppThemeConfig customWithHue(double hue) {
    return AppThemeConfig::custom(HslColor{1.0, hue, 0.8, 0.55}.toColor(), 0xFF0ABCEA);
}

struct HueCase {
    double hue;
    const char* preset;
};

class PresetByHueTest : public ::testing::TestWithParam<HueCase> {};

TEST_P(PresetByHueTest, PicksTheBuiltInThemeNearestInHue) {
    EXPECT_EQ(AppIcon::presetIdFor(customWithHue(GetParam().hue)).toStdString(), GetParam().preset);
}

INSTANTIATE_TEST_SUITE_P(Hues, PresetByHueTest,
                         ::testing::Values(HueCase{220, "blue"}, HueCase{330, "pink"}, HueCase{280, "black"},
                                           HueCase{160, "green"}, HueCase{40, "gold"}, HueCase{10, "gold"},
                                           HueCase{355, "pink"}),
    [](const auto& info) { return belmiq::testing::caseName("hue " + std::to_string(int(info.param.hue)) + " " + info.param.preset); });

TEST(AppIconTest, AGreyCustomPrimaryIsPink) {
    EXPECT_EQ(AppIcon::presetIdFor(AppThemeConfig::custom(0xFF808080, 0xFF808080)), QString("pink"));
}

TEST(AppIconTest, BuiltInThemesGiveTheirOwnName) {
    for (AppThemeType type : kAppThemeTypes)
        EXPECT_EQ(AppIcon::presetIdFor(AppThemeConfig::builtIn(type)), appThemeTypeName(type));
}

TEST(AppIconTest, EveryPresetShipsBothIcons) {
    for (AppThemeType type : kAppThemeTypes) {
        const QString preset = appThemeTypeName(type);
        EXPECT_FALSE(QIcon(windowIconPath(preset)).availableSizes().isEmpty()) << preset.toStdString();
        EXPECT_FALSE(QIcon(trayIconPath(preset)).availableSizes().isEmpty()) << preset.toStdString();
    }
}

TEST(AppIconTest, ApplyLiveSwapsTheWindowAndTrayIcons) {
    QSystemTrayIcon tray;
    attachTrayIcon(&tray);
    DebugPrintCapture capture;
    AppIcon::applyLive(AppThemeConfig::custom(0xFF3070F0, 0xFF000000));
    EXPECT_TRUE(capture.lines().isEmpty());
    const QImage expected = QIcon(windowIconPath("blue")).pixmap(32).toImage();
    EXPECT_EQ(QApplication::windowIcon().pixmap(32).toImage(), expected);
    EXPECT_EQ(tray.icon().pixmap(32).toImage(), QIcon(trayIconPath("blue")).pixmap(32).toImage());
    attachTrayIcon(nullptr);
}

TEST(AppIconTest, AMissingIconIsLoggedAndTheOtherSwapStillRuns) {
    QSystemTrayIcon tray;
    attachTrayIcon(&tray);
    AppIcon::applyLive(AppThemeConfig::builtIn(AppThemeType::gold));
    DebugPrintCapture capture;
    applyRuntimeIcon("purple");
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_TRUE(capture.lines().at(0).startsWith("[icon] windows icon swap failed for \"purple\": "));
    EXPECT_TRUE(capture.lines().at(1).startsWith("[icon] windows icon swap failed for \"purple\": "));
    // the icons of the last good swap stay
    EXPECT_EQ(tray.icon().pixmap(32).toImage(), QIcon(trayIconPath("gold")).pixmap(32).toImage());
    attachTrayIcon(nullptr);
}

TEST(AppIconTest, TheDesktopLauncherIconNeedsNoCommit) {
    EXPECT_EQ(AppIcon::commit(AppThemeConfig::builtIn(AppThemeType::green)), std::nullopt);
}

} // namespace
