/*
 * Checks a chat message bubble by laying it out at a set width and asking it what lies under a
 * point, what text a selection copies and which pixels it paints. The fixture installs the
 * palette, the picture store and the emoji service as process-wide instances before a test and
 * takes the last two away after it. Tests describe a message and its context, build the bubble and
 * scan it on a grid, which lays it out first because hits depend on that layout. Parsed bodies sit
 * in a shared cache, so several tests compare parse pointers to see when bubbles share a parse and
 * when they must not.
 */
#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/custom_emoji_service.h"
#include "core/theme/theme_palette.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"
#include "tests/shared/widgets/picture_server.h"
#include "tests/support/case_name.h"
#include "tests/support/painted_text.h"
#include "tests/support/wait.h"

#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::PictureServer;
using belmiq::testing::waitUntil;

namespace {

// A whole number, so the casts to int that size the test images lose nothing.
constexpr double kRowWidth = 720;
// The name and id here match the emoji that SetUp primes. If the two drift apart, the token no
// longer resolves and the emoji cases fail.
const QString kCatToken = QStringLiteral("<:party_cat:0f3c2a1e>");

// The author is always "u1", which the author hit reports as its target. Tests that hold two
// messages with equal content pass a second id, so a shared parse can't come from a shared
// message.
ChatMessage messageWith(const QString& content, const QString& id = QStringLiteral("m1")) {
    return ChatMessage(id, "c1", "u1", content, "2026-12-15T10:00:00Z");
}

// The author line reads "Ada 10:00", nine characters. The selection test counts positions from
// that length, so a new name or time moves its numbers.
BubbleContext headerContext() {
    BubbleContext context;
    context.authorName = QStringLiteral("Ada");
    context.timeLabel = QStringLiteral("10:00");
    return context;
}

// Every place of a laid-out bubble where the hit test finds `kind`, scanned on a small grid.
QList<BubbleHit> hitsOf(MessageBubble& bubble, BubbleHit::Kind kind) {
    // Lays the bubble out at the full row width, replacing any narrower layout the caller made
    // before.
    const double height = bubble.layout(kRowWidth);
    QList<BubbleHit> hits;
    // A target thinner than 3 px in either direction can fall between the grid points and go
    // unseen.
    for (double y = 0; y < height; y += 3) {
        for (double x = 0; x < kRowWidth; x += 3) {
            const BubbleHit hit = bubble.hitTest(QPointF(x, y));
            // Equal hits are kept once, so a target yields one entry however many points fall on
            // it. The sizes of these lists can therefore be read as numbers of targets.
            if (hit.kind == kind && !hits.contains(hit))
                hits.append(hit);
        }
    }
    return hits;
}

// Paints the bubble alone with its top left corner at the image's origin, so pixel positions are
// also bubble positions. The height is rounded up to leave room for a fractional last pixel row.
QImage painted(MessageBubble& bubble, const BubblePaintState& state = {}) {
    const double height = bubble.layout(kRowWidth);
    QImage image(int(kRowWidth), int(std::ceil(height)), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this fill the comparisons between two
    // painted images would mean nothing.
    image.fill(AppColors::background());
    QPainter painter(&image);
    bubble.paint(painter, QRectF(0, 0, kRowWidth, height), state);
    return image;
}

// Common ground for the bubble tests: a local picture server, a picture store and an emoji service
// that knows one custom emoji. The process-wide pointers refer to members of this object, so they
// must be set and cleared within its life.
class BubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        ImageStore::setInstance(&images);
        CustomEmojiService::setInstance(&emojis);
        pictures.pictures["cat"] = PictureServer::png(Qt::yellow, QSize(44, 44));
        emojis.primeCache({CustomEmoji::fromJson(
            {{"id", "0f3c2a1e"}, {"name", "party_cat"}, {"url", pictures.url("cat").toStdString()}})});
        // The cache outlives a test. Clearing it keeps a body parsed earlier, perhaps with other
        // emoji data, from being handed to this test.
        BodyParseCache::instance().clear();
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the global pointers are gone before
        // the objects they point to.
        CustomEmojiService::setInstance(nullptr);
        ImageStore::setInstance(nullptr);
    }

    PictureServer pictures;
    ImageStore images;
    // Must stay above the emoji service, whose initialiser reads it; members are built in the
    // order they are declared.
    ApiConfig config;
    CustomEmojiService emojis{CustomEmojiService::clientsOf(config)};
};

