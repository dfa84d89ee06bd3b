/*
 * Checks the geometry behind dragging the welcome box over its image, without any widget. The
 * first table gives a point in pixels and expects a resize with a handle, a move or nothing; the
 * second applies a drag to a fixed box in fractions of the image and expects the new edges. The
 * reach of a handle depends on mouse or finger, and close to the limits the rows come in pairs one
 * pixel apart.
 */
#include "features/servers/models/welcome_overlay_drag.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using Handle = WelcomeBoxHandle;
using Mode = WelcomeDragMode;

namespace {

// On a 400 x 300 image, the box from (100, 90) to (300, 210); on a 256 x 256 one, from
// (64, 96) to (192, 160), where every edge and handle lies on a whole pixel.
WelcomeOverlay wideBox() {
    // x and y are the centre, not the corner: 0.5 of 400 is 200, and half the width of 200 px on
    // either side gives 100 to 300.
    WelcomeOverlay overlay;
    overlay.x = 0.5;
    overlay.y = 0.5;
    overlay.width = 0.5;
    overlay.height = 0.4;
    return overlay;
}

// Used with kSquare for the edge cases. Halves and quarters of 256 are exact in floating point, so
// a point can lie precisely on an edge, with no rounding to push it in or out.
WelcomeOverlay exactBox() {
    WelcomeOverlay overlay;
    overlay.x = 0.5;
    overlay.y = 0.5;
    overlay.width = 0.5;
    overlay.height = 0.25;
    return overlay;
}

const QSizeF kSquare(256, 256);

// A box 30 px high: 60 x 30 at (170, 135).
WelcomeOverlay smallBox() {
    WelcomeOverlay overlay;
    overlay.x = 0.5;
    overlay.y = 0.5;
    overlay.width = 0.15;
    overlay.height = 0.1;
    return overlay;
}

struct HitCase {
    std::string name;
    WelcomeOverlay overlay;
    QPointF point;
    // True tests the mouse reach, false the wider finger reach.
    bool mouse;
    // An empty {} in a row stands for no hit at all.
    WelcomeOverlayHit expected;
    // Last in the struct so that rows can leave it out and get the 400 x 300 image; the exactBox
    // rows pass kSquare instead.
    QSizeF image = QSizeF(400, 300);
};

class WelcomeOverlayHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(WelcomeOverlayHitTest, AHandleInReachWinsThenTheBoxThenNothing) {
    const HitCase& c = GetParam();
    EXPECT_EQ(welcomeOverlayHit(c.overlay, c.point, c.image, c.mouse), c.expected);
}

// The reach outside the box is 14 px for a mouse and 26 px for a finger, measured in a straight
// line: 9.8 px both ways from a corner is about 13.9 px. Inside the small box the finger's reach
// drops to 10 px, which leaves room to move it. The box owns its left and top edges but not its
// right and bottom ones. In the tie, (54, 112) is about 18.9 px from both the top-left handle at
// (64, 96) and the left one at (64, 128).
INSTANTIATE_TEST_SUITE_P(
    Points, WelcomeOverlayHitTest,
    ::testing::Values(
        HitCase{"a mouse 14 px left of the left handle grabs it",
                wideBox(),
                {86, 150},
                true,
                {Mode::resize, Handle::left}},
        HitCase{"a mouse 15 px away does not", wideBox(), {85, 150}, true, {}},
        HitCase{"a finger grabs from 26 px", wideBox(), {74, 150}, false, {Mode::resize, Handle::left}},
        HitCase{"a finger 27 px away does not", wideBox(), {73, 150}, false, {}},
        HitCase{"a mouse 14 px above a corner, diagonally",
                wideBox(),
                {300 + 9.8, 90 - 9.8},
                true,
                {Mode::resize, Handle::topRight}},
        HitCase{"inside a wide box the mouse reach stays 14 px",
                wideBox(),
                {114, 150},
                true,
                {Mode::resize, Handle::left}},
        HitCase{"inside beyond reach moves the box", wideBox(), {115, 150}, true, {Mode::move, std::nullopt}},
        HitCase{"inside a 30 px high box a finger reaches 10 px",
                smallBox(),
                {180, 150},
                false,
                {Mode::resize, Handle::left}},
        HitCase{"and 11 px inside moves it", smallBox(), {181, 150}, false, {Mode::move, std::nullopt}},
        HitCase{"the left edge belongs to the box",
                exactBox(),
                {64, 112},
                true,
                {Mode::move, std::nullopt},
                kSquare},
        HitCase{"the top edge too", exactBox(), {100, 96}, true, {Mode::move, std::nullopt}, kSquare},
        HitCase{"the right edge does not", exactBox(), {192, 112}, true, {}, kSquare},
        HitCase{"the bottom edge neither", exactBox(), {100, 160}, true, {}, kSquare},
        HitCase{"equally near two handles the first in order wins",
                exactBox(),
                {54, 112},
                false,
                {Mode::resize, Handle::topLeft},
                kSquare},
        HitCase{"far outside is nothing", wideBox(), {20, 20}, false, {}}),
    belmiq::testing::NamedCase{});

struct ResizeCase {
    std::string name;
    Handle handle;
    // Built from two corners, top-left and bottom-right, not from a corner and a size.
    QPointF delta;
    QRectF expected;
};

class WelcomeBoxResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WelcomeBoxResizeTest, EdgesStayInTheImageAndTheBoxKeepsItsLeastSize) {
    const ResizeCase& c = GetParam();
    // The box spans 0.3 to 0.7 across and 0.4 to 0.6 down; each row starts from it afresh.
    const QRectF start(QPointF(0.3, 0.4), QPointF(0.7, 0.6));
    const QRectF resized = welcomeBoxResized(start, c.handle, c.delta);
    // Compared with a tolerance because sums of tenths are not exact in binary.
    EXPECT_NEAR(resized.left(), c.expected.left(), 1e-9);
    EXPECT_NEAR(resized.top(), c.expected.top(), 1e-9);
    EXPECT_NEAR(resized.right(), c.expected.right(), 1e-9);
    EXPECT_NEAR(resized.bottom(), c.expected.bottom(), 1e-9);
}

