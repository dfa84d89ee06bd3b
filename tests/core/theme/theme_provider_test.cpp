/*
 * Drives a ThemeProvider with a hand-moved clock, a preferences file in a temporary folder and a
 * fake platform brightness, and checks what a choice of theme or mode does to the application. A
 * choice goes in through the theme or brightness notifier and is read back from the static
 * AppColors palette, the QApplication palette and style sheet, and the stored preferences. These
 * are shared by the whole process, so the fixture installs its own instances before a test and
 * takes them out afterwards. Spies are attached once the provider is restored, so they count only
 * what the test itself causes.
 */
#include "core/theme/theme_provider.h"

#include "core/constants/app_colors.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "tests/core/theme/fake_platform_brightness.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A view that paints with the static palette and keeps a widget palette of its
// own, so a changed application palette alone would not repaint it.
class PaletteProbe : public QWidget {
public:
    // Sets each role by hand, because a role that a widget has set itself is not replaced when the
    // application palette changes.
    PaletteProbe() {
        QPalette own;
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            own.setColor(QPalette::ColorRole(role), Qt::gray);
        setPalette(own);
        resize(20, 20);
    }

    // An invalid colour until the first paint event.
    QColor painted;

protected:
    // Records the colour while painting, so a new value in painted proves a real repaint and not
    // just a changed palette.
    void paintEvent(QPaintEvent*) override {
        painted = AppColors::primary();
        QPainter(this).fillRect(rect(), painted);
    }
};

class ThemeProviderTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so both addresses already point at live
    // objects.
    ThemeProviderTest() {
        Clock::setInstance(&clock);
        Preferences::setInstance(&preferences);
    }
    // Runs before the members are destroyed, so the global pointers are cleared while their
    // targets still exist. The static palette outlives the fixture and is put back to black, the
    // state that the start-up test checks for before it loads anything.
    ~ThemeProviderTest() override {
        ThemeProvider::setInstance(nullptr);
        Preferences::setInstance(nullptr);
        Clock::setInstance(nullptr);
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }

    // A provider as start-up leaves it.
    std::unique_ptr<ThemeProvider> makeProvider(const AppThemeConfig& theme, AppBrightnessMode mode) {
        // Built as black and dark whatever the caller asks for; the wanted choices come in through
        // restore(), once the instance is installed. The caller owns the provider, while the
        // global instance is set from a plain pointer to it.
        auto provider = std::make_unique<ThemeProvider>(AppThemeConfig::builtIn(AppThemeType::black),
                                                        AppBrightnessMode::dark, platform);
        ThemeProvider::setInstance(provider.get());
        provider->restore(theme, mode);
        return provider;
    }

    ManualClock clock;
    QTemporaryDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and the path is
    // taken from dir.
    Preferences preferences{dir.filePath("preferences.json")};
    belmiq::testing::FakePlatformBrightness platform;
};

TEST_F(ThemeProviderTest, StartsWithTheStoredChoicesAndStylesTheApplication) {
    preferences.setString("app_theme", "green");
    preferences.setString("app_brightness", "light");
    // Gold differs from the stored green, so green can only come from loadThemePreference().
    ThemeProvider provider(AppThemeConfig::builtIn(AppThemeType::gold), AppBrightnessMode::light, platform);
    ThemeProvider::setInstance(&provider);
    EXPECT_EQ(AppColors::palette(), paletteFor(AppThemeType::black)); // making it styles nothing yet
    loadThemePreference();

    // The second argument of paletteFor asks for the light variant; without it the dark one is
    // returned.
    const ThemePalette green = paletteFor(AppThemeType::green, true);
    EXPECT_EQ(provider.theme().state(), AppThemeConfig::builtIn(AppThemeType::green));
    EXPECT_EQ(provider.brightness().state().mode, AppBrightnessMode::light);
    EXPECT_EQ(provider.palette(), green);
    EXPECT_EQ(AppColors::palette(), green);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), green.background);
    // the stored values are not written again
    EXPECT_EQ(preferences.getString("app_theme"), QString("green"));
}

TEST_F(ThemeProviderTest, UnreadableStoredChoicesGiveBlackAndDark) {
    preferences.setString("app_theme", "custom:zz:ff0abcea");
    preferences.setBool("app_brightness", true);
    // Starts as gold and light, so ending up black and dark shows that loading replaced both
    // values instead of leaving them alone.
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::gold), AppBrightnessMode::light);
    loadThemePreference();
    EXPECT_EQ(provider->palette(), paletteFor(AppThemeType::black));
    EXPECT_EQ(AppColors::palette(), paletteFor(AppThemeType::black));
    // Falling back does not overwrite the store: the unreadable text is still there as it was.
    EXPECT_EQ(preferences.getString("app_theme"), QString("custom:zz:ff0abcea"));
}

