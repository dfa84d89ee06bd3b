/*
 * Typed keys, mouse clicks, resizes and a hand-moved clock drive one message composer, and its
 * bars, buttons, saved drafts and painted pixels are checked. The ComposerTest fixture supplies
 * the window, the composer in it, its text field, the verdict used for sends and the clock.
 * Debounces and fold animations end when a test advances that clock, so state is read after
 * clock.advance(). Text layout and repainting instead need QCoreApplication::processEvents()
 * before anything is measured. The palette and the theme are global, so the test that changes them
 * puts the previous ones back at its end.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/composer_draft.h"
#include "core/services/draft_store.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/preferences.h"
#include "tests/features/chat/widgets/composer/composer_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace belmiq;
using belmiq::testing::ComposerTest;

namespace {

// Follows one draft through its life: debounced save, a send that keeps it, restore into a second
// composer, and a send that takes it.
TEST_F(ComposerTest, ADraftBoundToTheFieldIsSavedAfterAPauseAndRestoredIntoANewComposer) {
    QTemporaryDir dir;
    // The preferences file lies in a temporary directory, so the test starts without drafts and
    // leaves nothing behind.
    Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
    DraftStore store(preferences);
    // The account id is set before the first load or save.
    store.setAccountId([] { return QStringLiteral("u-1"); });
    const DraftKey key = DraftKey::channel(QStringLiteral("s-1"), QStringLiteral("c-1"));
    // Held by pointer so that the binding can be ended halfway through the test, before a second
    // field is bound to the same key.
    auto draft = std::make_unique<ComposerDraft>(*field(), key, store);
    draft->attach();

    QTest::keyClicks(field(), QStringLiteral("half a"));
    // One millisecond short of the debounce. The typing that follows restarts the wait, so a
    // further kDebounceMs - 1 still saves nothing, and the last single millisecond completes it.
    clock.advance(ComposerDraft::kDebounceMs - 1);
    EXPECT_EQ(store.load(key), std::nullopt);
    QTest::keyClicks(field(), QStringLiteral(" thought"));
    clock.advance(ComposerDraft::kDebounceMs - 1);
    EXPECT_EQ(store.load(key), std::nullopt) << "each key press starts the wait again";
    clock.advance(1);
    EXPECT_EQ(store.load(key), QString("half a thought"));

    verdict = ComposerSendVerdict::kept;
    QTest::keyClick(field(), Qt::Key_Return);
    // Time passes so that a delayed write, if the kept send had caused one, would have landed
    // before the draft is read.
    clock.advance(1000);
    EXPECT_EQ(store.load(key), QString("half a thought")) << "a kept send keeps the draft";

    // The first binding goes before the same key is attached elsewhere, so the text found below
    // must come from the store and not from the old field.
    draft.reset();
    MessageInput reopened(MessageInput::Host::channel);
    ComposerDraft again(*reopened.field(), key, store);
    again.attach();
    EXPECT_EQ(reopened.field()->text(), "half a thought");
    // "half a thought" is 14 characters long, so the caret stands behind the restored text, ready
    // for more typing.
    EXPECT_EQ(reopened.field()->caret(), 14);

    verdict = ComposerSendVerdict::taken;
    // This composer was made here and not by the fixture, so it needs its own send handler.
    reopened.setSendHandler([](const ComposerSendRequest&) { return ComposerSendVerdict::taken; });
    reopened.send();
    // The clock is not advanced after the send: removing the draft does not wait for the debounce.
    EXPECT_EQ(store.load(key), std::nullopt) << "a taken send clears the field and with it the draft";
}

TEST_F(ComposerTest, TheBarsShowWhatTheNextSendDoesAndCloseOnTheirButtons) {
    int replyCancels = 0;
    int editCancels = 0;
    QObject::connect(input, &MessageInput::replyCancelled, [&] { ++replyCancels; });
    QObject::connect(input, &MessageInput::editCancelled, [&] { ++editCancels; });
    // Editing and replying are set together, so that both bars show at once and their order can be
    // compared.
    input->setEditing(true);
    input->setReply(ComposerReply{QStringLiteral("m-1"), QStringLiteral("Ada"), QStringLiteral("see you")});
    auto* edit = part<QWidget>("composer_edit_bar");
    auto* reply = part<QWidget>("composer_reply_bar");
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(reply->isVisible());
    EXPECT_LT(edit->y(), reply->y()) << "the edit bar comes first";
    // Takes the first label found in the bar, so a label added ahead of the title would break this
    // check.
    EXPECT_EQ(reply->findChildren<QLabel*>().first()->text(), "Replying to Ada");

    QTest::mouseClick(part<QAbstractButton>("composer_reply_bar_close"), Qt::LeftButton);
    QTest::mouseClick(part<QAbstractButton>("composer_edit_bar_close"), Qt::LeftButton);
    EXPECT_EQ(replyCancels, 1);
    EXPECT_EQ(editCancels, 1);
}

TEST_F(ComposerTest, TheAddControlOpensThePickerOrAMenuWhenPollsAreOffered) {
    int picks = 0;
    QObject::connect(input, &MessageInput::pickFileRequested, [&] { ++picks; });
    auto* add = part<QAbstractButton>("composer_add");
    // isVisibleTo() asks whether the control would show if the composer did, which leaves the
    // state of the window out of the answer.
    EXPECT_FALSE(add->isVisibleTo(input)) << "nothing to add, no control";

    input->setCanPickFile(true);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(picks, 1) << "files only: a plain button";

    input->setCanCreatePoll(true);
    QTest::mouseClick(add, Qt::LeftButton);
    // Still 1: with two things to add, the same click opens the menu and requests no file yet.
    EXPECT_EQ(picks, 1);
    auto* menu = part<QWidget>("composer_add_menu");
    ASSERT_TRUE(menu->isVisible());
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Add file", "Create Poll"}));
    // The popup is closed before the test goes on with the composer behind it.
    menu->hide();

    // While uploading, the spinner takes the place of the add control, although files and polls
    // are both still allowed.
    input->setUploading(true);
    EXPECT_FALSE(add->isVisibleTo(input));
    EXPECT_TRUE(part<QWidget>("composer_add_spinner")->isVisibleTo(input));
}

TEST_F(ComposerTest, OnANarrowWindowFocusFoldsTheActionsAndTheChevronBringsThemBack) {
    input->setCanPickFile(true);
    window->resize(560, 400);
    input->setGeometry(0, 200, 560, 120);
    // setFocus() on a field that already has the focus sends no focus event, so the focus is
    // dropped first.
    field()->clearFocus();
    EXPECT_TRUE(input->areActionsShown());
    int focuses = 0;
    QObject::connect(input, &MessageInput::focused, [&] { ++focuses; });

    field()->setFocus();
    // Lets the fold run to its end, since the widths below are the final ones: 0 for the folded
    // side and 36 for the open one.
    clock.advance(220);
    EXPECT_EQ(focuses, 1);
    EXPECT_FALSE(input->areActionsShown());
    EXPECT_EQ(field()->placeholderText(), l10n::tr("type_message_short"));
    // The width is read from the button's parent, the holder that folds.
    EXPECT_EQ(part<QWidget>("composer_add")->parentWidget()->width(), 0);
    auto* chevron = part<QAbstractButton>("composer_show_actions");
    EXPECT_EQ(chevron->parentWidget()->width(), 36);

    chevron->click();
    clock.advance(220);
    EXPECT_TRUE(input->areActionsShown());
    EXPECT_TRUE(field()->hasFocus()) << "the chevron keeps the focus in the field";
    EXPECT_EQ(part<QWidget>("composer_add")->parentWidget()->width(), 36);

    // Two different widths matter here. At 900 px focus no longer folds the actions, yet the
    // placeholder is still the short one; at 1200 px the long placeholder comes back.
    window->resize(900, 400);
    input->setGeometry(0, 200, 900, 120);
    field()->clearFocus();
    field()->setFocus();
    EXPECT_TRUE(input->areActionsShown()) << "a wide window keeps them";
    EXPECT_EQ(field()->placeholderText(), l10n::tr("type_message_short"))
        << "the shell stays narrow under 992 px";

    window->resize(1200, 400);
    input->setGeometry(0, 200, 1200, 120);
    EXPECT_EQ(field()->placeholderText(), l10n::tr("type_message"));
}

// Renders the composer in both brightnesses for a look (saved under /tmp) and checks the
// focused border takes the accent.
TEST_F(ComposerTest, RendersInTheThemeDarkAndLight) {
    // Kept because the palette is shared by the whole process; it is set again in the last lines
    // of the test.
    const ThemePalette previous = AppColors::palette();
    input->setCanPickFile(true);
    input->setCanCreatePoll(true);
    input->setReply(ComposerReply{QStringLiteral("m-1"), QStringLiteral("Ada Lovelace"),
                                  QStringLiteral("Shall we meet at the engine room at noon?")});
    // 5 characters 770 times give 3850, enough to wrap the text over many lines.
    field()->setText(QStringLiteral("word ").repeated(770));
    // Dark comes first and light last, so the light theme is still in force for the narrow picture
    // after the loop.
    for (const bool light : {false, true}) {
        const ThemePalette palette = paletteFor(AppThemeType::blue, light);
        AppColors::setPalette(palette);
        applyAppTheme(buildAppTheme(palette));
        field()->setFocus();
        clock.advance(250);
        QCoreApplication::processEvents(); // lays out what changed
        // The height is taken after the events have run, because the hint depends on the laid out
        // text and the open bars.
        input->resize(900, input->sizeHint().height());
        QImage image(input->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, and those the composer leaves unpainted would show
        // them.
        image.fill(AppColors::background());
        input->render(&image);
        image.save(QStringLiteral("/tmp/composer_%1.png").arg(light ? QStringLiteral("light") : QStringLiteral("dark")));

        // Samples the top border halfway along the box. The hue is compared with a tolerance of 12
        // degrees, as blending at the edge can shift it a little.
        const QColor border = image.pixelColor(input->width() / 2, 8);
        const QColor accent = AppColors::primary();
        EXPECT_LT(std::abs(border.hue() - accent.hue()), 12) << (light ? "light" : "dark");
        // A point just inside the left edge and near the bottom, where the box shows its own fill
        // and no text.
        const QColor fill = image.pixelColor(11, input->height() - 30);
        EXPECT_EQ(fill.rgb(), AppColors::inputFill().rgb()) << "no default grey inside the box";
    }

    // Narrow and right to left: the actions fold behind the chevron at the start side.
    input->setReply(std::nullopt);
    input->setEditing(true);
    input->setLayoutDirection(Qt::RightToLeft);
    field()->setText(QString());
    window->resize(560, 400);
    input->setGeometry(0, 200, 560, 120);
    // A fresh focus-in at the new width is what folds the actions.
    field()->clearFocus();
    field()->setFocus();
    clock.advance(250);
    QCoreApplication::processEvents();
    input->resize(560, input->sizeHint().height());
    QImage narrow(input->size(), QImage::Format_ARGB32);
    narrow.fill(AppColors::background());
    input->render(&narrow);
    narrow.save(QStringLiteral("/tmp/composer_narrow_rtl_light.png"));
    const QWidget* chevron = part<QWidget>("composer_show_actions");
    // Both positions are mapped to the composer, because the two widgets have different parents.
    // From right to left the start side is the right one, hence the larger x.
    EXPECT_GT(chevron->mapTo(input, QPoint()).x(), field()->mapTo(input, QPoint()).x()) << "mirrored";

    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

// Arabic is set in the fallback font, whose lines are taller than Inter's, and the plain-text
// layout does not mirror the alignment by itself: the field must follow the typed text.
TEST_F(ComposerTest, TypedTextSitsOnItsOwnSideAndIsShownWhole) {
    struct Case {
        const char* name;
        QString text;
        bool rightToLeft;
    };
    // The order counts, since one field is reused: "latin after arabic" checks that the side
    // switches back. In the mixed cases the first word decides, so "سلام hello" starts at the
    // right and "hello سلام" at the left.
    const Case cases[] = {
        {"arabic", QString::fromUtf8("مرحبا بالعالم، كيف حالك اليوم؟"), true},
        {"latin after arabic", QStringLiteral("Hello there"), false},
        {"arabic word first", QString::fromUtf8("سلام hello"), true},
        {"latin word first", QString::fromUtf8("hello سلام"), false},
    };
    for (const Case& c : cases) {
        field()->setText(c.text);
        QCoreApplication::processEvents();
        const QTextLine line = field()->document()->begin().layout()->lineAt(0);
        EXPECT_GE(field()->viewport()->height(), line.height()) << c.name << ": the line is cut";
        EXPECT_FALSE(field()->verticalScrollBar()->isVisible()) << c.name << ": one line needs no scroll bar";
        // A cursor made from the document stands at position 0, so its rectangle shows at which
        // side the text begins.
        const QRect lineStart = field()->cursorRect(QTextCursor(field()->document()));
        const bool startsRight = lineStart.x() > field()->viewport()->width() / 2;
        EXPECT_EQ(startsRight, c.rightToLeft) << c.name << ": caret at the start is at " << lineStart.x();
    }
    field()->setText(QStringLiteral("one line"));
    QCoreApplication::processEvents();
    // The height with Latin text alone is the reference. Arabic text then comes and goes, and the
    // field must return to exactly this height.
    const int latinHeight = field()->height();
    field()->setText(QString::fromUtf8("سطر"));
    QCoreApplication::processEvents();
    field()->setText(QStringLiteral("one line"));
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->height(), latinHeight) << "the field shrinks back once the Arabic is gone";
}

} // namespace
