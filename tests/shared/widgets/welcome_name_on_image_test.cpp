/*
 * Checks how a name is fitted into a box on a welcome picture, from pure text layout through
 * placement to painted pixels. The layout tests pass in a measuring function with fixed character
 * sizes, so their results do not depend on installed fonts. The placement and painting tests use
 * the real text measure and therefore check edges, centres and containment instead of exact text
 * sizes. Overlay positions are fractions of the image, which the expected boxes turn into pixels.
 */
#include "core/models/welcome_overlay.h"
#include "shared/widgets/welcome_name_on_image.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>


using namespace belmiq;

namespace {

// Every user-perceived character is 10 px wide and a line 12 px high, so the expected layouts
// can be worked out by hand.
QSizeF tenPixelsPerCharacter(const QString& text) {
    // Counting graphemes and not QString units makes a joined emoji one character: the family
    // emoji below has 8 UTF-16 units but measures 10 px.
    int characters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++characters;
    return {10.0 * characters, 12};
}

struct LayoutCase {
    const char* why;
    QString text;
    double maxWidth;
    double maxHeight;
    QStringList lines;
    double scale;
};

class WelcomeTextLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WelcomeTextLayoutTest, WrapsBeforeItShrinksAndBreaksWordsOnlyWhenThatIsLarger) {
    const LayoutCase& c = GetParam();
    // The height goes before the width in this call, the reverse of their order in LayoutCase.
    const WelcomeTextLayout layout = welcomeTextLayout(tenPixelsPerCharacter, c.text, c.maxHeight, c.maxWidth);
    EXPECT_EQ(layout.lines, c.lines) << c.why;
    EXPECT_NEAR(layout.scale, c.scale, 1e-6) << c.why;
}

const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

