/*
 * Checks the picker's widgets as a user meets them: first the placement arithmetic on plain
 * rectangles, then a real dialog in an active window, driven by simulated clicks and keys. Input
 * goes in at the search field, the grid, the rail or the tone menu, and the outcome is read from
 * the two callbacks, from the overlay's signal or from the widgets. Tests add sections straight to
 * the picker's state to stand for loaded servers and personal emoji. Preferences, the clock and
 * the palette are shared by the whole process, so whoever replaces one must put it back.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/models/emoji_picker_state.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "features/emojis/widgets/emoji_grid_view.h"
#include "features/emojis/widgets/emoji_picker_overlay.h"
#include "features/emojis/widgets/emoji_picker_rail.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace belmiq {
namespace {

using testing::waitUntil;

// The rectangle is centred on the button, then kept 12 px from the window's edges. For the first
// case the button's centre is 1000 + 20 = 1020, so a width of 440 starts at 800; the bottom edge
// is 700 - 8 = 692, and a height of 400 starts at 292.
TEST(EmojiPickerPlacementTest, TheAnchoredPickerCentresOnItsButtonAndStaysInsideTheWindow) {
    struct Case {
        QSize window;
        QPoint anchor;
        int anchorWidth;
        QRect expected;
    };
    // At the right edge x is held at 1280 - 12 - 440 = 828. With the button at y 330 there is room
    // for 330 - 8 - 12 = 310. At y 150 there would be 130, so the minimum of 260 applies and the
    // picker covers the button; in the 270 px window even that is cut to 270 - 24 = 246.
    const Case cases[] = {
        {{1280, 720}, {1000, 700}, 40, {800, 292, 440, 400}},  // bottom edge 8 px above the button
        {{1280, 720}, {1200, 700}, 40, {828, 292, 440, 400}},  // pulled in from the right edge
        {{1280, 720}, {0, 700}, 40, {12, 292, 440, 400}},      // and from the left
        {{1280, 720}, {1000, 330}, 40, {800, 12, 440, 310}},   // as high as there is room above
        {{1280, 720}, {1000, 150}, 40, {800, 12, 440, 260}},   // never below 260, kept in the window
        {{500, 270}, {100, 250}, 40, {12, 12, 440, 246}},      // a window too low for 260
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomEmojiPickerDialog::anchoredRect(c.window, c.anchor, c.anchorWidth), c.expected)
            << c.anchor.x() << "," << c.anchor.y();
}

// A picker on its own, without servers: its load finds nothing but the catalogue.
class EmojiPickerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the picker is made, so that whatever it reads or stores goes to the
        // temporary folder and not to the user's own preferences.
        Preferences::setInstance(&preferences);
        window.resize(700, 700);
        picker = new CustomEmojiPickerDialog({}, [this](const QString& text) { picks << text; }, [this] { ++closes; }, &window);
        picker->setGeometry(0, 0, 540, 560);
        window.show();
        window.activateWindow();
        // Key events and focus checks need an active window, so the test stops here if it does not
        // become one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The load ends some time after construction. Ten sections are most used, the current
        // server and the eight unicode categories.
        ASSERT_TRUE(waitUntil([this] { return picker->state().sections().size() == 10; }));
    }
    // Runs before the fixture's members are destroyed, so the global pointer does not outlast the
    // preferences it points to.
    void TearDown() override { Preferences::setInstance(nullptr); }

    QStringList sectionIds() const {
        QStringList ids;
        for (const EmojiPickerSection& section : picker->state().sections())
            ids << section.id;
        return ids;
    }
    static QList<CustomEmoji> manyEmojis(int count) {
        QList<CustomEmoji> emojis;
        for (int i = 0; i < count; ++i) {
            CustomEmoji emoji;
            // The id is the index as eight hex digits, so index 10 gives "0000000a" with the name
            // "e10". No source server is set, which makes these personal emoji.
            emoji.id = QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0'));
            emoji.name = QStringLiteral("e%1").arg(i);
            emojis.append(emoji);
        }
        return emojis;
    }

    QTemporaryDir folder;
    // Declared after the folder, which must exist before its path can be asked for.
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    QWidget window;
    // Owned by the window, which is its parent and deletes it.
    CustomEmojiPickerDialog* picker = nullptr;
    QStringList picks;
    int closes = 0;
};

TEST_F(EmojiPickerViewTest, WithNothingLoadedItShowsMostUsedAnEmptyServerSectionAndTheCatalogue) {
    EXPECT_EQ(sectionIds(), (QStringList{"mostUsed", "current", "unicode_smileys", "unicode_animals", "unicode_foods",
                                         "unicode_activities", "unicode_travel", "unicode_objects", "unicode_symbols",
                                         "unicode_flags"}));
    QTest::keyClicks(picker->searchField(), QStringLiteral("no such emoji"));
    EXPECT_TRUE(picker->grid()->sections().isEmpty());
    picker->searchField()->clear();
    EXPECT_EQ(picker->grid()->sections().size(), 10);
}

TEST_F(EmojiPickerViewTest, OnlyTheCellsInViewHoldImages) {
    picker->state().addSections({EmojiPickerState::personalSection(manyEmojis(2000), false)});
    // grab() paints the viewport at once, and painting is what makes the cells in view ask for
    // their images.
    picker->grid()->viewport()->grab();
    const qsizetype first = picker->grid()->customImageCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 200);
    QScrollBar* bar = picker->grid()->verticalScrollBar();
    bar->setValue(bar->maximum() / 8);
    picker->grid()->viewport()->grab();
    // The same bound holds after a jump down the list, so the count must follow the view and not
    // grow with the 2000 emoji.
    EXPECT_LT(picker->grid()->customImageCount(), 200);
}

TEST_F(EmojiPickerViewTest, ALockedEmojiSaysWhyInsteadOfBeingPicked) {
    // Must exist before the click, since it receives the notice that the click raises.
    TransientNoticeHost notices(&window);
    // The policy comes before the section is added, and the section is marked locked to match it.
    // Locked, it sorts behind "current", hence index 2.
    picker->state().setPolicy(false, true);
    picker->state().addSections({EmojiPickerState::personalSection(manyEmojis(1), true)});
    const qsizetype personal = sectionIds().indexOf(QStringLiteral("personal"));
    ASSERT_EQ(personal, 2); // after the current server's section
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the grid around it.
    const QRect cell = picker->grid()->cellRect({personal, 0});
    QTest::mouseClick(picker->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_EQ(notices.text(), picker->state().lockedNotice(picker->state().sections()[personal].label));

    // Its rail entry explains the same way; an open entry scrolls to its section.
    QTest::mouseClick(picker->rail(), Qt::LeftButton, {}, picker->rail()->entryRect(personal).center());
    EXPECT_TRUE(picks.isEmpty());
    ManualClock clock;
    // The scroll takes its time from this clock, so it has to be in place before the click.
    // Advancing it moves the scroll along without waiting, and it is removed before it goes out of
    // scope.
    Clock::setInstance(&clock);
    // With the personal section added there are eleven entries, and number 9 is "unicode_symbols",
    // far enough down to move the scroll bar.
    QTest::mouseClick(picker->rail(), Qt::LeftButton, {}, picker->rail()->entryRect(9).center());
    clock.advance(300);
    Clock::setInstance(nullptr);
    EXPECT_GT(picker->grid()->verticalScrollBar()->value(), 0);
}

// The tone chosen in one picker is where the next one starts, and picks follow it.
TEST_F(EmojiPickerViewTest, TheChosenSkinToneIsKeptForTheNextPicker) {
    QMenu* tones = picker->skinToneButton()->menu();
    ASSERT_NE(tones, nullptr);
    ASSERT_EQ(tones->actions().size(), 1 + kSkinToneCount);
    // Action 0 is the plain hand and action n is tone n, so this is tone 2.
    tones->actions()[2]->trigger();
    EXPECT_EQ(picker->skinToneButton()->text(), QStringLiteral("✋🏼"));
    QTest::keyClicks(picker->searchField(), QStringLiteral("waving hand"));
    // Enter in the search field picks the first result without a cell being selected first.
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_EQ(picks, QStringList{QStringLiteral("👋🏼")});

    CustomEmojiPickerDialog next({}, [](const QString&) {}, [] {});
    EXPECT_EQ(next.state().skinTone(), 2);
    EXPECT_EQ(next.skinToneButton()->text(), QStringLiteral("✋🏼"));
}

// What a reaction asks for: anchored to its button, a custom emoji comes back as its token,
// to a listener of the overlay rather than a callback.
TEST_F(EmojiPickerViewTest, AnAnchoredPickerForAReactionGivesTokensToItsListener) {
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(600, 600, 40, 40);
    anchor->show();
    EmojiPickerOverlay* overlay = CustomEmojiPickerDialog::showAnchored(anchor, false, {}, false);
    // Connected before the keys are sent, as a spy records only what is emitted after it is made.
    QSignalSpy picked(overlay, &EmojiPickerOverlay::picked);
    overlay->picker()->state().addSections({EmojiPickerState::personalSection(manyEmojis(1), false)});
    QTest::keyClicks(overlay->picker()->searchField(), QStringLiteral("e0"));
    QTest::keyClick(overlay->picker()->searchField(), Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), manyEmojis(1)[0].toToken());
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(EmojiPickerViewTest, ArrowsWalkTheGridAcrossSectionsAndEnterPicks) {
    QTest::keyClick(picker->searchField(), Qt::Key_Down);
    // Sections 0 and 1, most used and the current server, are empty here, so the first cell is in
    // section 2.
    ASSERT_EQ(picker->grid()->selectedCell(), (EmojiCellIndex{2, 0})); // the first cell: a smiley
    QTest::keyClick(picker->grid(), Qt::Key_Right);
    QTest::keyClick(picker->grid(), Qt::Key_Down);
    // Right leads to cell 1, and down adds one full row, giving 1 + kColumns. Up and left then
    // undo both, so Enter picks cell 0.
    EXPECT_EQ(picker->grid()->selectedCell(), (EmojiCellIndex{2, 1 + EmojiGridView::kColumns}));
    QTest::keyClick(picker->grid(), Qt::Key_Up);
    QTest::keyClick(picker->grid(), Qt::Key_Left);
    QTest::keyClick(picker->grid(), Qt::Key_Return);
    EXPECT_EQ(picks, QStringList{QStringLiteral("😀")});
    // Up from the first row gives the keys back to the search, where typing goes on.
    QTest::keyClick(picker->grid(), Qt::Key_Up);
    EXPECT_TRUE(picker->searchField()->hasFocus());
    QTest::keyClick(picker->searchField(), Qt::Key_Escape);
    // Exactly one also shows that the pick above ran only its own callback and did not ask for
    // closing.
    EXPECT_EQ(closes, 1);
}

// Pictures of the picker in both brightnesses with a tone chosen, for looking at them: set
// BELMIQ_SHOTS_DIR.
TEST_F(EmojiPickerViewTest, PicturesInBothThemes) {
    // Hides the fixture's temporary folder of the same name within this test.
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // The palette is global, so it is kept here and put back at the end for the tests that run
    // later.
    const ThemePalette previous = AppColors::palette();
    picker->state().addSections({EmojiPickerState::personalSection(manyEmojis(12), true)});
    picker->skinToneButton()->menu()->actions()[3]->trigger();
    for (const bool light : {false, true}) {
        const ThemePalette palette = paletteFor(AppThemeType::blue, light);
        AppColors::setPalette(palette);
        applyAppTheme(buildAppTheme(palette));
        for (const QString& search : {QString(), QStringLiteral("hand")}) {
            picker->searchField()->setText(search);
            // Lets pending layout and repaint events run, so that the picture shows the new theme
            // and search. Two brightnesses with and without a search make four files, such as
            // emoji_picker_dark_search.png.
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("/emoji_picker_%1%2.png")
                                     .arg(light ? QStringLiteral("light") : QStringLiteral("dark"),
                                          search.isEmpty() ? QString() : QStringLiteral("_search"));
            EXPECT_TRUE(picker->grab().save(folder + name));
        }
    }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
} // namespace belmiq