// One piece of content and the hit it must give. The name is a readable phrase, while gtest wants
// plain identifiers, so the suite passes its own naming functor.
struct HitCase {
    const char* name;
    QString content;
    BubbleHit::Kind kind;
    QString target;
    QString tooltip;
    Qt::CursorShape cursor;
};

// Uses WithParamInterface because BubbleTest already derives from Test; TestWithParam would bring
// in a second Test base.
class BubbleHitTest : public BubbleTest, public ::testing::WithParamInterface<HitCase> {};

// Every distinct hit of the wanted kind must carry the same target, tooltip and cursor, so one
// stray answer at the edge of a target fails the case.
TEST_P(BubbleHitTest, FindsWhatIsUnderThePointer) {
    const HitCase& c = GetParam();
    BubbleContext context = headerContext();
    // The known name contains a space. Without it in the list, the parser would have nothing to
    // tell it that "@Grace Hopper" is one mention.
    context.mentionNames = std::make_shared<const MentionNames>(QStringList{"Grace Hopper"}, QHash<QString, QColor>{});
    MessageBubble bubble(messageWith(c.content), context);
    const QList<BubbleHit> hits = hitsOf(bubble, c.kind);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(hits.isEmpty());
    for (const BubbleHit& hit : hits) {
        EXPECT_EQ(hit.target, c.target);
        EXPECT_EQ(hit.tooltip, c.tooltip);
        EXPECT_EQ(hit.cursor, c.cursor);
    }
}

// Target and tooltip differ by kind: a link gives its address for both, a custom emoji its id and
// then its name in colons. The roll "2d6+1" with dice 3 and 4 totals 8, and its tooltip spells out
// the dice and the bonus as "[3, 4] +1". The arrow cursor marks the kinds that are shown but not
// clickable.
INSTANTIATE_TEST_SUITE_P(
    Cases, BubbleHitTest,
    ::testing::Values(
        HitCase{"a bare link", "see https://example.com/a now", BubbleHit::Kind::link, "https://example.com/a",
                "https://example.com/a", Qt::PointingHandCursor},
        HitCase{"a masked link opens its target", "read [the docs](https://docs.example/x) first",
                BubbleHit::Kind::link, "https://docs.example/x", "https://docs.example/x", Qt::PointingHandCursor},
        HitCase{"a mention with a space is marked, not clickable", "thanks @Grace Hopper!", BubbleHit::Kind::mention,
                "@Grace Hopper", "", Qt::ArrowCursor},
        HitCase{"a hidden spoiler", "the end: ||he lives|| ok", BubbleHit::Kind::spoiler, "", "",
                Qt::PointingHandCursor},
        HitCase{"a custom emoji", "party " + kCatToken + " time", BubbleHit::Kind::customEmoji, "0f3c2a1e",
                ":party_cat:", Qt::ArrowCursor},
        HitCase{"a roll chip with its breakdown", "I rolled ::roll:2d6+1:[3,4]:8:: there", BubbleHit::Kind::rollChip,
                "2d6+1", "[3, 4] +1", Qt::ArrowCursor},
        HitCase{"the author", "plain words only", BubbleHit::Kind::author, "u1", "", Qt::PointingHandCursor}),
    belmiq::testing::NamedCase{});

struct ShownCase {
    const char* name;
    QString content;
    bool viewerIsAuthor;
    QString shown;
    // Empty optional means no join link was found, which is not the same as a link with empty
    // text.
    std::optional<QString> inviteLink;
};

// shownBodyOf is a free function over plain strings, so this suite does without the fixture and
// its installed services.
class ShownBodyText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownBodyText, IsWhatTheBubbleParses) {
    const ShownCase& c = GetParam();
    const ShownBody shown = shownBodyOf(c.content, c.viewerIsAuthor, QStringLiteral("viewer"));
    EXPECT_EQ(shown.text, c.shown);
    EXPECT_EQ(shown.inviteLink, c.inviteLink);
}

// Taking a link out leaves the spaces on both its sides, hence the two spaces in "come  now". Four
// line breaks in a row fold to two. The author of a hidden roll sees the text after the prefix,
// while others get a fixed notice in which the 17 doesn't appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownBodyText,
    ::testing::Values(
        ShownCase{"a lone join link leaves only its card", "https://chat.example/j/abc123", false, "",
                  "https://chat.example/j/abc123"},
        ShownCase{"a join link among words", "come https://chat.example/j/abc123 now", false, "come  now",
                  "https://chat.example/j/abc123"},
        ShownCase{"blank lines fold", "a\n\n\n\nb", false, "a\n\nb", std::nullopt},
        ShownCase{"a hidden roll for its author", "[dmroll:gm]rolled 17", true, "\U0001F512 rolled 17", std::nullopt},
        ShownCase{"a hidden roll for others", "[dmroll:gm]rolled 17", false, "\U0001F3B2\U0001F512 Hidden roll (to the DM)", std::nullopt}),
    belmiq::testing::NamedCase{});

