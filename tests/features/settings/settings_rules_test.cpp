/*
 * Checks the rules behind the settings dialog without opening it: which tabs are listed, which one
 * opens first, where the wide layout begins, how picked pictures are recognised and shrunk, and
 * how the system theme's preview is painted. The tab list depends on three things shared by the
 * process: the app mode, the environment and the page builders in SettingsSeams. The tab tests
 * change these one at a time and call listed() again to see the effect.
 */
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/utils/animated_image_bytes.h"
#include "features/settings/models/settings_tabs.h"
#include "features/settings/settings_seams.h"
#include "features/settings/utils/avatar_image.h"
#include "features/settings/widgets/theme_swatches.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Reduces the rows to their tabs, so that a test can compare content and order in one step.
QList<SettingsTab> listed() {
    QList<SettingsTab> tabs;
    for (const SettingsTabInfo& row : settingsTabs(true))
        tabs << row.tab;
    return tabs;
}

// Every page that other areas build for the side bar, as the app installs them.
void installEveryPage(SettingsSeams& seams) {
    // The tab list depends on whether a builder is set, so empty widgets will do. The linked kind
    // also accepts the callback which those three seams pass to their page.
    const auto page = [] { return new QWidget; };
    const auto linked = [](std::function<void()>) { return new QWidget; };
    seams.sparksTab = linked;
    seams.rewardsTab = linked;
    seams.forgeTab = linked;
    seams.personalEmojis = page;
    seams.botsScreen = page;
    seams.encryptionPanel = page;
}

// Starts each test with all optional pages installed, and afterwards returns the mode, the
// environment and the seams to their defaults, since all three outlive the test.
class SettingsTabsTest : public ::testing::Test {
protected:
    void SetUp() override { installEveryPage(SettingsSeams::instance()); }
    void TearDown() override {
        AppModeController::exitToCore();
        Env::instance().clear();
        SettingsSeams::instance() = SettingsSeams{};
    }
};

TEST_F(SettingsTabsTest, TheSideBarListsTheTabsOfTheMode) {
    using T = SettingsTab;
    EXPECT_EQ(listed(),
              (QList<T>{T::account, T::rewards, T::sparks, T::forge, T::emojis, T::bots, T::appearance,
                        T::language, T::notifications, T::blocked, T::general, T::voice, T::video}));
    Env::instance().loadFromText("E2EE_ENABLED=TRUE\n");
    EXPECT_TRUE(listed().contains(T::encryption)) << "any letter case";
    // Language has index 7 in the list above, so encryption must come at 8. The check before this
    // one matters: indexOf gives -1 for a missing tab.
    EXPECT_EQ(listed().indexOf(T::encryption), listed().indexOf(T::language) + 1);
    for (const SettingsTabInfo& row : settingsTabs(true))
        EXPECT_EQ(row.highlighted, row.tab == T::sparks) << row.titleKey.toStdString();

    // The encryption flag and every page are still in place here, so the tabs that disappear do so
    // because of the mode alone.
    AppModeController::enterRivovur();
    EXPECT_EQ(listed(), (QList<T>{T::account, T::appearance, T::language, T::general, T::voice, T::video}))
        << "encryption is never listed in self-hosted mode either";
    EXPECT_FALSE(settingsTabShown(T::general, false));
}

TEST_F(SettingsTabsTest, ATabWhosePageIsNotInstalledIsListedOnceItIs) {
    using T = SettingsTab;
    // With the flag on, the missing page is the one reason left for encryption to be unlisted in
    // its case below.
    Env::instance().loadFromText("E2EE_ENABLED=true\n");
    struct Case {
        T tab;
        std::function<void(SettingsSeams&)> uninstall;
    };
    const Case cases[] = {
        {T::sparks, [](SettingsSeams& s) { s.sparksTab = nullptr; }},
        {T::rewards, [](SettingsSeams& s) { s.rewardsTab = nullptr; }},
        {T::forge, [](SettingsSeams& s) { s.forgeTab = nullptr; }},
        {T::emojis, [](SettingsSeams& s) { s.personalEmojis = nullptr; }},
        {T::bots, [](SettingsSeams& s) { s.botsScreen = nullptr; }},
        {T::encryption, [](SettingsSeams& s) { s.encryptionPanel = nullptr; }},
    };
    for (const Case& c : cases) {
        SettingsSeams& seams = SettingsSeams::instance();
        c.uninstall(seams);
        EXPECT_FALSE(listed().contains(c.tab)) << settingsTabName(c.tab).toStdString();
        EXPECT_EQ(resolveInitialSettingsTab(c.tab), T::account) << "an unlisted tab is not opened either";
        // Puts the builder back, so that the next case again lacks exactly one page.
        installEveryPage(seams);
        EXPECT_TRUE(listed().contains(c.tab)) << settingsTabName(c.tab).toStdString();
    }
}

