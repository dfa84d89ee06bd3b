#include "core/utils/text/markup_parser.h"
#include "shared/widgets/paragraph_layout.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace belmiq;

namespace {

std::shared_ptr<const Paragraph> parsed(const QString& text) {
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada")}, {});
    return std::make_shared<const Paragraph>(parseMentionsAndLinks(text, MarkupPalette{}, options));
}

ParagraphStyle darkStyle() {
    ParagraphStyle style;
    style.textColor = Qt::white;
    style.codeBlockFill = QColor(0x10, 0x11, 0x14);
    style.codeBlockBorder = QColor(0x3A, 0x3C, 0x42);
    return style;
}

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct BoundCase {
    const char* name;
    QString source;
    QString shown; // the layout's whole text
};

class ParagraphLayoutBounds : public ::testing::TestWithParam<BoundCase> {};

// However a sender packs a message, what is laid out stays within the bounds, and the part past
// them still shows as its plain source.
TEST_P(ParagraphLayoutBounds, ShowsWhatTheBoundsLeave) {
    const BoundCase& c = GetParam();
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada")}, {});
    auto runs = std::make_shared<const Paragraph>(parseMentionsAndLinks(c.source, MarkupPalette{}, options));
    ParagraphLayout layout(runs, c.source, ParagraphStyle{});
    layout.layout(400);
    EXPECT_EQ(layout.textOf(0, layout.length()), c.shown);
    EXPECT_LE(layout.length(), ParagraphLayout::kMaxLaidOutLength + 1);
}

const int kPastRunBound = int(ParagraphLayout::kMaxFormattedRuns); // "**a**b" gives two runs

INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphLayoutBounds,
    ::testing::Values(
        // Inline code keeps the spaces that pad its box.
        BoundCase{"an ordinary message", "**bold** and @ada and `code`", "bold and @ada and  code "},
        BoundCase{"more runs than the bound", repeated("**a**b", kPastRunBound),
                  repeated("ab", kPastRunBound / 2) + repeated("**a**b", kPastRunBound / 2)},
        BoundCase{"longer than any message", repeated("x", 20000),
                  repeated("x", int(ParagraphLayout::kMaxLaidOutLength)) + QChar(0x2026)},
        BoundCase{"a long run after short ones", "**a** " + repeated("y", 9000),
                  "a " + repeated("y", int(ParagraphLayout::kMaxLaidOutLength) - 6) + QChar(0x2026)}),
    belmiq::testing::NamedCase{});

struct RoundTripCase {
    const char* name;
    QString text;
};

class ParagraphLayoutPositions : public ::testing::TestWithParam<RoundTripCase> {};