TEST_F(ThemeProviderTest, SetThemeRepaintsWithTheNewPaletteAndStoresIt) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
    QSignalSpy changes(provider.get(), &ThemeProvider::paletteChanged);
    const AppThemeConfig custom = AppThemeConfig::custom(0xFFF97316, 0xFF14B8A6);
    provider->theme().setTheme(custom);

    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(AppColors::palette(), custom.resolve());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0xFFF97316));
    // The primary colour FFF97316 written in decimal: F9 is 249, 73 is 115, 16 is 22 and the alpha
    // FF is 255.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("rgba(249, 115, 22, 255)")));
    // Both colours are stored as eight lower-case hexadecimal digits, alpha first.
    EXPECT_EQ(preferences.getString("app_theme"), QString("custom:fff97316:ff14b8a6"));
}

TEST_F(ThemeProviderTest, SetThemeKeepsTheLightSideWhileItIsShown) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::light);
    // Only the theme changes here; blue must be resolved with the light mode that was restored
    // earlier.
    provider->theme().setTheme(AppThemeConfig::builtIn(AppThemeType::blue));
    EXPECT_EQ(AppColors::palette(), paletteFor(AppThemeType::blue, true));
}

TEST_F(ThemeProviderTest, OnlyTheLastChoiceWithinTwoSecondsSyncsItsDarkAccents) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::light);
    QSignalSpy syncs(&provider->theme(), &ThemeNotifier::accentSyncRequested);
    provider->theme().setTheme(AppThemeConfig::builtIn(AppThemeType::pink));
    clock.advance(1500);
    provider->theme().setTheme(AppThemeConfig::builtIn(AppThemeType::green));
    // Green was chosen at 1500, so its sync is due at 3500, and this step stops at 3499. Had the
    // second choice not replaced the first wait, pink would have fired at 2000 and the count would
    // not be 0.
    clock.advance(1999);
    EXPECT_EQ(syncs.count(), 0);
    clock.advance(1);
    ASSERT_EQ(syncs.count(), 1);
    EXPECT_EQ(syncs.at(0).at(0).value<QColor>(), QColor(0xFF10B981));
    EXPECT_EQ(syncs.at(0).at(1).value<QColor>(), QColor(0xFF34D399));
    // Five more seconds bring no second signal, so the wait does not repeat.
    clock.advance(5000);
    EXPECT_EQ(syncs.count(), 1);
}

TEST_F(ThemeProviderTest, ThePendingAccentSyncEndsWithTheProvider) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
    provider->theme().setTheme(AppThemeConfig::builtIn(AppThemeType::gold));
    // Makes sure a sync really is waiting; with none pending, the rest of the test would prove
    // nothing.
    ASSERT_EQ(clock.pendingTimers(), 1);
    provider.reset();
    clock.advance(3000); // firing would touch the destroyed notifier, which AddressSanitizer reports
}

TEST_F(ThemeProviderTest, SystemModeFollowsThePlatform) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::pink), AppBrightnessMode::dark);
    QSignalSpy changes(provider.get(), &ThemeProvider::paletteChanged);
    provider->brightness().setMode(AppBrightnessMode::system);
    // The mode is stored although the palette stays the same, so storing does not hang on a
    // visible change.
    EXPECT_EQ(preferences.getString("app_brightness"), QString("system"));
    EXPECT_EQ(changes.count(), 0); // the platform is dark, so is the palette

    platform.set(Brightness::light);
    EXPECT_EQ(provider->brightness().state().platformBrightness, Brightness::light);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(AppColors::palette(), paletteFor(AppThemeType::pink, true));
}

TEST_F(ThemeProviderTest, DarkModeIgnoresThePlatformSwitch) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::pink), AppBrightnessMode::dark);
    QSignalSpy changes(provider.get(), &ThemeProvider::paletteChanged);
    platform.set(Brightness::light);
    // The state still records the new platform brightness; only the palette takes no notice of it.
    EXPECT_EQ(provider->brightness().state().platformBrightness, Brightness::light);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(AppColors::palette(), paletteFor(AppThemeType::pink));
}

TEST_F(ThemeProviderTest, SetModeLightSwitchesToTheLightVariant) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::gold), AppBrightnessMode::dark);
    provider->brightness().setMode(AppBrightnessMode::light);
    EXPECT_EQ(AppColors::palette(), paletteFor(AppThemeType::gold, true));
    EXPECT_EQ(preferences.getString("app_brightness"), QString("light"));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0xFF1E1F22));
}

TEST_F(ThemeProviderTest, AViewPaintingWithTheStaticPaletteRepaintsOnEveryNewPalette) {
    auto provider = makeProvider(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
    PaletteProbe probe;
    probe.show();
    // Painting happens in the event loop, hence the wait. Seeing black first means that the green
    // below must come from a second paint.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return probe.painted == paletteFor(AppThemeType::black).primary; }));

    provider->theme().setTheme(AppThemeConfig::builtIn(AppThemeType::green));
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return probe.painted == paletteFor(AppThemeType::green).primary; }));

    // The theme stays green, so this repaint can only come from the change of mode.
    provider->brightness().setMode(AppBrightnessMode::light);
    EXPECT_TRUE(
        belmiq::testing::waitUntil([&] { return probe.painted == paletteFor(AppThemeType::green, true).primary; }));
}

} // namespace