INSTANTIATE_TEST_SUITE_P(
    Cases, WelcomeTextLayoutTest,
    ::testing::Values(
        LayoutCase{"fits at the base size, never enlarged", "Ada", 100, 40, {"Ada"}, 1},
        LayoutCase{"wraps at blanks before shrinking", "Ada Lovelace King", 90, 40, {"Ada", "Lovelace", "King"}, 1},
        LayoutCase{"shrinks only as far as two lines need", "Ada Lovelace", 50, 12, {"Ada", "Lovelace"}, 0.5},
        LayoutCase{"a long word in even runs when that is larger", "Abcdefghij", 40, 40, {"Abcd", "efg", "hij"}, 1},
        LayoutCase{"emoji are never split", family + family + family, 12, 40, {family, family, family}, 1},
        LayoutCase{"a hyphenated name wraps after its hyphen", "Anne-Marie", 60, 30, {"Anne-", "Marie"}, 1},
        LayoutCase{"trimmed", "  Ada  ", 100, 40, {"Ada"}, 1},
        LayoutCase{"a blank name is one empty line", "   ", 100, 40, {""}, 1},
        LayoutCase{"no room at all", "Ada", 0, 40, {"Ada"}, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(WelcomeTextLayout, WhenNothingFitsTheNameIsOneLineAtAHundredth) {
    // Even the smallest scale the search tries leaves a line taller than this.
    const WelcomeTextLayout layout = welcomeTextLayout(tenPixelsPerCharacter, "Ada Lovelace", 1e-9, 100);
    EXPECT_EQ(layout.lines, QStringList{"Ada Lovelace"});
    // At this scale a line is still 0.12 px high, so the floor is returned although it does not
    // fit.
    EXPECT_DOUBLE_EQ(layout.scale, 0.01);
}

TEST(WelcomeTextLayout, EachTextIsMeasuredOnce) {
    QHash<QString, int> measured;
    const auto counting = [&](const QString& text) {
        // Counted by text, so a line that comes up in several candidate layouts would show more
        // than 1 if it were measured again.
        ++measured[text];
        return tenPixelsPerCharacter(text);
    };
    welcomeTextLayout(counting, "Ada Lovelace Byron King", 45, 30);
    for (auto it = measured.cbegin(); it != measured.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

WelcomeOverlay overlayAligned(const QString& align) {
    WelcomeOverlay overlay;
    // x and y give the centre of the box, not its corner.
    overlay.x = 0.5;
    overlay.y = 0.5;
    overlay.width = 0.6;
    overlay.height = 0.3;
    overlay.align = align;
    return overlay;
}

TEST(WelcomeNameOnImage, TheBlockSitsInTheTextAreaByItsAlignment) {
    const QRectF image(20, 10, 300, 200);
    for (const QString align : {"left", "center", "right"}) {
        const auto placed = placeWelcomeName(image, "Ada", overlayAligned(align));
        ASSERT_TRUE(placed) << align.toStdString();
        // The centre is (20 + 150, 10 + 100) = (170, 110) and the size is 0.6 * 300 by 0.3 * 200,
        // so the box starts at (170 - 90, 110 - 30).
        EXPECT_EQ(placed->box, QRectF(80, 80, 180, 60));
        EXPECT_EQ(placed->textArea, placed->box.adjusted(3.6, 3.6, -3.6, -3.6)) << "6 % of the shorter side";
        EXPECT_TRUE(placed->textArea.contains(placed->block)) << align.toStdString();
        // The alignment moves the block only across; down, it is centred in all three cases.
        EXPECT_NEAR(placed->block.center().y(), placed->textArea.center().y(), 0.01);
        if (align == u"left")
            EXPECT_DOUBLE_EQ(placed->block.left(), placed->textArea.left());
        else if (align == u"right")
            EXPECT_DOUBLE_EQ(placed->block.right(), placed->textArea.right());
        else
            EXPECT_NEAR(placed->block.center().x(), placed->textArea.center().x(), 0.01);
    }
    // An image too narrow to carry a name, or one without a finite size, gives no placement at
    // all.
    EXPECT_FALSE(placeWelcomeName(QRectF(0, 0, 7.9, 200), "Ada", overlayAligned("center")));
    EXPECT_FALSE(placeWelcomeName(QRectF(0, 0, qInf(), 200), "Ada", overlayAligned("center")));
}

TEST(WelcomeNameOnImage, ColourNamesAndHandleCentres) {
    EXPECT_EQ(welcomeOverlayColor("gold"), QColor::fromRgba(0xFFE8C98A));
    // A name without a colour of its own falls back to white.
    EXPECT_EQ(welcomeOverlayColor("teal"), QColor(Qt::white));
    EXPECT_EQ(welcomeOverlayColor(""), QColor(Qt::white));
    const QRectF box(10, 20, 100, 40);
    EXPECT_EQ(welcomeHandleCenter(box, WelcomeBoxHandle::topLeft), QPointF(10, 20));
    // A side handle sits in the middle of its side: 10 + 100 across and 20 + 40 / 2 down.
    EXPECT_EQ(welcomeHandleCenter(box, WelcomeBoxHandle::right), QPointF(110, 40));
    EXPECT_EQ(welcomeHandleCenter(box, WelcomeBoxHandle::bottom), QPointF(60, 60));
}

// The name is drawn inside its box only; with a frame colour the eight handles show too.
TEST(WelcomeNameOnImage, TheNameStaysInItsBoxAndTheFrameAddsTheHandles) {
    const auto paintOn = [](std::optional<QColor> frame) {
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        WelcomeOverlay overlay = overlayAligned("center");
        // Without the glow, the lit pixels checked below are those of the letters.
        overlay.glow = false;
        paintWelcomeNameOnImage(painter, QRectF(0, 0, 300, 200), "Ada Lovelace", overlay, frame);
        return image;
    };
    const QImage plain = paintOn(std::nullopt);
    int lit = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (qGray(plain.pixel(x, y)) > 60) {
                ++lit;
                EXPECT_TRUE(QRect(60, 70, 180, 60).contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(lit, 100) << "the name was drawn";

    const QImage framed = paintOn(QColor(Qt::green));
    // The box covers 60 to 240 across and 70 to 130 down, so (239, 129) is the last pixel inside
    // it.
    for (const QPoint corner : {QPoint(60, 70), QPoint(150, 70), QPoint(239, 129)})
        EXPECT_EQ(framed.pixelColor(corner).green(), 255) << corner.x() << "," << corner.y();
    // The same corner is dark without a frame, so the green above comes from the handle and not
    // from the name.
    EXPECT_LT(plain.pixelColor(60, 70).green(), 60);
}

} // namespace

// A server may send any name: one far longer than a box can show is cut before it is fitted, so
// drawing it costs what a long name costs, not seconds.
TEST(WelcomeNameOnImage, AnAbsurdlyLongNameIsCutBeforeItIsFitted) {
    QString words;
    for (int i = 0; i < 2000; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    // Three shapes of long name: words that can wrap, one unbroken run, and emoji of two UTF-16
    // units each, which a cut must also handle.
    for (const QString& name : {words, QString(20000, QChar(u'x')), QStringLiteral("\U0001F600").repeated(3000)}) {
        const auto placed = placeWelcomeName(QRectF(0, 0, 300, 200), name, overlayAligned("center"));
        ASSERT_TRUE(placed);
        // size() counts UTF-16 units, so the limit of 200 leaves room for at most 100 of these
        // emoji.
        EXPECT_LE(placed->lines.join(QString()).size(), 200);
        EXPECT_TRUE(placed->textArea.contains(placed->block));
    }
}
