/*
 * Sends real wheel, mouse and pinch events to a shown picture and checks where it ends up. A
 * transformation on top of the fitted position holds both zoom and pan, so identity means fitted
 * and a scale of 1 is the fitted size, not the file's own pixels. Zooming keeps the point under
 * the pointer in place, except along a side shorter than the view, which stays centred. The tests
 * share one 300 by 300 view, and their numbers follow from its fitted picture of 300 by 150.
 */
#include "shared/widgets/zoom_transform.h"
#include "shared/widgets/zoomable_picture.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::pngBytes;
using belmiq::testing::waitUntil;

namespace {

// A red picture twice as wide as high in a square view: fitted, it fills the width and leaves
// bands above and below.
class ZoomablePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImageRequest request;
        request.url = QStringLiteral("portrait.png");
        request.bytes = pngBytes(QSize(400, 200), Qt::red);
        request.cacheKey = QStringLiteral("zoomable-test");
        view = std::make_unique<ZoomablePicture>(request);
        view->resize(300, 300);
        view->show();
        // The fitted rectangle is empty until the picture's size is known, so no test may send
        // input before this.
        ASSERT_TRUE(waitUntil([&] { return !view->fittedRect().isEmpty(); }));
    }
    void wheel(QPointF at, int notches) {
        // Qt reports 120 per wheel notch. All notches travel in one event, so a large count tests
        // the limits in a single step.
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    }
    void drag(QPoint from, QPoint to) {
        // The pointer stops halfway before reaching the end, so the pan has to add up over several
        // moves.
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view.get(), (from + to) / 2);
        QTest::mouseMove(view.get(), to);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
    }
    double scale() const { return largestScaleOf(view->transformation()); }
    // The picture's own point shown under `at`.
    QPointF pictureAt(QPointF at) const { return view->transformation().inverted().map(at); }
    QColor paintedAt(QPoint at) const {
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Drawing without the window background leaves unpainted pixels transparent, which is how
        // the tests tell an empty band from the picture.
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(at);
    }

    std::unique_ptr<ZoomablePicture> view;
};

} // namespace

TEST_F(ZoomablePictureTest, ThePictureOpensFittedWhole) {
    // 400 by 200 shrinks by 0.75 to 300 by 150, and the remaining 150 px of height are split into
    // 75 above and below.
    EXPECT_EQ(view->fittedRect(), QRectF(0, 75, 300, 150));
    EXPECT_EQ(paintedAt(QPoint(150, 150)), QColor(Qt::red));
    EXPECT_EQ(paintedAt(QPoint(150, 40)).alpha(), 0) << "the band above the picture stays clear";
}

TEST_F(ZoomablePictureTest, TheWheelZoomsAboutThePointerWithinItsBounds) {
    const QPointF pointer(100, 140);
    const QPointF under = pictureAt(pointer);
    wheel(pointer, 1);
    EXPECT_NEAR(scale(), 1.15, 1e-9);
    // Only x is compared: the picture is now 172.5 px high and held at the centre, so the point at
    // y = 140 moves to 138.5.
    EXPECT_NEAR(pictureAt(pointer).x(), under.x(), 1e-6) << "the point under the pointer stays there";
    EXPECT_DOUBLE_EQ(view->shownRect().center().y(), 150) << "while lower than the view, it stays centred";

    wheel(pointer, 40);
    // 41 notches of 1.15 would multiply to about 300, far past the limit.
    EXPECT_DOUBLE_EQ(scale(), ZoomablePicture::kMaxScale);
    wheel(pointer, -80);
    EXPECT_DOUBLE_EQ(scale(), 1.0) << "never smaller than fitted";
    EXPECT_EQ(view->shownRect(), view->fittedRect()) << "and back where it was fitted";
}

TEST_F(ZoomablePictureTest, ADragPansTheZoomedPictureUpToItsEdges) {
    drag(QPoint(150, 150), QPoint(250, 200));
    EXPECT_EQ(view->shownRect(), view->fittedRect()) << "a fitted picture has nowhere to go";

    wheel(QPointF(150, 150), 10); // about 4x: 1200 by 600
    // Both sides must exceed the view, or the drag below could not move the picture down or up.
    ASSERT_GT(view->shownRect().height(), view->height());
    const QPointF before = view->shownRect().topLeft();
    drag(QPoint(150, 150), QPoint(170, 140));
    EXPECT_EQ(view->shownRect().topLeft(), before + QPointF(20, -10));

    // Farther than the 900 by 300 px it is larger than the view.
    for (int stroke = 0; stroke < 5; ++stroke)
        drag(QPoint(10, 10), QPoint(290, 290));
    EXPECT_EQ(view->shownRect().topLeft(), QPointF(0, 0)) << "its top left corner stops at the view's";
    EXPECT_EQ(paintedAt(QPoint(2, 2)), QColor(Qt::red));
    for (int stroke = 0; stroke < 5; ++stroke)
        drag(QPoint(290, 290), QPoint(10, 10));
    // A QRectF's bottom right is its true edge, so it equals the view's size with no pixel taken
    // off.
    EXPECT_EQ(view->shownRect().bottomRight(), QPointF(300, 300)) << "and so does its bottom right";
}

TEST_F(ZoomablePictureTest, ASideShorterThanTheViewStaysCentred) {
    const QPointF pointer(60, 100);
    const QPointF under = pictureAt(pointer);
    wheel(pointer, 3); // about 1.5x: 456 by 228, still lower than the view
    ASSERT_LT(view->shownRect().height(), view->height());
    EXPECT_DOUBLE_EQ(view->shownRect().center().y(), 150);
    // The left edge goes to about -31 and the right to about 425, so neither edge limits the zoom
    // across.
    EXPECT_NEAR(pictureAt(pointer).x(), under.x(), 1e-6) << "across, the zoom keeps to the pointer";
}

TEST_F(ZoomablePictureTest, APinchZoomsAboutItsCentre) {
    const QPointF centre(200, 150);
    const QPointF under = pictureAt(centre);
    // The gesture's value is a change in scale, not a factor: 0.5 takes the scale from 1 to 1 +
    // 0.5.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre,
                              centre, view->mapToGlobal(centre), 0.5, QPointF());
    QApplication::sendEvent(view.get(), &pinch);
    EXPECT_NEAR(scale(), 1.5, 1e-9);
    EXPECT_NEAR(pictureAt(centre).x(), under.x(), 1e-6);
}

TEST_F(ZoomablePictureTest, ADoubleClickFitsThePictureAgain) {
    wheel(QPointF(60, 100), 6);
    // Shifts the picture as well, so the double click has both a zoom and a pan to undo.
    drag(QPoint(100, 100), QPoint(160, 130));
    ASSERT_GT(scale(), 1.0);
    // Clicks away from the point zoomed about, since the reset must not depend on where it lands.
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
    EXPECT_TRUE(view->transformation().isIdentity());
    EXPECT_EQ(view->shownRect(), view->fittedRect());
}
