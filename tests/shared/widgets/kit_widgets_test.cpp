/*
 * Checks the look and layout of small shared widgets: a filter pill, an empty state, a loading
 * overlay, a primary button and a card. Sizes are compared with the widgets' own constants and
 * font metrics. Colours are read from images rendered without the window background, where
 * transparency shows what a widget did not paint itself. Shadows are separate widgets looked up in
 * the parent, so the button and the card are tested as children of a page.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/cast_shadow.h"
#include "shared/widgets/filter_button.h"
#include "shared/widgets/gamified_card.h"
#include "shared/widgets/gamified_primary_button.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

struct FilterCase {
    std::string name;
    bool selected;
    // Empty means that no count was given. A count of 0 is a different input with the same look:
    // no number.
    std::optional<int> count;
    // Must be true only in rows that have a count, because the test then reads the value out of
    // the optional.
    bool countShown;
};

class FilterButtonTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterButtonTest, APillOfLabelAndCountFilledOnlyWhenSelected) {
    const FilterCase& c = GetParam();
    FilterButton button(QStringLiteral("Online"));
    button.setSelected(c.selected);
    button.setCount(c.count);
    // Rebuilds the expected width from the metrics. The label is measured in the weight it is
    // drawn with, since bold text is wider; the count adds its gap and its digits in the smaller
    // font.
    QFont label = appFont(14);
    label.setWeight(c.selected ? QFont::Bold : QFont::Normal);
    int width = QFontMetrics(label).horizontalAdvance(QStringLiteral("Online")) + 2 * FilterButton::kPadX;
    if (c.countShown)
        width += FilterButton::kCountGap + QFontMetrics(appFont(11)).horizontalAdvance(QString::number(*c.count));
    EXPECT_EQ(button.sizeHint(), QSize(width, QFontMetrics(label).height() + 2 * FilterButton::kPadY));

    // A widget that is not shown has no useful size yet, and the image below takes its size from
    // the button.
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // without the window's ground
    // Inside the left padding, clear of the rounded corner and the text.
    const QColor padding = image.pixelColor(FilterButton::kPadX / 2, button.height() / 2);
    // An unselected pill paints no ground, so the pixel keeps the transparency the image was
    // filled with.
    EXPECT_EQ(padding.alpha() > 0, c.selected);

    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy taps(&button, &FilterButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 1);
    // A click reports itself and leaves the selection as it was, in both states.
    EXPECT_EQ(button.isSelected(), c.selected) << "the owner sets the selection";
}

INSTANTIATE_TEST_SUITE_P(States, FilterButtonTest,
                         ::testing::Values(FilterCase{"plain", false, std::nullopt, false},
                                           FilterCase{"selected", true, std::nullopt, false},
                                           FilterCase{"a count", false, 12, true},
                                           FilterCase{"selected with a count", true, 3, true},
                                           FilterCase{"a zero count shows none", true, 0, false}),
                         NamedCase{});

// Top of `below` less the bottom of `above`, in the parent's coordinates.
int gapBetween(const QWidget* above, const QWidget* below) {
    // QRect::bottom() is the last row inside the widget, hence the extra 1: with rows 0 to 9 above
    // and a top of 26 below, 26 - 9 - 1 = 16. Both widgets need the same parent for the result to
    // mean anything.
    return below->geometry().top() - above->geometry().bottom() - 1;
}

struct EmptyCase {
    std::string name;
    bool withAction;
};

class EmptyStateTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyStateTest, IconMessageAndActionStack16Apart) {
    // Created without a parent; the state adopts it, as checked below, and so deletes it. A null
    // pointer stands for no action.
    auto* action = GetParam().withAction ? new QPushButton(QStringLiteral("Add a friend")) : nullptr;
    EmptyState state(HomeIcon::personSearch, QStringLiteral("Nobody here yet"), action);
    state.resize(400, 400);
    state.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&state));
    EXPECT_EQ(state.iconView()->size(), QSize(EmptyState::kIcon, EmptyState::kIcon));
    EXPECT_EQ(gapBetween(state.iconView(), state.message()), EmptyState::kGap);
    EXPECT_EQ(state.iconView()->geometry().center().x(), state.rect().center().x());
    if (action) {
        EXPECT_EQ(gapBetween(state.message(), action), EmptyState::kGap);
        EXPECT_EQ(action->parentWidget(), &state);
    }
    // The icon is drawn in the secondary text colour.
    const QImage icon = state.iconView()->grab().toImage();
    // One exact match is enough. Pixels on the glyph's smoothed edges are blends, so the search
    // goes on until it meets a solid one.
    bool inSecondary = false;
    for (int y = 0; y < icon.height() && !inSecondary; ++y)
        for (int x = 0; x < icon.width() && !inSecondary; ++x)
            inSecondary = icon.pixelColor(x, y).rgb() == AppColors::textSecondary().rgb();
    EXPECT_TRUE(inSecondary);
}

INSTANTIATE_TEST_SUITE_P(States, EmptyStateTest,
                         ::testing::Values(EmptyCase{"message only", false}, EmptyCase{"with an action", true}),
                         NamedCase{});

// Both parts are direct children measured in the overlay's own coordinates, so the gap between
// them can be read from their geometry.
TEST(LoadingOverlayTest, ARingOverItsMessage) {
    LoadingOverlay overlay(QStringLiteral("Loading members"));
    overlay.resize(300, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    EXPECT_EQ(overlay.ring()->size(), QSize(LoadingOverlay::kRing, LoadingOverlay::kRing));
    EXPECT_EQ(gapBetween(overlay.ring(), overlay.message()), LoadingOverlay::kGap);
    EXPECT_EQ(overlay.message()->text(), "Loading members");
}

} // namespace

namespace {

// Renders a widget on a transparent image. Leaving out the window background flag means that alpha
// tells painted areas from untouched ones. The widget must already have its final size.
QImage renderedFace(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

// Filled: the primary gradient from the top-left corner to the bottom-right one, white text, a
// shadow and glow that fall outside the button; soft: a tinted face without any.
TEST(GamifiedPrimaryButtonTest, FilledOrSoftWithItsShadowUnderIt) {
    QWidget card;
    card.resize(400, 200);
    auto* button = new GamifiedPrimaryButton(QStringLiteral("Sign in"), &card);
    button->setGeometry(50, 50, 300, 48);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    const QImage filled = renderedFace(*button);
    // Two points near opposite ends of the diagonal, 14 px in from the sides and 10 px from the
    // top and bottom, clear of the rounded corners and the centred label.
    const QColor nearStart = filled.pixelColor(14, 10);
    const QColor nearEnd = filled.pixelColor(button->width() - 14, button->height() - 10);
    // The start of the gradient may differ a little from the pure colour, so the hue gets a
    // tolerance of 12 degrees.
    EXPECT_LT(qAbs(nearStart.hue() - AppColors::primary().hue()), 12);
    EXPECT_GT(nearStart.lightness(), nearEnd.lightness()) << "darker towards primaryDark";
    EXPECT_EQ(button->foreground(), QColor(Qt::white));

    auto* shadow = card.findChild<CastShadow*>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    // With the button at 50, 50 and 300 x 48 in size, the shadow has to cover at least 42, 42 and
    // 316 x 64.
    EXPECT_TRUE(shadow->geometry().contains(button->geometry().adjusted(-8, -8, 8, 8)))
        << "the shadow reaches past the button";
    button->move(60, 80);
    EXPECT_EQ(shadow->geometry().center(), button->geometry().center()) << "and follows it";
    // The shadow is a widget of its own, so it has to be hidden along with the button or it would
    // stay behind on the card.
    button->hide();
    EXPECT_FALSE(shadow->isVisible());
    button->show();

    button->setSoft(true);
    // Going soft empties the list of shadows and also hides the widget that paints them, though
    // the button itself is visible.
    EXPECT_TRUE(shadow->shadows().isEmpty());
    EXPECT_FALSE(shadow->isVisible());
    EXPECT_EQ(button->foreground(), AppColors::primaryLight());
    const QColor face = renderedFace(*button).pixelColor(14, button->height() / 2);
    EXPECT_LT(face.alpha(), 80) << "a tint, not a fill";
}

// A button that cannot be pressed looks the same and ignores the press.
TEST(GamifiedPrimaryButtonTest, WithoutItsActionItLooksTheSameAndDoesNothing) {
    GamifiedPrimaryButton button(QStringLiteral("Register"));
    button.resize(240, 48);
    // Taken before the button is disabled and before it is shown, so that the enabled flag is the
    // sole difference between the two images.
    const QImage enabled = renderedFace(button);
    button.setEnabled(false);
    EXPECT_EQ(renderedFace(button), enabled);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy taps(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 0);
}

// At its own size hint a button shows its whole label, with or without its icon.
TEST(GamifiedPrimaryButtonTest, ItsSizeHintHoldsTheWholeLabel) {
    // Labels of different lengths, with spaces, punctuation and accented letters, so that the hint
    // is tested on more than one set of glyph widths.
    const QStringList labels{QStringLiteral("Invite your crew"), QStringLiteral("Sign in"),
                             QStringLiteral("Create account"), QStringLiteral("Just looking? Discover"),
                             QStringLiteral("Wiadomość"), QStringLiteral("Join the call")};
    for (const bool withIcon : {false, true}) {
        for (const QString& label : labels) {
            GamifiedPrimaryButton button(label);
            if (withIcon) {
                QPixmap picture(20, 20);
                picture.fill(Qt::white);
                button.setIcon(QIcon(picture));
            }
            button.resize(button.sizeHint());
            EXPECT_EQ(button.shownLabel().toStdString(), label.toStdString()) << (withIcon ? " with icon" : "");
            // The counter-check: at half the width the label must be cut, which proves that the
            // shown text follows the real width and that the match above is not trivial.
            button.resize(button.sizeHint().width() / 2, button.sizeHint().height());
            EXPECT_NE(button.shownLabel(), label) << "half as wide cuts " << label.toStdString();
        }
    }
}

// The card fills its rounded box inside the margin, pads and clips its child, and casts its
// shadow 4 px down from the box, not from the margin.
TEST(GamifiedCardTest, ARoundedFaceInsideItsMarginWithTheChildClippedToTheCorners) {
    QWidget page;
    page.resize(400, 300);
    auto* content = new QWidget;
    // The child paints its whole rectangle red, square corners included. Without that the corner
    // pixel would be clear even if nothing clipped it.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::red);
    content->setPalette(palette);
    auto* card = new GamifiedCard(content, QMargins(0, 0, 0, 0), QMargins(10, 10, 10, 10), &page);
    card->setGeometry(40, 40, 220, 160);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // The 10 px margins come off each side: 220 - 20 = 200 and 160 - 20 = 140.
    EXPECT_EQ(card->cardRect(), QRect(10, 10, 200, 140));
    EXPECT_EQ(content->geometry(), card->cardRect()) << "no padding: the child fills the card";
    const QImage face = renderedFace(*card);
    // The centre of the card. The next two points lie one pixel inside the box's corner and in the
    // middle of the left margin.
    EXPECT_EQ(face.pixelColor(110, 80), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(11, 11).alpha(), 0) << "the corner is cut from the child too";
    EXPECT_EQ(face.pixelColor(5, 80).alpha(), 0) << "the margin stays clear";

    // Looked up before the second card is added, while the first card is the only one on the page.
    auto* shadow = page.findChild<CastShadow*>();
    ASSERT_NE(shadow, nullptr);
    // The box is in the card's coordinates and the shadow in the page's, so it is moved by the
    // card's position to 50, 50.
    const QRect box = card->cardRect().translated(card->pos());
    // The shadow widget stays centred on the box; the drop of 4 px is part of the shadow's
    // description and not of its geometry.
    EXPECT_EQ(shadow->geometry().center() - box.center(), QPoint(0, 0));
    EXPECT_EQ(shadow->shadows(), (QList<BoxShadow>{{QColor(0, 0, 0, 0x40), {0, 4}, 12}}));

    auto* padded = new GamifiedCard(new QLabel(QStringLiteral("Rewards")), QMargins(16, 12, 16, 12), {}, &page);
    padded->setGeometry(40, 220, 200, 60);
    padded->show();
    // Applies the layout now. It would otherwise wait for the event loop, and the child would not
    // have its place yet.
    padded->layout()->activate();
    // The padding comes off the card's size: 200 - 32 = 168 wide and 60 - 24 = 36 high.
    EXPECT_EQ(padded->child()->geometry(), QRect(16, 12, 168, 36));
    const QImage paddedFace = renderedFace(*padded);
    // Row 4 lies in the 12 px of top padding, where the card's own face shows and not the label.
    EXPECT_EQ(paddedFace.pixelColor(100, 4).rgb(), AppColors::cardBackground().rgb());
}
