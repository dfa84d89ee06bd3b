/*
 * Types, clicks and pastes into a real composer and checks what appears over or under it: the
 * suggestion lists, the formatting strip, the dice roll, the paste handlers and the emoji panel.
 * Input goes through the field as key events in most tests, and the results are read back from the
 * field's text, from the overlays found by object name, and from what the handlers recorded.
 * Animations move when a test advances the fixture's manual clock, so a check right after a key
 * sees the state before the animation has run. The last test writes pictures for a person to look
 * at and is skipped unless a folder is given.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/text/dice_roller.h"
#include "features/chat/widgets/composer/composer_emoji_panel.h"
#include "features/chat/widgets/composer/composer_roll_band.h"
#include "features/chat/widgets/composer/composer_suggestion_list.h"
#include "features/chat/widgets/composer/emoji_suggestion_overlay.h"
#include "features/chat/widgets/composer/gif_picker_dialog.h"
#include "features/chat/widgets/composer/slash_command_overlay.h"
#include "features/chat/widgets/composer/style_help_dialog.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "tests/features/chat/widgets/composer/composer_fixture.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLineEdit>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace belmiq;

using belmiq::testing::ComposerTest;

namespace {

class ComposerOverlaysTest : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        // All three names start with "Al", so "@al" gives a list with several rows. Its first row
        // is Albert, not the first name given here, and "@ali" narrows the list to Alice.
        input->setMentionSuggestions({{"Alice", false}, {"Albert", false}, {"Alpha", true}});
    }
    // Searches the whole window, not the composer, and gives the first match or null. With two
    // composers in one window it would find the first one's list.
    ComposerSuggestionList* list(const char* name) const {
        return window->findChild<ComposerSuggestionList*>(QString::fromLatin1(name));
    }
    QWidget* formatStrip() const { return window->findChild<QWidget*>(QStringLiteral("format_hint_strip")); }
    // Reads the rows the list holds, whether it is visible or not. The cast is unchecked and the
    // pointer is used at once, so the list must exist by then. When a bot command offers choices,
    // these names are the choices.
    QStringList slashNames() const {
        QStringList names;
        for (const SlashCommand& command :
             static_cast<SlashCommandOverlay*>(list("slash_command_overlay"))->commands())
            names << command.name;
        return names;
    }
};

// Every list over the composer takes the same keys: Up and Down move (wrapping), Tab and
// Enter pick, Escape closes without writing.
struct OverlayKeyCase {
    const char* overlay;
    const char* typed;
    Qt::Key key;
    const char* text; // after the key
    bool open;
    // Compared just for cases that stay open, so the 0 in the closing cases is not checked. -1
    // spares a case from knowing how many commands, names or emojis match.
    int selected; // -1: the last row
};

class ComposerOverlayKeys : public ComposerOverlaysTest,
                            public ::testing::WithParamInterface<OverlayKeyCase> {};

TEST_P(ComposerOverlayKeys, TheListTakesTheKey) {
    const OverlayKeyCase& c = GetParam();
    QTest::keyClicks(field(), QString::fromUtf8(c.typed));
    ComposerSuggestionList* shown = list(c.overlay);
    // An assertion that ends the test, since the pointer is used on the next line.
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    // One list at a time: the other two must be hidden, or may not exist at all, which the null
    // check allows.
    for (const char* other : {"slash_command_overlay", "mention_overlay", "emoji_suggestion_overlay"}) {
        if (QWidget* widget = window->findChild<QWidget*>(QString::fromLatin1(other));
            widget && widget != shown) {
            EXPECT_FALSE(widget->isVisible()) << other;
        }
    }
    // Read before the key, because a pick or Escape closes the list and may change its rows.
    const int rows = shown->rowCount();
    QTest::keyClick(field(), c.key);
    // For Tab and Return this also shows that the key was used up by the list: no tab, line break
    // or send follows the picked text.
    EXPECT_EQ(field()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(shown->isVisible(), c.open);
    if (c.open) {
        EXPECT_EQ(shown->selectedIndex(), c.selected < 0 ? rows - 1 : c.selected);
    }
    EXPECT_TRUE(field()->hasFocus()) << "the list never takes the focus";
}

// Each list opens with row 0 selected, so Down gives 1 and Up wraps to the last row. With the
// single row of "/ro", Down wraps from 0 back to 0. Picked commands and names end in a space,
// while a picked emoji replaces ":smil" with nothing after it. Escape leaves the typed text as it
// was.
INSTANTIATE_TEST_SUITE_P(
    EachList, ComposerOverlayKeys,
    ::testing::Values(
        OverlayKeyCase{"slash_command_overlay", "/ro", Qt::Key_Down, "/ro", true, 0}, // one row: stays
        OverlayKeyCase{"slash_command_overlay", "/s", Qt::Key_Down, "/s", true, 1},
        OverlayKeyCase{"slash_command_overlay", "/s", Qt::Key_Up, "/s", true, -1},
        OverlayKeyCase{"slash_command_overlay", "/ro", Qt::Key_Tab, "/roll ", false, 0},
        OverlayKeyCase{"slash_command_overlay", "/sp", Qt::Key_Return, "/spoiler ", false, 0},
        OverlayKeyCase{"slash_command_overlay", "/ro", Qt::Key_Escape, "/ro", false, 0},
        OverlayKeyCase{"mention_overlay", "hi @al", Qt::Key_Down, "hi @al", true, 1},
        OverlayKeyCase{"mention_overlay", "hi @al", Qt::Key_Up, "hi @al", true, -1},
        OverlayKeyCase{"mention_overlay", "hi @al", Qt::Key_Tab, "hi @Albert ", false, 0},
        OverlayKeyCase{"mention_overlay", "hi @ali", Qt::Key_Return, "hi @Alice ", false, 0},
        OverlayKeyCase{"mention_overlay", "hi @al", Qt::Key_Escape, "hi @al", false, 0},
        OverlayKeyCase{"emoji_suggestion_overlay", "ok :smil", Qt::Key_Down, "ok :smil", true, 1},
        OverlayKeyCase{"emoji_suggestion_overlay", "ok :smil", Qt::Key_Up, "ok :smil", true, -1},
        OverlayKeyCase{"emoji_suggestion_overlay", "ok :smil", Qt::Key_Tab, "ok \U0001F603", false, 0},
        OverlayKeyCase{"emoji_suggestion_overlay", "ok :joy", Qt::Key_Return, "ok \U0001F602", false, 0},
        OverlayKeyCase{"emoji_suggestion_overlay", "ok :smil", Qt::Key_Escape, "ok :smil", false, 0}));

TEST_F(ComposerOverlaysTest, ASpaceAfterTheCommandShowsItsUsageAndTakingItBackReopensTheList) {
    QTest::keyClicks(field(), "/roll");
    EXPECT_EQ(slashNames(), QStringList{"/roll"});
    EXPECT_TRUE(input->usageHint().isEmpty());
    QTest::keyClick(field(), Qt::Key_Space);
    EXPECT_FALSE(list("slash_command_overlay")->isVisible());
    EXPECT_EQ(input->usageHint(), l10n::tr(QStringLiteral("cmd_roll_usage")));
    QTest::keyClick(field(), Qt::Key_Backspace);
    // The first Backspace takes away the space, the second leaves "/rol", which still matches
    // /roll alone.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(slashNames(), (QStringList{"/roll"}));
    EXPECT_TRUE(input->usageHint().isEmpty());
}

// Seven rows make a list of six rows' height that scrolls to keep the selection in view.
TEST_F(ComposerOverlaysTest, ALongCommandListScrollsWithTheSelection) {
    QList<Json> bots;
    for (int i = 0; i < 7; ++i)
        bots.append(Json{{"name", QStringLiteral("zz%1").arg(i).toStdString()}});
    // The names zz0 to zz6 share a prefix with no built-in command, so "/zz" lists these seven
    // rows and nothing else.
    input->setBotCommands(bots);
    QTest::keyClicks(field(), "/zz");
    ComposerSuggestionList* slash = list("slash_command_overlay");
    ASSERT_EQ(slash->rowCount(), 7);
    EXPECT_EQ(slash->height(), 6 * SlashCommandOverlay::kRowHeight);
    // Five steps from row 0 reach row 5, the sixth and last row that fits without scrolling.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field(), Qt::Key_Down);
    clock.advance(200);
    EXPECT_EQ(slash->scrollOffset(), 0) << "the sixth row is in view";
    // Row 6 is the seventh, one more than fits, so the list must move by exactly 7 - 6 = 1 row
    // height.
    QTest::keyClick(field(), Qt::Key_Down);
    // Half way through the 120 ms, so the offset lies strictly between 0 and one row. The next 100
    // ms bring the total to 160 ms, past the end.
    clock.advance(60);
    EXPECT_GT(slash->scrollOffset(), 0) << "it moves over 120 ms";
    EXPECT_LT(slash->scrollOffset(), SlashCommandOverlay::kRowHeight);
    clock.advance(100);
    EXPECT_EQ(slash->scrollOffset(), SlashCommandOverlay::kRowHeight);
    QTest::keyClick(field(), Qt::Key_Down); // wraps to the first
    clock.advance(200);
    EXPECT_EQ(slash->selectedIndex(), 0);
    EXPECT_EQ(slash->scrollOffset(), 0);
    QTest::keyClick(field(), Qt::Key_Up); // and back to the seventh
    clock.advance(200);
    EXPECT_EQ(slash->scrollOffset(), SlashCommandOverlay::kRowHeight);
}

TEST_F(ComposerOverlaysTest, TheCommandListFollowsPermissionsBotsAndTheKindOfConversation) {
    // With this value /kick is offered, and with 0 below it is gone. The bot's command shows in
    // both cases, after the built-in one.
    input->setPermissions(0x20);
    input->setBotCommands({Json{{"name", "kickstart"}, {"bot_name", "Ops"}, {"bot_id", "b7"}}});
    QTest::keyClicks(field(), "/k");
    EXPECT_EQ(slashNames(), (QStringList{"/kick", "/kickstart"}));
    // Picking a bot's row tells the host which bot offered it.
    QSignalSpy picked(input, &MessageInput::slashCommandPicked);
    // Row 0 is /kick, so one Down selects the bot's row.
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Tab);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), QStringLiteral("/kickstart"));
    EXPECT_EQ(picked[0][1].toString(), QStringLiteral("b7"));
    EXPECT_EQ(field()->text(), QStringLiteral("/kickstart "));
    // The text is cleared before the permissions change, so the list checked next is built by
    // fresh typing under the new value.
    field()->clear();
    input->setPermissions(0);
    QTest::keyClicks(field(), "/k");
    EXPECT_EQ(slashNames(), (QStringList{"/kickstart"})) << "a command the user may not run is not offered";

    // A direct message offers neither moderation, the tip nor bots, and lists no mentions.
    MessageInput dm(MessageInput::Host::directMessage, window.get());
    // This composer lives on the stack, so it is destroyed at the end of the test, before TearDown
    // deletes the window that is its parent.
    dm.setGeometry(0, 0, 900, 120);
    dm.setPermissions(0x40);
    dm.setBotCommands({Json{{"name", "kickstart"}}});
    dm.setMentionSuggestions({{"Alice", false}});
    dm.show();
    dm.field()->setFocus();
    QTest::keyClicks(dm.field(), "/");
    // Both composers' lists hang in the same window under the same name. The later composer's
    // comes last, so the helper that returns the first match would read the wrong one.
    const auto* slash = static_cast<SlashCommandOverlay*>(
        window->findChildren<ComposerSuggestionList*>(QStringLiteral("slash_command_overlay")).constLast());
    ASSERT_TRUE(slash->isVisible());
    QStringList names;
    for (const SlashCommand& command : slash->commands())
        names << command.name;
    EXPECT_EQ(names.mid(0, 3), (QStringList{"/roll", "/spoiler", "/style"}));
    // The total also proves what is absent: a moderation command or the bot's kickstart would push
    // it past 15.
    EXPECT_EQ(names.size(), 3 + 12);
    // "@Al" would match Alice, who was given to this composer too, so a hidden list is due to the
    // kind of conversation and not to a lack of names.
    dm.field()->setText(QStringLiteral("@Al"));
    EXPECT_FALSE(window->findChildren<QWidget*>(QStringLiteral("mention_overlay")).constLast()->isVisible());
}

TEST_F(ComposerOverlaysTest, ABotCommandOffersItsChoicesAndAPickWritesTheLabel) {
    input->setBotCommands(
        {Json{{"name", "mode"},
              {"options",
               Json::array({Json{{"name", "level"},
                                 {"choices", Json::array({Json{{"name", "Easy"}, {"value", "e"}},
                                                          Json{{"name", "Hard"}, {"value", "h"}}})}}})}}});
    // The space ends the command name, and the same list now shows the choices of its option in
    // place of commands.
    QTest::keyClicks(field(), "/mode ");
    EXPECT_EQ(slashNames(), (QStringList{"Easy", "Hard"}));
    // The filter ignores case: "h" finds "Hard". The pick then writes the label "Hard", not the
    // value "h", and a space after it, which closes the list.
    QTest::keyClicks(field(), "h");
    EXPECT_EQ(slashNames(), (QStringList{"Hard"}));
    QTest::keyClick(field(), Qt::Key_Tab);
    EXPECT_EQ(field()->text(), QStringLiteral("/mode Hard "));
    EXPECT_FALSE(list("slash_command_overlay")->isVisible());
}

TEST_F(ComposerOverlaysTest, TheFormattingStripShowsAsASpanClosesAndGoesWithTheNextKey) {
    // One closing star is not enough for a bold span. The second one completes "**bold**" and
    // brings the strip up.
    QTest::keyClicks(field(), "**bold*");
    EXPECT_FALSE(formatStrip()->isVisible());
    QTest::keyClicks(field(), "*");
    EXPECT_TRUE(formatStrip()->isVisible());
    // The strip must let clicks through to what lies under it.
    EXPECT_TRUE(formatStrip()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::keyClicks(field(), " x");
    EXPECT_FALSE(formatStrip()->isVisible());
    field()->clear();
    // Three backticks show the strip by themselves, without a closing fence.
    QTest::keyClicks(field(), "```");
    EXPECT_TRUE(formatStrip()->isVisible());
    field()->clearFocus();
    EXPECT_FALSE(formatStrip()->isVisible()) << "leaving the field hides it";
}

TEST_F(ComposerOverlaysTest, AColonAndOneLetterShowsNoEmojiAndAPickAddsNoSpace) {
    // One letter after the colon is too few; "oy" completes ":joy" and opens the list.
    QTest::keyClicks(field(), "hey :j");
    EXPECT_FALSE(list("emoji_suggestion_overlay")->isVisible());
    QTest::keyClicks(field(), "oy");
    auto* emoji = static_cast<EmojiSuggestionOverlay*>(list("emoji_suggestion_overlay"));
    ASSERT_TRUE(emoji->isVisible());
    // The list is as tall as its header plus its rows, with no spare space, so the click below can
    // be worked out from the same constants.
    EXPECT_EQ(emoji->height(), EmojiSuggestionOverlay::kHeaderHeight +
                                   int(emoji->matches().size()) * EmojiSuggestionOverlay::kRowHeight);
    // Half a row below the header is the middle of the first row.
    QTest::mouseClick(
        emoji, Qt::LeftButton, {},
        QPoint(20, EmojiSuggestionOverlay::kHeaderHeight + EmojiSuggestionOverlay::kRowHeight / 2));
    EXPECT_EQ(field()->text(), QStringLiteral("hey \U0001F602"));
    // The emoji takes two UTF-16 units, so the text is 4 + 2 = 6 long and the caret must stand
    // after both halves, not between them.
    EXPECT_EQ(field()->caret(), field()->text().size());
}

// The faces change every 60 ms, settle on the real rolls at 1.3 s and the host's post runs
// 0.2 s later; meanwhile nothing can be sent.
TEST_F(ComposerOverlaysTest, TheRollPlaysOnTheClockAndANewerRollCancelsTheOlder) {
    // A thousand sides make it very unlikely that two ticks show the same eight faces, so nearly
    // every tick counts as a change. With few sides or few dice the check on changes could fail by
    // chance.
    const DiceResult eight = DiceRoller::roll(DiceSpec{8, 1000, 0});
    int posted = 0;
    input->playRollAnimation(eight, [&] { ++posted; });
    ASSERT_TRUE(input->isRolling());
    EXPECT_EQ(input->rollFaces().size(), 8);
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_FALSE(part<QWidget>("composer_send")->isEnabled());
    QWidget* band = part<QWidget>("composer_roll_band");
    ASSERT_TRUE(band && band->isVisible());
    int changes = 0;
    QList<qint64> last = input->rollFaces();
    for (int tick = 0; tick < 10; ++tick) {
        clock.advance(60);
        changes += input->rollFaces() != last;
        last = input->rollFaces();
        // The passing faces must be possible throws too, not just the final ones.
        for (const qint64 face : last)
            ASSERT_TRUE(face >= 1 && face <= 1000);
    }
    // Ten ticks ran; one repeat is allowed, since the faces are random.
    EXPECT_GE(changes, 9);
    // The ten ticks took 600 ms, so this reaches 1300 ms, when the faces must equal the result
    // given at the start.
    clock.advance(1300 - 600);
    EXPECT_EQ(input->rollFaces(), eight.rolls);
    // 1300 + 199 = 1499 ms, one short of the post. The next millisecond runs it, and the field is
    // enabled again.
    clock.advance(199);
    EXPECT_EQ(posted, 0);
    clock.advance(1);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(input->isRolling());
    EXPECT_TRUE(field()->isEnabled());
    EXPECT_FALSE(band->isVisible());

    int first = 0;
    int second = 0;
    input->playRollAnimation(DiceRoller::roll(DiceSpec{2, 6, 0}), [&] { ++first; });
    // The first roll would post at 1500 ms, so at 700 ms it is still running when the second one
    // replaces it.
    clock.advance(700);
    input->playRollAnimation(DiceRoller::roll(DiceSpec{1, 20, 0}), [&] { ++second; });
    // Far past the end of both rolls, so an older post that was still pending would have run by
    // now.
    clock.advance(5000);
    EXPECT_EQ(first, 0) << "the older roll's post never happens";
    EXPECT_EQ(second, 1);
}

// The roll band names the first six faces and how many more there are.
TEST_F(ComposerOverlaysTest, TheRollBandShowsSixFacesAndCountsTheRest) {
    ComposerRollBand band(window.get());
    band.resize(500, 48);
    band.setFaces({1, 2, 3, 4, 5, 6, 7, 8});
    QImage image(band.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    band.render(&image);
    // Just the drawing stops at six faces. The widget keeps all eight, and 8 - 6 gives the "+2".
    EXPECT_EQ(band.faces().size(), 8);
    // The faces stand at the end: the last 40 px hold the "+2" in text colour, not the band.
    bool marked = false;
    // The pixel at (495, 24) lies to the right of the scanned columns and serves as the band's own
    // colour. One pixel that differs from it is enough to show that text was drawn.
    for (int x = 460; x < 490 && !marked; ++x)
        for (int y = 14; y < 34 && !marked; ++y)
            marked = image.pixelColor(x, y).rgb() != image.pixelColor(495, 24).rgb();
    EXPECT_TRUE(marked);
}

TEST_F(ComposerOverlaysTest, PasteHandsOverTextPicturesAndFilesWithinTheLimits) {
    QList<std::pair<QByteArray, QString>> pictures;
    QStringList files;
    input->setPasteImageHandler([&](const QByteArray& bytes, const QString& name) {
        pictures.append({bytes, name});
    });
    input->setPasteFilesHandler([&](const QStringList& paths) { files = paths; });

    QApplication::clipboard()->setText(QStringLiteral("just words"));
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    // Plain text goes into the field and does not reach either handler.
    EXPECT_EQ(field()->text(), QStringLiteral("just words"));

    // A BMP is handed over as PNG.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    auto* bitmap = new QMimeData;
    // The raw bytes are set under their own type, so the composer has to convert the format
    // itself.
    bitmap->setData(QStringLiteral("image/bmp"), bmp);
    // The clipboard takes ownership of the data object, so none of the three is deleted in this
    // test.
    QApplication::clipboard()->setMimeData(bitmap);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    // The picture may arrive after the key event has returned, so the test waits for it.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return pictures.size() == 1; }));
    EXPECT_EQ(pictures[0].second, QStringLiteral("clipboard_image.png"));
    EXPECT_TRUE(pictures[0].first.startsWith("\x89PNG"));
    EXPECT_EQ(field()->text(), QStringLiteral("just words")) << "no text goes in with a picture";

    // Past the limit nothing is decoded or handed over, and the notice says why.
    auto* huge = new QMimeData;
    // The eight bytes of the PNG signature come on top of the full limit, so the data is 8 bytes
    // too large although it starts like a real PNG.
    huge->setData(QStringLiteral("image/png"),
                  QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(MessageInput::kPastedImageLimit, 'x'));
    QApplication::clipboard()->setMimeData(huge);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notices->text(), l10n::trArgs(QStringLiteral("file_too_large"),
                                            {{QStringLiteral("limit"), QStringLiteral("50")}}));
    // Gives a late hand-over the chance to run before the count is checked; without it the check
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(pictures.size(), 1);

    // Copied files come as their paths, not as text.
    QTemporaryDir folder;
    auto* copied = new QMimeData;
    // The two files are never created: what the handler gets is their paths, in the order of the
    // URLs.
    copied->setUrls(
        {QUrl::fromLocalFile(folder.filePath("a.png")), QUrl::fromLocalFile(folder.filePath("b.pdf"))});
    QApplication::clipboard()->setMimeData(copied);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(files, (QStringList{folder.filePath("a.png"), folder.filePath("b.pdf")}));
    EXPECT_EQ(field()->text(), QStringLiteral("just words"));
}

TEST(ComposerEmojiPanelHeights, KeptShownAndDraggedHeightsStayInTheirBounds) {
    // The first height is a fifth of the window's, kept between 120 and 260: 1000 gives 200, 400
    // would give 80 and is raised to 120, 2000 would give 400 and is cut to 260.
    EXPECT_EQ(ComposerEmojiPanel::initialHeight(1000), 200);
    EXPECT_EQ(ComposerEmojiPanel::shownHeight(200, 1000), 220);
    // The offset is negative upwards, so it is subtracted: 200 + 100 = 300.
    EXPECT_EQ(ComposerEmojiPanel::draggedHeight(200, 1000, -100), 300); // dragged up: taller
    EXPECT_EQ(ComposerEmojiPanel::initialHeight(400), 120);
    EXPECT_EQ(ComposerEmojiPanel::initialHeight(2000), 260);
    EXPECT_EQ(ComposerEmojiPanel::shownHeight(std::nullopt, 2000), 280);
    // At a window height of 1000 the panel stops at 740, whether the large height was kept from
    // before or comes from a drag.
    EXPECT_EQ(ComposerEmojiPanel::shownHeight(900, 1000), 740);
    EXPECT_EQ(ComposerEmojiPanel::shownHeight(300, 400), 220); // no room: never below 220
    EXPECT_EQ(ComposerEmojiPanel::draggedHeight(200, 1000, -900), 740);
    EXPECT_EQ(ComposerEmojiPanel::draggedHeight(200, 1000, 500), 220);
    EXPECT_EQ(ComposerEmojiPanel::draggedHeight(std::nullopt, 1000, -50), 250); // from a fifth
}

// On a narrow window the emoji button opens the picker under the field, which gives up its
// focus; a pick goes in at the caret and the panel stays; focusing the field closes it.
TEST_F(ComposerOverlaysTest, ANarrowWindowHasThePickerInAPanelUnderTheField) {
    // The width calls for the panel instead of a separate picker, and the height sets the numbers
    // below: a fifth of 1000 is kept as 200 but shown as 220.
    window->resize(560, 1000);
    input->setGeometry(0, 200, 560, 120);
    field()->setText(QStringLiteral("hi "));
    QCoreApplication::processEvents();
    auto* button = part<QAbstractButton>("composer_emoji");
    ASSERT_NE(button, nullptr);
    field()->clearFocus(); // the actions show while the field has no focus
    button->click();
    ComposerEmojiPanel* panel = input->emojiPanel();
    ASSERT_TRUE(panel->isOpen());
    EXPECT_EQ(panel->keptHeight(), 200);
    // The panel counts as open at once, but its height is checked after the resize has run its
    // full time.
    clock.advance(ComposerEmojiPanel::kResizeMs);
    EXPECT_EQ(panel->height(), 220);
    EXPECT_FALSE(field()->hasFocus());
    ASSERT_NE(panel->picker(), nullptr);
    // The keys go to the picker's own search field. Return picks the match, which lands after "hi
    // " even though the composer's field has no focus.
    QTest::keyClicks(panel->picker()->searchField(), QStringLiteral("grinning face"));
    QTest::keyClick(panel->picker()->searchField(), Qt::Key_Return);
    EXPECT_EQ(field()->text(), QStringLiteral("hi 😀"));
    EXPECT_TRUE(panel->isOpen()) << "a pick stays in the panel";
    field()->setFocus();
    // Closing works the same way: the state changes with the focus, the height reaches 0 after the
    // resize time.
    EXPECT_FALSE(panel->isOpen());
    clock.advance(ComposerEmojiPanel::kResizeMs);
    EXPECT_EQ(panel->height(), 0);
}

// Pictures of each list, the strip, the roll, the GIF picker and the style help in both
// brightnesses, for looking at them: set BELMIQ_SHOTS_DIR.
TEST_F(ComposerOverlaysTest, PicturesOfTheOverlays) {
    // The folder must already exist, since saving a picture does not create it.
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // The palette is shared by the whole process, so the old one is kept and set again after both
    // passes.
    const ThemePalette previous = AppColors::palette();
    input->setPermissions(0x40);
    input->setBotCommands({Json{{"name", "weather"},
                                {"bot_name", "Sky"},
                                {"description", "Forecast"},
                                {"options", Json::array({Json{{"name", "city"}, {"required", true}}})}}});
    window->resize(900, 520);
    input->setGeometry(0, 400, 900, 120);
    for (const bool light : {false, true}) {
        const ThemePalette palette = paletteFor(AppThemeType::blue, light);
        // The palette and the application theme are set together, because widgets may take their
        // colours from either.
        AppColors::setPalette(palette);
        applyAppTheme(buildAppTheme(palette));
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setActiveWindow(window.get());
        // The pass before this one ended with the field's focus cleared, and the strip goes away
        // when the field loses it.
        field()->setFocus();
        const auto save = [&](QWidget* widget, const QString& name) {
            // Lets pending layout and paint events finish before the grab. The files are named
            // after the part and the theme, such as composer_slash_dark.png.
            QCoreApplication::processEvents();
            EXPECT_TRUE(widget->grab().save(folder + u'/' + name + u'_' + theme + QStringLiteral(".png")));
        };
        for (const auto& [typed, name] :
             {std::pair{"/", "slash"}, std::pair{"hi @al", "mention"}, std::pair{"ok :smi", "emoji"},
              std::pair{"so **bold**", "format"}}) {
            // Each sample starts from an empty field; otherwise "hi @al" would be added to the "/"
            // before it.
            field()->clear();
            QTest::keyClicks(field(), QString::fromUtf8(typed));
            save(window.get(), QStringLiteral("composer_") + QString::fromLatin1(name));
        }
        field()->clear();
        // The space after the command closes the name, so the picture shows the usage with the
        // required city.
        QTest::keyClicks(field(), "/weather ");
        save(window.get(), QStringLiteral("composer_usage"));
        input->playRollAnimation(DiceRoller::roll(DiceSpec{8, 20, 0}), [] {});
        save(window.get(), QStringLiteral("composer_roll"));
        // Past the 1500 ms a roll takes, so the field is enabled again before the next pass types
        // into it.
        clock.advance(2000);

        GifSource source;
        // The results come from this coroutine, which captures nothing and so holds no reference
        // that could go stale while it is suspended.
        source.trending = []() -> QCoro::Task<GifResults> {
            co_return GifResults{{Gif{QStringLiteral("https://media.example/a.gif"),
                                      QStringLiteral("https://media.example/a.gif")},
                                  Gif{QStringLiteral("https://media.example/b.gif"),
                                      QStringLiteral("https://media.example/b.gif")},
                                  Gif{QStringLiteral("https://media.example/c.gif"),
                                      QStringLiteral("https://media.example/c.gif")}},
                                 QStringLiteral("giphy")};
        };
        GifPickerDialog gifs(window.get(), source);
        gifs.resize(480, 480);
        gifs.show();
        // Grabbing earlier would show the dialog while it is still loading.
        ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !gifs.isLoading(); }));
        save(&gifs, QStringLiteral("gif_picker"));
        gifs.close();

        StyleHelpDialog* help = StyleHelpDialog::showFor(window.get(), input->botCommands());
        save(help, QStringLiteral("style_help"));
        help->close();

        // The narrow window's panel under the field.
        window->resize(560, 1000);
        input->setGeometry(0, 560, 560, 440);
        field()->clearFocus();
        part<QAbstractButton>("composer_emoji")->click();
        clock.advance(ComposerEmojiPanel::kResizeMs);
        // The open panel makes the composer's preferred height larger, so the widget is sized to
        // it after the animation to get all of the panel into the picture.
        input->resize(560, input->sizeHint().height());
        save(input, QStringLiteral("composer_emoji_panel"));
        // Closed, and the wide layout put back, so the light pass starts from the same state as
        // the dark one.
        input->emojiPanel()->setOpen(false);
        clock.advance(ComposerEmojiPanel::kResizeMs);
        window->resize(900, 520);
        input->setGeometry(0, 400, 900, 120);
    }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