// The author kind is left out on purpose, since the author line still answers in a plain message.
TEST_F(BubbleTest, PlainTextHasNothingToActOn) {
    MessageBubble bubble(messageWith("plain words only"), headerContext());
    for (const BubbleHit::Kind kind : {BubbleHit::Kind::link, BubbleHit::Kind::mention, BubbleHit::Kind::spoiler})
        EXPECT_TRUE(hitsOf(bubble, kind).isEmpty());
}

// Both bubbles start on the same cached parse. Revealing one must move it to a parse of its own;
// changing the shared one in place would open the spoilers of the other message too.
TEST_F(BubbleTest, RevealingShowsEverySpoilerOfTheMessageOnly) {
    MessageBubble bubble(messageWith("||one|| and ||two||"), headerContext());
    MessageBubble other(messageWith("||one|| and ||two||", "m2"), headerContext());
    // Both spoilers report the same empty target, so getting 2 shows that hits are told apart by
    // more than their target.
    EXPECT_EQ(hitsOf(bubble, BubbleHit::Kind::spoiler).size(), 2);
    // parsedBody() gives a pointer, so these comparisons ask whether it is the same parse, not
    // whether two parses look alike.
    const auto hidden = bubble.parsedBody();
    EXPECT_EQ(hidden, other.parsedBody()) << "equal bodies share one parse";
    QSignalSpy changed(&bubble, &MessageBubble::changed);
    bubble.revealSpoilers();
    ASSERT_EQ(changed.count(), 1);
    // The signal's flag says the row's size may have changed, so its owner has to lay it out again
    // and not only repaint.
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_TRUE(hitsOf(bubble, BubbleHit::Kind::spoiler).isEmpty());
    EXPECT_NE(bubble.parsedBody(), hidden) << "parsed again with spoilers shown";
    EXPECT_EQ(hitsOf(other, BubbleHit::Kind::spoiler).size(), 2) << "other messages stay hidden";
}

struct JumboCase {
    const char* name;
    QString content;
    // The number of emoji when the message is drawn large, and 0 when it isn't. Four emoji
    // therefore count as 0, not 4.
    int count;
};

class JumboEmoji : public BubbleTest, public ::testing::WithParamInterface<JumboCase> {};

TEST_P(JumboEmoji, OnlyEmojiMessagesOfUpToThreeAreLarge) {
    MessageBubble bubble(messageWith(GetParam().content), headerContext());
    EXPECT_EQ(bubble.jumboCount(), GetParam().count);
    double emojiSize = 0;
    // Keeps the size of the last custom emoji found. No case has more than one such token, so the
    // last is the only one.
    for (const ParagraphRun& run : *bubble.parsedBody()->runs) {
        if (const auto* embedded = std::get_if<EmbeddedRun>(&run); embedded && embedded->customEmoji())
            emojiSize = embedded->customEmoji()->size;
    }
    // Cases without the token have no embedded emoji to measure and check only the count. With it,
    // the size is 48 in a large message and 22 within ordinary text.
    if (GetParam().content.contains(kCatToken)) {
        EXPECT_EQ(emojiSize, GetParam().count > 0 ? 48 : 22);
    }
}

// Spaces between emoji don't count against a message, and a custom emoji counts like a Unicode
// one: two of the first kind and one of the second make 3. One word beside them brings the count
// to 0.
INSTANTIATE_TEST_SUITE_P(Cases, JumboEmoji,
                         ::testing::Values(JumboCase{"one emoji", "\U0001F600", 1},
                                           JumboCase{"three with custom", "\U0001F600 " + kCatToken + " \U0001F389", 3},
                                           JumboCase{"a custom one alone", kCatToken, 1},
                                           JumboCase{"four emoji", "\U0001F600\U0001F600\U0001F600\U0001F600", 0},
                                           JumboCase{"a word beside it", "hi " + kCatToken, 0}),
                         belmiq::testing::NamedCase{});