// A handle uses just the part of the drag along its own axis: the left one moved by (-0.1, 0.3)
// goes from 0.3 to 0.2 and the top stays. The dragged edge is held while the opposite one stays
// put: 0.3 + 0.9 = 1.2 is cut to 0.7 - 0.1 = 0.6, and 0.6 - 0.5 = 0.1 is raised to 0.4 + 0.08 =
// 0.48.
INSTANTIATE_TEST_SUITE_P(Drags, WelcomeBoxResizeTest,
                         ::testing::Values(ResizeCase{"the left handle follows the pointer",
                                                      Handle::left,
                                                      {-0.1, 0.3},
                                                      QRectF(QPointF(0.2, 0.4), QPointF(0.7, 0.6))},
                                           ResizeCase{"past the right edge it stops 0.1 before it",
                                                      Handle::left,
                                                      {0.9, 0},
                                                      QRectF(QPointF(0.6, 0.4), QPointF(0.7, 0.6))},
                                           ResizeCase{"and never leaves the image",
                                                      Handle::left,
                                                      {-0.9, 0},
                                                      QRectF(QPointF(0, 0.4), QPointF(0.7, 0.6))},
                                           ResizeCase{"the bottom stops 0.08 below the top",
                                                      Handle::bottom,
                                                      {0, -0.5},
                                                      QRectF(QPointF(0.3, 0.4), QPointF(0.7, 0.48))},
                                           ResizeCase{"the top stops 0.08 above the bottom",
                                                      Handle::top,
                                                      {0, 0.5},
                                                      QRectF(QPointF(0.3, 0.52), QPointF(0.7, 0.6))},
                                           ResizeCase{"a corner moves two edges, each held",
                                                      Handle::bottomRight,
                                                      {0.5, 0.5},
                                                      QRectF(QPointF(0.3, 0.4), QPointF(1, 1))},
                                           ResizeCase{
                                               "the top-left corner pulled inwards keeps the least size",
                                               Handle::topLeft,
                                               {1, 1},
                                               QRectF(QPointF(0.6, 0.52), QPointF(0.7, 0.6))}),
                         belmiq::testing::NamedCase{});

} // namespace
