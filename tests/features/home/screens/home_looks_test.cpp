/*
 * Checks how the home window looks by examining what its widgets paint. Some helpers work on
 * pixels of a grabbed image, others on the list of texts and pictures that a widget draws, and
 * `boxOf` turns the message list's hit testing into the areas those are looked up in. The window
 * tests check flags, parent and position of menus and dialogs, closing one before opening the
 * next. The voice test needs a fixture with a voice room and so has a class of its own.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/actions/message_action_bar.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/home/widgets/account_corner.h"
#include "features/home/widgets/dialogs/server_add_menu.h"
#include "features/home/widgets/dialogs/server_menu_dialog.h"
#include "features/home/widgets/rail/rail_button.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/settings/screens/settings_screen.h"
#include "features/voice/services/voice_session.h"
#include "shared/widgets/confirm_dialog.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"
#include "tests/support/painted_text.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::paintedContent;
using belmiq::testing::PaintedContent;
using belmiq::testing::waitUntil;

namespace {

// A heart followed by the variation selector that asks for its emoji form, so the string is two
// UTF-16 units long.
const QString kHeart = QStringLiteral("\u2764\uFE0F");

class HomeLooksTest : public belmiq::testing::SignedInHomeTest {
protected:
    void TearDown() override {
        // Put back here and not at the end of a test, so it also happens when an `ASSERT` ends the
        // test early.
        l10n::setCurrentLanguage(QStringLiteral("en"));
        SignedInHomeTest::TearDown();
    }

    // The box the list's renderer reports `target` in, on the message's row.
    static QRect boxOf(MessageListView& list, const QString& messageId, RowHit::Target target) {
        // Uniting a null rectangle with another gives the other, so the first hit starts the box.
        // With no hit it stays empty, which callers use as "not there yet".
        QRect box;
        const std::optional<QRect> content = list.contentRect(messageId);
        if (!content)
            return box;
        for (const ChatListRow& row : list.rows()) {
            if (row.key != messageId)
                continue;
            // Every line is probed but only every second column, so the height is exact while a
            // side edge may be one pixel short.
            for (int y = content->top(); y <= content->bottom(); ++y)
                for (int x = content->left(); x <= content->right(); x += 2)
                    if (const auto hit = list.renderer().hitTest(row, *content, QPoint(x, y));
                        hit && hit->target == target)
                        box |= QRect(x, y, 1, 1);
        }
        return box;
    }
    // Whether what is painted inside `box` draws `text` as text, and how many pictures it draws.
    static bool drawsAsText(const PaintedContent& painted, const QRect& box, const QString& text) {
        // Only the first UTF-16 unit of `text` is looked for, so a heart drawn without its
        // variation selector is still found. `text` must not be empty.
        for (const auto& item : painted.texts)
            if (box.contains(item.origin.toPoint()) && item.text.contains(text.front()))
                return true;
        return false;
    }
    static int picturesWithin(const PaintedContent& painted, const QRect& box) {
        int count = 0;
        // A picture belongs to the box that holds its centre, so one that merely overlaps an edge
        // is not counted.
        for (const auto& image : painted.images)
            if (box.contains(image.box.center().toPoint()))
                ++count;
        return count;
    }
    SettingsScreen* openSettings() {
        auto* gear = gate->findChild<AccountCorner*>()->findChild<QToolButton*>("account_settings_button");
        if (!gear)
            return nullptr;
        QTest::mouseClick(gear, Qt::LeftButton);
        return shownWindow<SettingsScreen>();
    }
    // A dialog of the home screen is part of its window: no title bar of the window manager's,
    // transient for the window and centred on it.
    void expectOnTheWindow(QWidget* dialog, const char* what) {
        ASSERT_TRUE(dialog) << what;
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint) << what;
        EXPECT_EQ(dialog->windowType(), Qt::Dialog) << what;
        // A widget has a native window handle only once it has been given a window, so this is
        // checked before the parent is read from it.
        ASSERT_TRUE(dialog->windowHandle()) << what;
        EXPECT_EQ(dialog->windowHandle()->transientParent(), gate->windowHandle()) << what;
        // Sizes that differ by an odd number cannot be centred exactly in whole pixels. The limit
        // allows one pixel each way: an offset of (1, 1) adds up to 2 and passes, (2, 1) does not.
        const QPoint offset = dialog->frameGeometry().center() - gate->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2)
            << what << ": off centre by " << offset.x() << "," << offset.y();
    }
    // How many pixels of `widget` as painted now are close to `colour`.
    static int pixelsNear(QWidget& widget, const QColor& colour) {
        const QImage image = widget.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The differences of the three channels are added up: 10, 20 and 29 make 59 and
                // count as near, while 60 does not. This takes in slightly blended shades of the
                // colour as well as the exact one.
                if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                        std::abs(pixel.blue() - colour.blue()) <
                    60)
                    ++count;
            }
        return count;
    }
};

// The ink of what `widget` paints: the box of its pixels that differ from its top-left corner's.
QRect inkOf(QWidget& widget) {
    // Works only for a widget whose top-left pixel is plain background. If nothing differs from
    // that pixel, the result is an empty rectangle.
    const QImage image = widget.grab().toImage();
    const QRgb ground = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

class HomeVoiceLooksTest : public belmiq::testing::SignedInVoiceHomeTest {};

} // namespace

TEST_F(HomeVoiceLooksTest, TheServerOfTheVoiceRoomCarriesTheOwnVoiceMark) {
    ASSERT_TRUE(showHome());
    auto* column = gate->findChild<ChannelListView*>();
    // The room's row has to be laid out before its centre can be clicked.
    ASSERT_TRUE(waitUntil([&] { return !column->rows().rowRect("v9").isEmpty(); }));
    // The rail may build its tiles again: each look asks for the one shown now.
    const auto ownVoice = [this] {
        const ServerTile* tile = gate->findChild<ServerRail*>()->tile("s1");
        // A missing tile reads the same as a tile without a mark, so a wait for the mark simply
        // goes on while the rail has no tile for the server.
        return tile ? tile->state().ownVoice : std::nullopt;
    };
    EXPECT_FALSE(ownVoice()) << "not in voice yet";

    ChannelRowsView& rows = column->rows();
    // A scroll area takes its mouse events on the viewport, so the click goes there and not to the
    // view itself.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect("v9").center());
    VoiceSession& voice = VoiceSession::instance();
    ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, 10000));
    // Listening only: no microphone joins here, and the mark follows the session's microphone
    // once the session settles on it.
    const auto expected = [&] {
        return voice.micEnabled() ? OwnVoiceBadge::speaking : OwnVoiceBadge::micOff;
    };
    // Both sides are read again on each turn, so the microphone may still change while waiting. An
    // absent mark equals neither state.
    EXPECT_TRUE(waitUntil([&] { return ownVoice() == expected(); }))
        << "the tile of the server the user is in voice on shows the own voice state";

    awaitLeft();
    EXPECT_TRUE(waitUntil([&] { return !ownVoice(); })) << "left: the mark goes";
}

TEST_F(HomeLooksTest, TheColumnsMenuButtonsAreVerticalDots) {
    ASSERT_NE(showHome(), nullptr);
    auto* menu = gate->findChild<QWidget*>("server_options");
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    const QRect ink = inkOf(*menu);
    ASSERT_FALSE(ink.isEmpty());
    // Ink 4 pixels wide must be more than 8 high; three dots side by side are wider than high and
    // fail.
    EXPECT_GT(ink.height(), 2 * ink.width()) << "three dots one above the other";
}

TEST_F(HomeLooksTest, EmojiOutsideAMessageBodyAreDrawnAsTheBodyDrawsThem) {
    const QString quoted = seedMessage("c1", kHeart + QStringLiteral(" thanks"));
    const QString reply = seedMessage("c1", "agreed", {{"reply_to_id", quoted}});
    coreServer().community().reactions.toggleReaction(reply, kHeart, QStringLiteral("u-ada"));
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    MessageListView& list = chat->list();
    // The quote and the chip can be measured only when the row has its reaction, so the boxes are
    // taken after this.
    ASSERT_TRUE(waitUntil([&] { return !boxOf(list, reply, RowHit::Target::reaction).isEmpty(); }));

    // The body draws an emoji as a picture of the colour font; the quote and the chip draw the
    // same picture rather than the text font's outline of the heart.
    const QRect body = *list.contentRect(quoted);
    const QRect quote = boxOf(list, reply, RowHit::Target::replyQuote);
    const QRect chip = boxOf(list, reply, RowHit::Target::reaction);
    ASSERT_FALSE(quote.isEmpty());
    PaintedContent painted;
    // The first paint may ask for the pictures; they are drawn within a few frames.
    waitUntil([&] {
        painted = paintedContent(list, false);
        return picturesWithin(painted, quote) > 0 && picturesWithin(painted, chip) > 0;
    });
    // Makes sure that the body really draws a picture; without it there would be nothing for the
    // quote and the chip to match.
    EXPECT_GT(picturesWithin(painted, body), 0) << "the body's own heart";
    for (const auto& [box, where] :
         {std::pair{quote, "the reply quote"}, std::pair{chip, "the reaction chip"}}) {
        EXPECT_EQ(picturesWithin(painted, box), 1) << where;
        // One picture is not enough: the heart must not be drawn as a character in the same place
        // as well.
        EXPECT_FALSE(drawsAsText(painted, box, kHeart)) << where;
    }

    // Replying to the message shows its text above the composer the same way.
    const QRect row = *list.contentRect(quoted);
    // Two moves, a few pixels apart, so that the second is a real change of position inside the
    // row and brings up the action bar.
    QTest::mouseMove(&list, row.center() + QPoint(3, 0));
    QTest::mouseMove(&list, row.center());
    MessageActionBar* bar = chat->messageActions()->actionBar();
    // The bar must belong to the quoted message, or the click below would reply to another one.
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->messageId() == quoted; }));
    QTest::mouseClick(bar->button(MessageAction::reply), Qt::LeftButton);
    auto* replying = chat->findChild<QWidget*>("composer_reply_bar");
    ASSERT_TRUE(waitUntil([&] { return replying->isVisible(); }));
    // Gives the picture time to arrive; the exact number is checked on a fresh painting
    // afterwards.
    waitUntil([&] { return !paintedContent(*replying).images.isEmpty(); });
    const PaintedContent barPainted = paintedContent(*replying);
    EXPECT_EQ(barPainted.images.size(), 1);
    EXPECT_FALSE(drawsAsText(barPainted, replying->rect(), kHeart));
}

TEST_F(HomeLooksTest, ARightToLeftReplyQuoteStandsItsAuthorOverTheTextAtTheRight) {
    // Set before the window is built, so the list is laid out from right to left from the start.
    l10n::setCurrentLanguage(QStringLiteral("ar"));
    const QString quoted = seedMessage("c1", "the original words of the message");
    const QString reply = seedMessage("c1", "agreed", {{"reply_to_id", quoted}});
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    MessageListView& list = chat->list();
    ASSERT_EQ(list.layoutDirection(), Qt::RightToLeft);
    QRect quote;
    ASSERT_TRUE(
        waitUntil([&] { return !(quote = boxOf(list, reply, RowHit::Target::replyQuote)).isEmpty(); }));

    QList<belmiq::testing::PaintedText> author;
    QList<belmiq::testing::PaintedText> text;
    // Sorts what is painted inside the quote: a piece that occurs in the quoted message, such as
    // "original words", is text, and anything else is taken for the author's line.
    for (const auto& item : paintedContent(list, false).texts)
        if (quote.contains(item.origin.toPoint()))
            (QStringLiteral("the original words of the message").contains(item.text.trimmed()) ? text
                                                                                               : author)
                .append(item);
    ASSERT_FALSE(author.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    for (const auto& name : author)
        for (const auto& words : text) {
            // Vertical positions grow downwards, so the smaller one is higher up.
            EXPECT_LT(name.origin.y(), words.origin.y()) << "the author's line is over the text";
            // Compares right edges, origin plus width: a text at 100 that is 80 wide and a name at
            // 130 that is 50 wide both end at 180. Two pixels of difference are allowed.
            EXPECT_NEAR(words.origin.x() + words.width, name.origin.x() + name.width, 2)
                << "right to left both stand at the right, where the quote starts";
        }
}

TEST_F(HomeLooksTest, TheMenusAndSmallDialogsOfTheHomeScreenStandOnItsWindow) {
    ASSERT_NE(showHome(), nullptr);
    auto& rail = *gate->findChild<ServerRail*>();

    QTest::mouseClick(rail.addServerButton(), Qt::LeftButton);
    ServerAddMenu* add = shownWindow<ServerAddMenu>();
    expectOnTheWindow(add, "the add-server menu");
    // Closed before the next step, so that the following menu opens over a free window.
    add->reject();

    ServerTile* tile = nullptr;
    // The assignment inside the condition keeps the tile that ended the wait, so the clicks go to
    // the one found last.
    ASSERT_TRUE(waitUntil([&] { return (tile = rail.tile("s1")) != nullptr; }));
    // Aims at the centre of the drawn tile, which need not be the centre of the widget.
    QTest::mousePress(tile, Qt::RightButton, {}, tile->tileRect().center().toPoint());
    QTest::mouseRelease(tile, Qt::RightButton, {}, tile->tileRect().center().toPoint());
    ServerMenuDialog* menu = shownWindow<ServerMenuDialog>();
    expectOnTheWindow(menu, "the server menu");
    auto* leave = menu->findChild<QAbstractButton*>("server_menu_leave");
    ASSERT_TRUE(leave);
    QTest::mouseClick(leave, Qt::LeftButton);
    ConfirmDialog* confirm = shownWindow<ConfirmDialog>();
    expectOnTheWindow(confirm, "the leave question");
    // Declines the question, so the user stays a member of the server.
    confirm->reject();
}

TEST_F(HomeLooksTest, TheLogOutQuestionDrawsOnlyItsLogOutInRed) {
    ASSERT_NE(showHome(), nullptr);
    SettingsScreen* settings = openSettings();
    ASSERT_TRUE(settings);
    QAbstractButton* logOut = nullptr;
    // The button is looked up again on each turn, because the settings may not have built or shown
    // it yet.
    ASSERT_TRUE(waitUntil([&] {
        logOut = settings->findChild<QAbstractButton*>("account_footer_log_out");
        return logOut && logOut->isVisible();
    }));
    QTest::mouseClick(logOut, Qt::LeftButton);
    ConfirmDialog* ask = shownWindow<ConfirmDialog>("log_out_dialog");
    ASSERT_TRUE(ask);
    auto* cancel = ask->findChild<QPushButton*>("log_out_cancel");
    auto* confirm = ask->findChild<QPushButton*>("log_out_confirm");
    ASSERT_TRUE(cancel && confirm);
    // At least one pixel near the danger colour shows that the comparison can find it, which gives
    // the zero expected of the cancel button its meaning.
    EXPECT_GT(pixelsNear(*confirm, AppColors::danger()), 0);
    EXPECT_EQ(pixelsNear(*cancel, AppColors::danger()), 0) << "declining is not the dangerous choice";
    ask->reject();
    settings->close();
}

TEST_F(HomeLooksTest, TheAccountsEditButtonIsAnIconNotATextGlyph) {
    ASSERT_NE(showHome(), nullptr);
    SettingsScreen* settings = openSettings();
    ASSERT_TRUE(settings);
    QToolButton* edit = nullptr;
    // The button may appear some time after the settings window does, so the lookup itself is
    // repeated until it finds one.
    ASSERT_TRUE(
        waitUntil([&] { return (edit = settings->findChild<QToolButton*>("change_username_button")); }));
    EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
    EXPECT_FALSE(edit->icon().isNull());
    // With no text on the button, the accessible name is what tells a screen reader what it does.
    EXPECT_EQ(edit->accessibleName(), l10n::tr("change_username"));
    settings->close();
}