TEST_F(BubbleTest, AnEmojiOnlyMessageIsDrawnLarge) {
    MessageBubble large(messageWith("\U0001F600"), headerContext());
    MessageBubble normal(messageWith("\U0001F600 ok"), headerContext());
    // The 20 px margin asks for a clearly taller row, which a rounding difference between two
    // ordinary lines couldn't give.
    EXPECT_GT(large.layout(kRowWidth), normal.layout(kRowWidth) + 20);
}

// Two kinds of reuse are checked here: the parse depends on content and mention data but not on
// the message id, and the height depends on the width alone, whatever width was asked for before.
TEST_F(BubbleTest, TheParseIsSharedAndTheLayoutFollowsTheWidth) {
    const QString text = QString("word ").repeated(80);
    MessageBubble bubble(messageWith(text), headerContext());
    MessageBubble again(messageWith(text, "m2"), headerContext());
    EXPECT_EQ(bubble.parsedBody(), again.parsedBody()) << "the same content parses once";
    const double wide = bubble.layout(kRowWidth);
    EXPECT_EQ(bubble.layout(kRowWidth), wide);
    const double narrow = bubble.layout(300);
    EXPECT_GT(narrow, wide) << "a narrower row wraps into more lines";
    // Going back to the first width must give the first height again, so the narrow layout leaves
    // nothing behind.
    EXPECT_EQ(bubble.layout(kRowWidth), wide);

    BubbleContext otherMentions = headerContext();
    // An empty set of names finds no more mentions than having none set, yet it must lead to a new
    // parse. What counts is the mention data handed in, not whether the result would differ.
    otherMentions.mentionNames = std::make_shared<const MentionNames>();
    MessageBubble withMentions(messageWith(text, "m3"), otherMentions);
    EXPECT_NE(withMentions.parsedBody(), bubble.parsedBody()) << "new mention data parses again";
}

// Text positions run through the author line, one separator and then the body. With "Ada 10:00"
// the body starts at 9 + 1 = 10, and "hello world" ends at 21.
TEST_F(BubbleTest, SelectionCopiesTheAuthorLineAndTheBody) {
    MessageBubble bubble(messageWith("hello world"), headerContext());
    bubble.layout(kRowWidth);
    const int body = bubble.bodyStart();
    ASSERT_EQ(body, int(QString("Ada 10:00").size()) + 1);
    // Each non-empty copy begins with a line break, so texts copied from several bubbles and
    // joined stay on lines of their own.
    EXPECT_EQ(bubble.textInRange(0, bubble.textLength()), "\nAda 10:00\nhello world");
    EXPECT_EQ(bubble.textInRange(0, 3), "\nAda");
    // Position 4 lies just after "Ada " and body + 5 is 15, so the range crosses the separator,
    // which is copied as a line break.
    EXPECT_EQ(bubble.textInRange(4, body + 5), "\n10:00\nhello");
    EXPECT_EQ(bubble.textInRange(body + 6, bubble.textLength()), "\nworld");
    EXPECT_EQ(bubble.textInRange(body + 6, body + 6), "") << "nothing selected gives nothing, not a line break";
    // Points outside the text snap to the nearest end: the top left corner gives 0 and the bottom
    // right corner the full length.
    EXPECT_EQ(bubble.textPositionAt(QPointF(0, 0)), 0);
    EXPECT_EQ(bubble.textPositionAt(QPointF(kRowWidth - 1, bubble.layout(kRowWidth) - 1)), bubble.textLength());

    BubbleContext grouped = headerContext();
    // Without the author line the copy from position 0 holds the body alone.
    grouped.showHeader = false;
    MessageBubble continued(messageWith("more " + kCatToken), grouped);
    continued.layout(kRowWidth);
    EXPECT_EQ(continued.textInRange(0, continued.textLength()), "\nmore " + kCatToken)
        << "a custom emoji copies as its token";
}

// The fences are left out of the copy and the block is set off from its neighbours by single line
// breaks. When the block ends the message, no extra break follows it.
TEST_F(BubbleTest, ACodeBlockCopiesAsItsCode) {
    MessageBubble bubble(messageWith("look:\n```\nint x = 1;\n```\nthen"), headerContext());
    bubble.layout(kRowWidth);
    EXPECT_EQ(bubble.textInRange(bubble.bodyStart(), bubble.textLength()), "\nlook:\nint x = 1;\nthen");
    MessageBubble last(messageWith("```\nint x = 1;\n```", "m2"), headerContext());
    last.layout(kRowWidth);
    EXPECT_EQ(last.textInRange(last.bodyStart(), last.textLength()), "\nint x = 1;");
}

