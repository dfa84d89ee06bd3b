/*
 * Exercises the landing page's two action cards: the signals they emit, their hover fade and the
 * page's layout in a low window. Hover is simulated with events sent straight to a card, and the
 * fade advances only when a test moves the manual clock, so values partway through can be checked
 * without sleeping.
 */
#include "core/constants/app_colors.h"
#include "core/utils/clock.h"
#include "features/home/widgets/welcome_landing.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace belmiq;

namespace {

class WelcomeLandingTest : public ::testing::Test {
protected:
    // Installed before a test body creates its widgets, and removed only after they are gone,
    // since they are locals of that body.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    static void hover(QWidget* widget, bool in) {
        if (in) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
        }
    }

    ManualClock clock;
};

TEST_F(WelcomeLandingTest, EachCardRunsItsActionWhetherHoveredOrNot) {
    WelcomeLanding landing;
    landing.resize(900, 700);
    landing.show();
    QSignalSpy friends(&landing, &WelcomeLanding::findFriendsRequested);
    QSignalSpy discover(&landing, &WelcomeLanding::discoverServersRequested);

    EXPECT_EQ(landing.findFriendsCard()->label(), QStringLiteral("Find Friends"));
    EXPECT_EQ(landing.discoverServersCard()->label(), QStringLiteral("Discover Servers"));
    QTest::mouseClick(landing.findFriendsCard(), Qt::LeftButton);
    EXPECT_EQ(friends.size(), 1);
    EXPECT_EQ(discover.size(), 0);

    hover(landing.discoverServersCard(), true);
    // Clicks at a chosen point instead of the card's centre, which is the default, and does so
    // while the card is hovered.
    QTest::mouseClick(landing.discoverServersCard(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(discover.size(), 1);
    // The keyboard reaches the cards too.
    landing.discoverServersCard()->setFocus();
    QTest::keyClick(landing.discoverServersCard(), Qt::Key_Return);
    EXPECT_EQ(discover.size(), 2);
    EXPECT_EQ(friends.size(), 1);
}

TEST_F(WelcomeLandingTest, HoverFadesTheCardsFillAndBorderInAndOutOver150Ms) {
    CtaCard card(HomeIcon::explore);
    card.resize(340, 60);
    card.show();
    const QColor restFill = card.fillColour();
    const QColor restBorder = card.borderColour();
    EXPECT_EQ(restFill, AppColors::cardBackground());

    hover(&card, true);
    EXPECT_TRUE(card.isHovered());
    clock.advance(80);
    // 80 of 150 ms is about 0.53 on a straight line; the wide bounds leave room for an eased
    // curve.
    EXPECT_GT(card.hoverAmount(), 0.3);
    EXPECT_LT(card.hoverAmount(), 0.7);
    // 180 ms have now passed, more than the fade lasts, so the amount must stop at exactly 1.
    clock.advance(100);
    EXPECT_DOUBLE_EQ(card.hoverAmount(), 1.0);
    QColor hoverFill = AppColors::primary();
    hoverFill.setAlphaF(0.08f);
    EXPECT_NEAR(card.fillColour().alphaF(), hoverFill.alphaF(), 0.01);
    EXPECT_NE(card.borderColour(), restBorder);

    // Leaving halfway back in starts from where the fade is, not from the end.
    hover(&card, false);
    clock.advance(48);
    const double partway = card.hoverAmount();
    EXPECT_GT(partway, 0.5);
    EXPECT_LT(partway, 1.0);
    hover(&card, true);
    clock.advance(16);
    // On a straight line, 48 ms out leaves 1 - 48/150 = 0.68, and 16 ms back in gives about 0.79.
    // A fade restarted from 0 would be near 0.11 and fail here.
    EXPECT_GT(card.hoverAmount(), partway);
    hover(&card, false);
    clock.advance(200);
    EXPECT_DOUBLE_EQ(card.hoverAmount(), 0.0);
    // Exact equality, so a finished fade may leave no trace of the hover tint.
    EXPECT_EQ(card.fillColour(), restFill);
    EXPECT_EQ(card.borderColour(), restBorder);
}

TEST_F(WelcomeLandingTest, TheColumnStaysNarrowAndScrollsInALowWindow) {
    WelcomeLanding landing;
    landing.resize(1200, 180);
    landing.show();
    // Lets pending layout work run, so the widths and the scroll range below are final.
    QCoreApplication::processEvents();
    EXPECT_LE(landing.findFriendsCard()->width(), WelcomeLanding::kMaxWidth);
    // Guards against the opposite mistake, a column squeezed to almost nothing, which would also
    // pass the upper limit.
    EXPECT_GT(landing.findFriendsCard()->width(), 200);
    const auto* scroll = landing.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A maximum above 0 means the content is taller than the 180 pixel window and can be scrolled.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

} // namespace