// Every character drawn is found again under its own rectangle, whatever block, direction or
// wrapping it ended up in. Blanks are left out: one that ends a wrapped line has no place of its own.
TEST_P(ParagraphLayoutPositions, EveryCharacterIsFoundUnderItsRectangle) {
    const QString& text = GetParam().text;
    ParagraphLayout layout(parsed(text), text, darkStyle());
    const QSizeF size = layout.layout(240);
    int checked = 0;
    for (int position = 0; position < layout.length(); ++position) {
        const QRectF rect = layout.rectAt(position);
        if (rect.width() < 1 || layout.textOf(position, position + 1).trimmed().isEmpty())
            continue;
        ++checked;
        EXPECT_GE(rect.left(), -0.5) << position;
        EXPECT_LE(rect.right(), size.width() + 0.5) << position;
        EXPECT_LE(rect.bottom(), size.height() + 0.5) << position;
        EXPECT_EQ(layout.positionAt(rect.center(), true), position) << "at " << position;
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(layout.positionAt(QPointF(size.width() + 50, size.height() + 50), true), -1) << "nothing past the text";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphLayoutPositions,
    ::testing::Values(
        RoundTripCase{"wrapped text with markup",
                      "**bold** and @ada and `code` wrapped over a few lines of a narrow layout ||hidden||"},
        RoundTripCase{"lines and paragraphs of both directions",
                      "hello there\n\u0645\u0631\u062D\u0628\u0627 "
                      "\u0628\u0627\u0644\u0639\u0627\u0644\u0645\nand back"},
        RoundTripCase{"a code block that wraps, with tabs",
                      "see:\n```\nfn main() {\n\tlet total = values.iter().map(|x| x * 2).sum::<i64>(); // "
                      "doubled\n}\n```\nok"},
        RoundTripCase{"a code line the monospace faces cannot place by column",
                      "```\nconst greeting = 'h\u00E9llo'; // \U0001F600 \u0301 ok\nlet next = 1;\n```"},
        RoundTripCase{"emoji and inline objects", "I \u2764\uFE0F it \U0001F44D\U0001F3FD roll "
                                                  "::roll:2d6+1:[3,4]:8:: and ::roll:d20:[17]:17:: too"},
        // Lines inside a stretch with no place to break are broken anywhere.
        RoundTripCase{"a mention and a link after a long unbroken stretch",
                      repeated("Wq\u00E9", 90) + " @ada https://example.com/a?b=c " + repeated("~", 130) +
                          " ok"}),
    belmiq::testing::NamedCase{});

TEST(ParagraphLayoutCode, KeepsColumnsAndWrapsInsideItsFrame) {
    const QString text = QStringLiteral("```\niiii\nMMMM\n") + repeated("word ", 60) + QStringLiteral("\n```");
    ParagraphLayout layout(parsed(text), text, darkStyle());
    const double width = 300;
    const QSizeF size = layout.layout(width);
    // "iiii" and "MMMM": in monospace the fourth character of each line starts at one x.
    EXPECT_DOUBLE_EQ(layout.rectAt(3).left(), layout.rectAt(8).left());
    EXPECT_GT(layout.rectAt(3).left(), layout.rectAt(0).left());
    double lowest = 0;
    for (int position = 10; position < layout.length(); ++position) {
        const QRectF rect = layout.rectAt(position);
        if (rect.width() > 0 && layout.textOf(position, position + 1) != " ") {
            EXPECT_LE(rect.right(), width) << "inside the frame at " << position;
        }
        lowest = std::max(lowest, rect.bottom());
    }
    EXPECT_GT(lowest - layout.rectAt(10).top(), 4 * layout.rectAt(10).height()) << "the long line wrapped";
    EXPECT_GT(size.height(), lowest) << "the frame closes below the code";
    EXPECT_EQ(layout.textOf(0, layout.length()), "iiii\nMMMM\n" + repeated("word ", 60).trimmed());
}

TEST(ParagraphLayoutObjects, AnInlineObjectTakesItsRoomAndTheLineGrows) {
    const QString plain = QStringLiteral("a b");
    const QString chip = QStringLiteral("a ::roll:2d6+1:[3,4]:8:: b");
    ParagraphLayout withoutChip(parsed(plain), plain, darkStyle());
    ParagraphLayout withChip(parsed(chip), chip, darkStyle());
    const double plainHeight = withoutChip.layout(400).height();
    withChip.layout(400);
    const QRectF chipRect = withChip.runRectAt(3);
    ASSERT_NE(withChip.runAt(3), nullptr);
    EXPECT_TRUE(std::holds_alternative<EmbeddedRun>(*withChip.runAt(3)));
    EXPECT_GT(chipRect.width(), 40) << "the chip's text fits in its room";
    EXPECT_GT(withChip.rectAt(withChip.length() - 1).left(), chipRect.right() - 0.5) << "the text goes on after it";
    EXPECT_GE(withChip.layout(400).height(), plainHeight);
    EXPECT_EQ(withChip.textOf(0, withChip.length()), chip) << "a roll copies as its marker";
}

TEST(ParagraphLayoutDirection, EachParagraphStartsFromItsOwnSide) {
    const QString text = QStringLiteral("hello\n\u0645\u0631\u062D\u0628\u0627");
    ParagraphLayout layout(parsed(text), text, darkStyle());
    layout.layout(400);
    EXPECT_LT(layout.rectAt(0).left(), 20) << "the English line starts at the left";
    EXPECT_GT(layout.rectAt(6).right(), 380) << "the Arabic line starts at the right";
    EXPECT_EQ(layout.textOf(0, layout.length()), text);
}

bool isColoured(const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
}

QImage painted(const ParagraphLayout& layout, const QSizeF& size) {
    QImage image(size.toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    layout.paint(painter, QPointF(0, 0));
    return image;
}

// The pixels of a layout painted white on black that are clearly coloured (neither grey nor black).
QRect colouredBounds(const QString& text, double fontSize = 15) {
    ParagraphStyle style = darkStyle();
    style.fontSize = fontSize;
    ParagraphLayout layout(parsed(text), text, style);
    const QImage image = painted(layout, layout.layout(400));
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isColoured(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// How many of a layout's emoji (nothing but emoji, painted on black) show: their rectangles
// hold something drawn.
int shownEmoji(const ParagraphLayout& layout, const QImage& image, const std::vector<int>& positions) {
    int coloured = 0;
    for (int position : positions) {
        const QRect cell = layout.rectAt(position).toAlignedRect() & image.rect();
        bool found = false;
        for (int y = cell.top(); y <= cell.bottom() && !found; ++y)
            for (int x = cell.left(); x <= cell.right() && !found; ++x)
                found = image.pixelColor(x, y) != Qt::black;
        coloured += found ? 1 : 0;
    }
    return coloured;
}

TEST(ParagraphLayoutEmoji, EmojiShowInColourAtTheTextSize) {
    EXPECT_TRUE(colouredBounds("I \u2764 it").isEmpty()) << "a text heart stays text";
    const QRect heart = colouredBounds("I \u2764\uFE0F it");
    EXPECT_FALSE(heart.isEmpty()) << "a heart asking for emoji is the colour picture";
    const QRect face = colouredBounds("ok \U0001F600 ok");
    EXPECT_GE(face.height(), 14) << "as tall as the text's size";
    EXPECT_LE(face.height(), 20);
    EXPECT_TRUE(colouredBounds("||\U0001F600||").isEmpty()) << "a hidden spoiler hides its emoji too";
}

// Each emoji is drawn once into a picture; a message of many emoji not seen before fills in over
// a few frames, asking its owner to paint again, instead of drawing them all in one.
TEST(ParagraphLayoutEmoji, ManyNewEmojiFillInOverFramesInsteadOfAtOnce) {
    QString text;
    std::vector<int> positions;
    for (char32_t animal = 0x1F400; animal < 0x1F428; ++animal) {
        positions.push_back(int(text.size()));
        text += QString::fromUcs4(&animal, 1);
    }
    int askedAgain = 0;
    ParagraphLayout layout(parsed(text), text, darkStyle(), [&] { ++askedAgain; });
    const QSizeF size = layout.layout(600);
    const int atFirst = shownEmoji(layout, painted(layout, size), positions);
    EXPECT_GT(atFirst, 0);
    EXPECT_LT(atFirst, int(positions.size())) << "not all new pictures in one frame";
    int shown = atFirst;
    for (int frame = 0; frame < 20 && shown < int(positions.size()); ++frame) {
        const int before = askedAgain;
        for (int wait = 0; wait < 200 && askedAgain == before; ++wait)
            QTest::qWait(5);
        ASSERT_GT(askedAgain, before) << "the layout asks to be painted again";
        shown = shownEmoji(layout, painted(layout, size), positions);
    }
    EXPECT_EQ(shown, int(positions.size()));
    EXPECT_EQ(layout.textOf(0, layout.length()), text) << "emoji copy as themselves";
}

struct PictureCase {
    const char* name;
    QString text;
};

class ParagraphLayoutPictures : public ::testing::TestWithParam<PictureCase> {};

// Long runs of one format and script are cut at pictures so that placing them stays cheap, and
// text without such runs is not: wherever the cuts fall, every emoji's picture covers the space
// its character takes.
TEST_P(ParagraphLayoutPictures, EachPictureCoversItsCharacter) {
    const QString& text = GetParam().text;
    ParagraphLayout layout(parsed(text), text, darkStyle());
    const QImage image = painted(layout, layout.layout(420));
    const QString shown = layout.textOf(0, layout.length()); // counts positions as the layout does
    std::vector<int> positions;
    double widest = 0;
    for (qsizetype at = shown.indexOf(QString::fromUcs4(U"\U0001F600")); at >= 0;
         at = shown.indexOf(QString::fromUcs4(U"\U0001F600"), at + 2)) {
        positions.push_back(int(at));
        widest = std::max(widest, layout.rectAt(int(at)).width());
    }
    EXPECT_GT(positions.size(), 10u);
    for (int at : positions) {
        const QRectF cell = layout.rectAt(at);
        // As wide as the others where a line wraps too: a space hanging past the line has no room.
        EXPECT_GT(cell.width(), 0.9 * widest) << "the emoji at " << at;
        // The middle of its cell: the picture's own, whatever its neighbours draw.
        const QRect middle = QRectF(cell.center() - QPointF(cell.width() / 4, cell.height() / 8),
                                    QSizeF(cell.width() / 2, cell.height() / 4))
                                 .toAlignedRect();
        int drawn = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                drawn += isColoured(image.pixelColor(x, y)) ? 1 : 0;
        EXPECT_GT(drawn, middle.width() * middle.height() / 2) << "the emoji at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphLayoutPictures,
    ::testing::Values(
        PictureCase{"a long run of emoji", repeated(QString::fromUcs4(U"\U0001F600"), 400)},
        // Past the laid-out length the text is laid out as its plain source, pictures and all.
        PictureCase{
            "a run of emoji past the laid-out length",
            repeated(QString::fromUcs4(U"\U0001F600"), int(ParagraphLayout::kMaxLaidOutLength) / 2 + 1)},
        PictureCase{"emoji in plain text", repeated(QString::fromUcs4(U"word \U0001F600 "), 60)},
        PictureCase{"emoji in bold text", QStringLiteral("**") +
                                              repeated(QString::fromUcs4(U"\U0001F600\U0001F600 b "), 60) +
                                              QStringLiteral("**")},
        PictureCase{"emoji in right to left text",
                    repeated(QString::fromUcs4(U"\u0645\u0631\u062D\u0628\u0627 \U0001F600 "), 60)},
        PictureCase{"emoji among scripts",
                    repeated(QString::fromUcs4(U"a \u4F60\u597D \u05E9\u05DC\u05D5\u05DD "
                                               U"\u041F\u0440\u0438 \U0001F600 "),
                             40)}),
    belmiq::testing::NamedCase{});

} // namespace