// The link, the reaction and the author line would each give a hit in a live message, so all three
// checks depend on the deletion mark alone.
TEST_F(BubbleTest, ADeletedMessageShowsOnlyItsPlaceholder) {
    ChatMessage message = messageWith("secret https://example.com");
    message.deletedAt = "2026-12-15T10:01:00Z";
    BubbleContext context = headerContext();
    context.reactions = {{"\U0001F44D", 2, {"u2", "u3"}}};
    MessageBubble bubble(message, context);
    EXPECT_TRUE(hitsOf(bubble, BubbleHit::Kind::link).isEmpty());
    EXPECT_TRUE(hitsOf(bubble, BubbleHit::Kind::reaction).isEmpty());
    EXPECT_TRUE(hitsOf(bubble, BubbleHit::Kind::author).isEmpty());
    EXPECT_EQ(bubble.textLength(), 0);
}

TEST_F(BubbleTest, AMessageShownInAnEarlierBubbleTakesNoSpace) {
    BubbleContext context = headerContext();
    context.hiddenInGroup = true;
    ChatMessage message = messageWith("[Image]");
    // The picture is set so that the bubble would have something to show; the zero height then
    // comes only from the hidden flag.
    message.attachmentUrl = pictures.url("photo");
    MessageBubble bubble(message, context);
    EXPECT_EQ(bubble.layout(kRowWidth), 0);
}

TEST_F(BubbleTest, GroupedPicturesFormAGrid) {
    // Two pictures stand side by side in 2 columns. Five take 3 columns, as a row of three and a
    // row of two.
    for (const auto& [count, columns] : {std::pair{2, 2}, std::pair{5, 3}}) {
        ChatMessage message = messageWith("[Image]");
        message.attachmentUrl = pictures.url("p0.png");
        BubbleContext context = headerContext();
        // Starts at 1 because the message's own attachment is the first picture, so count - 1 more
        // are added.
        for (int i = 1; i < count; ++i)
            context.groupedAttachments.append(
                {pictures.url(QStringLiteral("p%1.png").arg(i)), std::nullopt, std::nullopt});
        MessageBubble bubble(message, context);
        const QList<BubbleHit> cells = hitsOf(bubble, BubbleHit::Kind::image);
        ASSERT_EQ(cells.size(), count);
        // Cells of one column share their left edge, so the number of different left edges is the
        // number of columns.
        QSet<double> lefts;
        for (const BubbleHit& cell : cells) {
            lefts.insert(cell.rect.left());
            // Cells are 4:3 whatever they hold. The server was given none of these pictures, so
            // the grid has to stand before any of them loads.
            EXPECT_DOUBLE_EQ(cell.rect.height(), 0.75 * cell.rect.width());
        }
        EXPECT_EQ(lefts.size(), columns) << count << " pictures";
    }
}

TEST_F(BubbleTest, APictureThatArrivesLaterRepaintsAndResizesTheRow) {
    // A tall, narrow picture, so fitting the row to its true shape has to change the height.
    pictures.pictures["photo.png"] = PictureServer::png(Qt::red, QSize(120, 300));
    ChatMessage message = messageWith("[Image]");
    message.attachmentUrl = pictures.url("photo.png");
    MessageBubble bubble(message, headerContext());
    const double before = bubble.layout(kRowWidth);
    // The spy must exist before the first paint, because painting starts the fetch whose arrival
    // it waits for.
    QSignalSpy changed(&bubble, &MessageBubble::changed);
    painted(bubble); // asks for the picture
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    EXPECT_TRUE(changed.at(0).at(0).toBool()) << "its size may change";
    const double after = bubble.layout(kRowWidth);
    EXPECT_NE(after, before);
    const BubbleHit picture = hitsOf(bubble, BubbleHit::Kind::image).value(0);
    EXPECT_DOUBLE_EQ(picture.rect.width() / picture.rect.height(), 120.0 / 300.0) << "drawn at its own aspect";
    const QImage image = painted(bubble);
    EXPECT_EQ(image.pixelColor(picture.rect.center().toPoint()), QColor(Qt::red));
}