TEST_F(SettingsTabsTest, TheFirstTabIsTheRequestedOneOnlyWhileItIsListed) {
    using T = SettingsTab;
    struct Case {
        bool selfHosted;
        std::optional<T> requested;
        T opened;
    };
    // Encryption falls back to account in core mode because this test sets no flag for it. The
    // self-hosted rows ask for tabs that mode does not list, except video, which opens as
    // requested.
    const Case cases[] = {
        {false, std::nullopt, T::account},    {false, T::forge, T::forge},
        {false, T::encryption, T::account},   {true, T::forge, T::account},
        {true, T::notifications, T::account}, {true, T::blocked, T::account},
        {true, T::video, T::video},
    };
    for (const Case& c : cases) {
        if (c.selfHosted)
            AppModeController::enterRivovur();
        else
            AppModeController::exitToCore();
        EXPECT_EQ(resolveInitialSettingsTab(c.requested), c.opened) << int(c.requested.value_or(T::account));
    }
    // The last case left the app in self-hosted mode, where neither tab is listed; their header
    // keys are found all the same.
    EXPECT_EQ(settingsTabHeaderKey(T::encryption), "e2ee_title");
    EXPECT_EQ(settingsTabHeaderKey(T::rewards), "rewards_title");
}

TEST(SettingsLayoutRule, SixHundredPixelsIsWide) {
    EXPECT_TRUE(settingsWideLayout(600));
    EXPECT_FALSE(settingsWideLayout(599));
}

// Returns empty bytes when Qt has no writer for the format, because save then puts nothing in the
// buffer. The GIF check further down relies on this.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(AnimatedImageBytes, OnlyMovingPicturesCount) {
    // The length of 16 is given because the zero bytes would otherwise end the text early. ANIM
    // begins at byte 36 in the moving sample and at byte 1116 in the late one, which must not
    // count.
    QByteArray webpStill = QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) + QByteArray(64, 'x');
    QByteArray webpMoving = QByteArray("RIFF\0\0\0\0WEBPVP8X", 16) + QByteArray(20, 'x') + "ANIM";
    QByteArray webpLate = QByteArray("RIFF\0\0\0\0WEBPVP8X", 16) + QByteArray(1100, 'x') + "ANIM";
    QByteArray png = encoded(QImage(4, 4, QImage::Format_ARGB32), "PNG");
    // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, so byte 33 is where the next
    // chunk starts. Only the length and type of acTL are inserted. Its text is split in two
    // because the letters a and c would otherwise be read as part of the hex escape.
    QByteArray apng = png.left(33) +
                      QByteArray("\0\0\0\x08"
                                 "acTL",
                                 8) +
                      png.mid(33);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool animated;
    };
    const Case cases[] = {
        {"gif87", "GIF87a....", true},
        {"gif89", "GIF89a....", true},
        {"webp still", webpStill, false},
        {"webp moving", webpMoving, true},
        {"webp ANIM too late", webpLate, false},
        {"png", png, false},
        {"apng", apng, true},
        {"jpeg", "\xFF\xD8\xFF\xE0", false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAnimatedImageBytes(c.bytes), c.animated) << c.name;
}

TEST(PickedImage, ALargeStillPictureIsShrunkAndOneThatCannotBeIsRefused) {
    QImage wide(3000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const std::optional<FittedImage> shrunk = fitPickedImage(encoded(wide, "JPG"), "image/jpeg", "beach.jpg");
    ASSERT_TRUE(shrunk);
    // The longer side goes from 3000 to 2048, and 1000 * 2048 / 3000 = 682.67 is cut to 682.
    EXPECT_EQ(QImage::fromData(shrunk->bytes).size(), QSize(2048, 682));
    // The shrunk picture is encoded anew as PNG, so its type and file extension have to change
    // with it.
    EXPECT_EQ(shrunk->mimeType, "image/png");
    EXPECT_EQ(shrunk->name, "beach.png");

    // Exactly 2048 on both sides still fits; equal bytes show that the picture was not encoded a
    // second time.
    const QByteArray small = encoded(QImage(2048, 2048, QImage::Format_RGB32), "PNG");
    const std::optional<FittedImage> kept = fitPickedImage(small, "image/png", "a.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, small) << "a picture that fits goes on unchanged";

    // A GIF larger than the limit cannot be shrunk without losing its motion.
    QImage big(2100, 10, QImage::Format_Indexed8);
    big.setColorCount(2);
    big.fill(0);
    const QByteArray gif = encoded(big, "GIF");
    // Without a GIF writer in Qt there is nothing to test. Otherwise the width of 2100 is 52 over
    // the limit.
    if (!gif.isEmpty()) {
        EXPECT_FALSE(fitPickedImage(gif, "image/gif", "big.gif"));
    }
    EXPECT_FALSE(fitPickedImage("not a picture", std::nullopt, "x.png"));
}

TEST(ThemePreviews, TheSystemCardIsLightAboveTheDiagonalAndDarkBelowAtAnySize) {
    const ThemePalette light = paletteFor(AppThemeType::blue, true);
    const ThemePalette dark = paletteFor(AppThemeType::blue, false);
    for (const QSize size : {QSize(130, 80), QSize(260, 160)}) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSystemMiniWindow(painter, QRectF(QPointF(0, 0), size), light, dark);
        painter.end();
        // Near the top-right and the bottom-left ends of the diagonal, on either side of it.
        const int w = size.width();
        const int h = size.height();
        // A point is above the diagonal when x/w + y/h is below 1. At 130 by 80, (118, 3) gives
        // about 0.95 and is light, while (127, 13) gives about 1.14 and is dark. The bottom right
        // corner is dark too.
        EXPECT_EQ(image.pixelColor(w - 12, 3), light.background) << w;
        EXPECT_EQ(image.pixelColor(w - 3, 3 + h / 8), dark.background) << w;
        EXPECT_EQ(image.pixelColor(w - 3, h - 3), dark.background) << w;
    }
}

} // namespace
