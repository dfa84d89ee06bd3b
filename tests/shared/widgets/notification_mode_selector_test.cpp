/*
 * Checks a three-stop selector by sampling pixels of its painted track and by clicking its stops.
 * The fixture builds the selector on the middle stop and collects the modes it reports. A click is
 * just a request: the fill and the checked stop change when the host calls setMode, which the test
 * does last.
 */
#include "core/constants/app_colors.h"
#include "shared/widgets/notification_mode_selector.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Compares channel by channel with a tolerance of 8 levels, so small rounding in painting does not
// matter: a red of 100 matches 92 to 108.
bool isPrimary(const QColor& painted) {
    const QColor primary = AppColors::primary();
    return std::abs(painted.red() - primary.red()) <= 8 && std::abs(painted.green() - primary.green()) <= 8 &&
           std::abs(painted.blue() - primary.blue()) <= 8;
}

class NotificationModeSelectorTest : public ::testing::Test {
protected:
    // The callback records into the list declared next, which is constructed later, so this relies
    // on no report during construction.
    NotificationModeSelector selector{NotificationMode::mentionsOnly,
                                      [this](NotificationMode mode) { chosen.push_back(mode); }};
    std::vector<NotificationMode> chosen;

    QColor at(const QImage& painted, QPoint point) const {
        // Grabbed images are in device pixels and the points in logical ones. At a ratio of 2, the
        // point 10, 20 is read at 20, 40.
        const qreal ratio = painted.devicePixelRatio();
        return painted.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
    }
    // A point of the stop's circle that its glyph leaves alone.
    QPoint insideStop(NotificationMode mode) const {
        return selector.stop(mode)->geometry().center() + QPoint(0, 7);
    }
    // Halfway between the centres of two neighbouring stops, where the connecting bar is painted
    // and no circle covers it.
    QPoint barBetween(NotificationMode from, NotificationMode to) const {
        return (selector.stop(from)->geometry().center() + selector.stop(to)->geometry().center()) / 2;
    }
};

} // namespace

TEST_F(NotificationModeSelectorTest, FillsTheTrackUpToTheChosenStopAndKeepsTheChosenOneStill) {
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
    EXPECT_EQ(selector.width(), NotificationModeSelector::kWidth);
    const QImage painted = selector.grab().toImage();
    EXPECT_TRUE(isPrimary(at(painted, insideStop(NotificationMode::all))));
    EXPECT_TRUE(isPrimary(at(painted, insideStop(NotificationMode::mentionsOnly))));
    EXPECT_FALSE(isPrimary(at(painted, insideStop(NotificationMode::muted))));
    EXPECT_TRUE(isPrimary(at(painted, barBetween(NotificationMode::all, NotificationMode::mentionsOnly))));
    // The fill ends at the chosen stop, so the bar after it stays unfilled.
    EXPECT_FALSE(isPrimary(at(painted, barBetween(NotificationMode::mentionsOnly, NotificationMode::muted))));
    EXPECT_TRUE(selector.stop(NotificationMode::mentionsOnly)->isChecked());

    QTest::mouseClick(selector.stop(NotificationMode::mentionsOnly), Qt::LeftButton);
    EXPECT_TRUE(chosen.empty()) << "the chosen stop does not react";
    QTest::mouseClick(selector.stop(NotificationMode::all), Qt::LeftButton);
    QTest::mouseClick(selector.stop(NotificationMode::muted), Qt::LeftButton);
    EXPECT_EQ(chosen, (std::vector{NotificationMode::all, NotificationMode::muted}));
    EXPECT_EQ(selector.mode(), NotificationMode::mentionsOnly) << "the host moves it, not a click";
    // The clicked stop must not check itself, or the buttons would disagree with the mode.
    EXPECT_FALSE(selector.stop(NotificationMode::all)->isChecked());

    selector.setMode(NotificationMode::muted);
    // The image is a snapshot, so a new one is grabbed after the change.
    const QImage moved = selector.grab().toImage();
    EXPECT_TRUE(isPrimary(at(moved, insideStop(NotificationMode::muted))));
    EXPECT_TRUE(isPrimary(at(moved, barBetween(NotificationMode::mentionsOnly, NotificationMode::muted))));
    EXPECT_TRUE(selector.stop(NotificationMode::muted)->isChecked());
}