TEST_F(BubbleTest, PaintShowsHighlightPendingAndFailedStates) {
    MessageBubble plain(messageWith("hello"), headerContext());
    const QImage normal = painted(plain);
    const QImage highlighted = painted(plain, {.highlighted = true});
    // x = 0 at half height lies on the bar at the row's left edge.
    EXPECT_EQ(highlighted.pixelColor(0, int(plain.layout(kRowWidth) / 2)), AppColors::primary()) << "the bar";
    // A point near the top, away from the bar, where the wash over the row's background shows.
    EXPECT_NE(highlighted.pixelColor(300, 2), normal.pixelColor(300, 2)) << "the wash";

    ChatMessage pending = messageWith("hello", "m2");
    pending.isPending = true;
    MessageBubble dimmed(pending, headerContext());
    // A spot inside the avatar, at (22, 24), where its plain colour shows. The next check proves
    // that for a normal row before the dimmed one is compared with it.
    const QPoint avatarPoint(16 + 6, 6 + 18);
    EXPECT_EQ(normal.pixelColor(avatarPoint), UserAvatar::colorForName("Ada"));
    EXPECT_NE(painted(dimmed).pixelColor(avatarPoint), UserAvatar::colorForName("Ada")) << "drawn dimmed";

    ChatMessage failed = messageWith("hello", "m3");
    failed.isFailed = true;
    BubbleContext retry = headerContext();
    retry.canRetry = true;
    MessageBubble withRetry(failed, retry);
    MessageBubble withoutRetry(failed, headerContext());
    // A failed message alone offers nothing to press; the retry mark also needs the context to
    // allow it.
    EXPECT_EQ(hitsOf(withRetry, BubbleHit::Kind::retry).size(), 1);
    EXPECT_TRUE(hitsOf(withoutRetry, BubbleHit::Kind::retry).isEmpty());
    BubbleContext grouped = retry;
    grouped.showHeader = false;
    MessageBubble headless(failed, grouped);
    EXPECT_EQ(hitsOf(headless, BubbleHit::Kind::retry).size(), 1) << "without an author line the mark sits under the body";
}

TEST_F(BubbleTest, TheEditedMarkShowsOnce) {
    ChatMessage edited = messageWith("hello");
    edited.editedAt = "2026-12-15T10:05:00Z";
    // With an author line and without one, the mark must be there exactly once: neither lost when
    // the line goes nor drawn in both places.
    for (const bool header : {true, false}) {
        BubbleContext context = headerContext();
        context.showHeader = header;
        MessageBubble bubble(edited, context);
        const QList<BubbleHit> marks = hitsOf(bubble, BubbleHit::Kind::editedMark);
        ASSERT_EQ(marks.size(), 1) << header;
    }
}

TEST_F(BubbleTest, ReactionsTellWhoReacted) {
    BubbleContext context = headerContext();
    context.currentUserId = "u2";
    context.reactions = {{"\U0001F44D", 2, {"u2", "u9"}}, {kCatToken, 1, {"u3"}}};
    context.reactorNames = {{"u2", "Grace"}};
    MessageBubble bubble(messageWith("hello"), context);
    // The scan goes row by row from the left, so chips on one line come out in the order they are
    // drawn.
    const QList<BubbleHit> chips = hitsOf(bubble, BubbleHit::Kind::reaction);
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].target, "\U0001F44D");
    // The first line names the emoji, and the reactors follow one to a line in the order of their
    // ids.
    EXPECT_EQ(chips[0].tooltip, "\U0001F44D  \nGrace\nu9") << "an unknown reactor shows as the id";
    EXPECT_EQ(chips[1].tooltip, ":party_cat:\nu3");
}

// What a bubble's reply quote reads, line by line from the top: its author, then the quoted text.
QStringList quoteLines(MessageBubble& bubble, double width = kRowWidth) {
    // Needed for more than the image size: the hit tests further down read the layout made here.
    const double height = bubble.layout(width);
    const belmiq::testing::PaintedContent painted =
        belmiq::testing::paintedContent(QSize(int(width), int(std::ceil(height))), [&](QPainter& painter) {
            bubble.paint(painter, QRectF(0, 0, width, height), {});
        });
    // QMap keeps its keys in ascending order, so values() lists the lines from top to bottom.
    // Pieces of text painted on the same baseline are joined into one line.
    QMap<int, QString> lines; // by baseline
    // The origin of a painted text lies on its baseline. The probe moves 2 px right and 3 px up to
    // land inside the letters and so inside the quote's box.
    for (const belmiq::testing::PaintedText& text : painted.texts)
        if (bubble.hitTest(text.origin + QPointF(2, -3)).kind == BubbleHit::Kind::replyQuote)
            lines[qRound(text.origin.y())] += text.text;
    return lines.values();
}

struct QuoteCase {
    const char* name;
    QString content;
    bool deleted;
    // What the quote must read, with the author's line first.
    QStringList lines;
};

class ReplyQuoteTest : public BubbleTest, public ::testing::WithParamInterface<QuoteCase> {};

// The quote is the replied-to text as written (markup and all), under its author's line, on at
// most two lines.
TEST_P(ReplyQuoteTest, ReadsTheRepliedToTextUnderItsAuthor) {
    const QuoteCase& c = GetParam();
    BubbleContext context = headerContext();
    context.replyAuthorName = QStringLiteral("Grace");
    ChatMessage replied = messageWith(c.content, "m0");
    if (c.deleted)
        replied.deletedAt = QStringLiteral("2026-12-15T09:59:00Z");
    context.replyTo = replied;
    MessageBubble bubble(messageWith("the answer"), context);
    EXPECT_EQ(quoteLines(bubble), c.lines);
}

// Folding leaves one blank line between "first" and "second", and that blank line uses up the
// second of the two lines, so only the ellipsis shows there. A deleted message gives the
// translated notice in place of its old content.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyQuoteTest,
    ::testing::Values(
        QuoteCase{"markup as written", "**bold** *italic*", false, {"Grace", "**bold** *italic*"}},
        QuoteCase{"its own lines, the third cut off",
                  "first\nsecond\nthird",
                  false,
                  {"Grace", "first", "second\u2026"}},
        QuoteCase{"blank lines collapsed", "first\n\n\n\nsecond", false, {"Grace", "first", "\u2026"}},
        QuoteCase{"a picture alone", "[Image]", false, {"Grace", "[" + l10n::tr("attachment") + "]"}},
        QuoteCase{"a deleted message", "gone now", true, {"Grace", l10n::tr("message_deleted")}}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) {
        return belmiq::testing::caseName(info.param.name);
    });

// A long text wraps within the quote onto its second line, which ends in an ellipsis; the
// quote's box grows with its lines.
TEST_F(BubbleTest, ALongQuoteWrapsOntoTwoLinesAndIsCut) {
    BubbleContext context = headerContext();
    context.replyAuthorName = QStringLiteral("Grace");
    // "word0" to "word59" is far more than two lines can hold at 480 px, so both the wrap and the
    // cut must happen.
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    context.replyTo = messageWith(longText.trimmed(), "m0");
    MessageBubble quoting(messageWith("the answer"), context);
    const QStringList lines = quoteLines(quoting, 480);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], "Grace");
    EXPECT_TRUE(lines[1].startsWith("word0 word1 ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u'\u2026')) << lines[2].toStdString();
    // The space at a line break may belong to neither line, so spaces are dropped before the lines
    // are joined and compared. chopped(1) takes off the ellipsis. A match from the start shows
    // that no word was lost or repeated at the wrap.
    const auto withoutSpaces = [](QString text) { return text.remove(u' '); };
    EXPECT_TRUE(withoutSpaces(longText).startsWith(withoutSpaces(lines[1] + lines[2].chopped(1))))
        << "the text goes on from line to line";

    context.replyTo = messageWith("short", "m0");
    MessageBubble shortQuote(messageWith("the answer"), context);
    EXPECT_GT(quoting.layout(480), shortQuote.layout(480)) << "two lines take more room than one";
}

// In a right-to-left interface the author's line and the text stand at the right, one over the
// other, so neither is drawn over the other.
TEST_F(BubbleTest, ARightToLeftQuoteStandsAtTheRight) {
    BubbleContext context = headerContext();
    context.replyAuthorName = QStringLiteral("Grace");
    context.replyTo = messageWith(QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), "m0");
    // The direction belongs to the whole application and has to be set before the bubble is laid
    // out and painted.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    MessageBubble bubble(messageWith("the answer"), context);
    const double height = bubble.layout(kRowWidth);
    const belmiq::testing::PaintedContent painted = belmiq::testing::paintedContent(
        QSize(int(kRowWidth), int(std::ceil(height))),
        [&](QPainter& painter) { bubble.paint(painter, QRectF(0, 0, kRowWidth, height), {}); });
    // Put back before the first assertion, since a failed ASSERT returns at once and would leave
    // later tests running right to left.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QList<belmiq::testing::PaintedText> quote;
    for (const belmiq::testing::PaintedText& text : painted.texts)
        if (bubble.hitTest(text.origin + QPointF(2, -3)).kind == BubbleHit::Kind::replyQuote)
            quote << text;
    ASSERT_EQ(quote.size(), 2);
    // Rectangles one pixel high on each baseline: only the horizontal extent and the order of the
    // baselines matter.
    const QRectF author(quote[0].origin, QSizeF(quote[0].width, 1));
    const QRectF text(quote[1].origin, QSizeF(quote[1].width, 1));
    EXPECT_EQ(quote[0].text, "Grace");
    EXPECT_LT(author.top(), text.top()) << "the author's line is over the text";
    EXPECT_NEAR(author.right(), text.right(), 2) << "both end at the quote's start side";
}

// Draws sheets for looking at and asserts nothing. Two themes, two directions and two widths give
// eight files, each with four quotes under one another.
TEST_F(BubbleTest, PicturesOfReplyQuotes) {
    const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    BubbleContext context = headerContext();
    context.replyAuthorName = QStringLiteral("Grace");
    for (const bool light : {false, true})
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
            for (const double width : {560.0, 940.0}) {
                AppColors::setPalette(paletteFor(AppThemeType::blue, light));
                QGuiApplication::setLayoutDirection(direction);
                // The sheet has a fixed height of 400 px and is cut to the used height on saving.
                // More or longer quotes would need a taller one.
                QImage sheet(int(width), 400, QImage::Format_ARGB32);
                sheet.fill(AppColors::background());
                QPainter painter(&sheet);
                double y = 0;
                for (const QString& quoted :
                     {QStringLiteral("**bold** *italic* \u2764\uFE0F"),
                      QStringLiteral("first\nsecond\nthird"),
                      QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645"),
                      QString(QStringLiteral("a long reply that goes on ")).repeated(8)}) {
                    context.replyTo = messageWith(quoted, "m0");
                    MessageBubble bubble(messageWith("the answer"), context);
                    const double height = bubble.layout(width);
                    bubble.paint(painter, QRectF(0, y, width, height), {});
                    y += height;
                }
                painter.end();
                sheet.copy(0, 0, int(width), int(std::ceil(y)))
                    .save(QString::fromUtf8(dir) +
                          QStringLiteral("/reply_quotes_%1_%2_%3.png")
                              .arg(light ? "light" : "dark", direction == Qt::RightToLeft ? "rtl" : "ltr")
                              .arg(int(width)));
            }
    // Only the direction needs putting back; SetUp chooses the palette again for the next test.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A body laid out in one theme takes the next theme's colours (inline code is drawn in the
// theme's accent): its parse is keyed by the theme.
TEST_F(BubbleTest, ABodyTakesTheColoursOfEachNewTheme) {
    MessageBubble bubble(messageWith("run `make` then"), headerContext());
    // Lays the body out under the given theme and returns the colour of the first run with its own
    // font family, which here is the inline code. The result is empty if there is no such run.
    const auto codeColourIn = [&](AppThemeType theme) {
        AppColors::setPalette(paletteFor(theme, false));
        bubble.layout(kRowWidth);
        for (const ParagraphRun& run : *bubble.parsedBody()->runs)
            if (const auto* styled = std::get_if<StyledRun>(&run); styled && styled->style.fontFamily)
                return styled->style.color;
        return std::optional<QColor>();
    };
    const std::optional<QColor> pink = codeColourIn(AppThemeType::pink);
    const std::optional<QColor> green = codeColourIn(AppThemeType::green);
    // Going back to pink shows that each theme has its own parse, and that the last one made isn't
    // simply reused.
    const std::optional<QColor> pinkAgain = codeColourIn(AppThemeType::pink);
    ASSERT_TRUE(pink && green && pinkAgain) << "the code is a run of its own";
    EXPECT_EQ(*pink, paletteFor(AppThemeType::pink, false).primary);
    EXPECT_EQ(*green, paletteFor(AppThemeType::green, false).primary);
    EXPECT_EQ(*pinkAgain, *pink);
}

TEST_F(BubbleTest, AReplyQuoteJumpsOnlyWhenItCan) {
    BubbleContext context = headerContext();
    context.replyTo = messageWith("the question", "m0");
    MessageBubble bubble(messageWith("the answer"), context);
    const QList<BubbleHit> quotes = hitsOf(bubble, BubbleHit::Kind::replyQuote);
    ASSERT_EQ(quotes.size(), 1);
    EXPECT_EQ(quotes[0].target, "m0");
    EXPECT_EQ(quotes[0].cursor, Qt::ArrowCursor);
    context.canJumpToReply = true;
    MessageBubble jumping(messageWith("the answer"), context);
    // value(0) gives a default hit when the list is empty, so a missing quote fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(hitsOf(jumping, BubbleHit::Kind::replyQuote).value(0).cursor, Qt::PointingHandCursor);
}

} // namespace
