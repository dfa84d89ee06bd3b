/*
 * Checks that revealListItem scrolls a list until a wanted row stands in the middle of the
 * viewport, and that it ends with false when it can't. The fixture installs a manual clock as the
 * global one and describes its list through the callbacks of a RevealListTarget. A reveal runs as
 * a detached coroutine that leaves its answer in an optional, while the test moves the clock and
 * waits for that optional to fill. The clock must be installed before a reveal starts.
 */
#include "core/utils/clock.h"
#include "core/utils/reveal_list_item.h"
#include "tests/support/wait.h"

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Takes the task by value so that it lives in this frame while it runs. The result is a reference
// and must outlive the coroutine; it stays empty until the reveal ends.
QCoro::Task<> keepRevealResult(QCoro::Task<bool> reveal, std::optional<bool>& result) {
    result = co_await std::move(reveal);
}

// A list of 100 rows of 40 px in which only the rows near the viewport are "built", like a
// lazily built list. The animation runs on a manual clock.
class LazyList : public ::testing::Test {
protected:
    LazyList() {
        Clock::setInstance(&clock);
        // The layout hands the rows to content and setWidget hands content to the area, so the
        // pointers in rows are borrowed and die with the area.
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < rowCount; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(rowHeight);
            layout->addWidget(row);
            rows.append(row);
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        area.show();
    }
    ~LazyList() override { Clock::setInstance(nullptr); }

    // Runs a reveal to its end, moving the clock a frame at a time while it waits.
    bool reveal(RevealListTarget target) {
        // Clears the answer of an earlier reveal, which would otherwise end the wait at once.
        revealed.reset();
        keepRevealResult(revealListItem(std::move(target)), revealed);
        const bool ended = belmiq::testing::waitUntil([&] {
            clock.advance(16);
            return revealed.has_value();
        });
        // The order matters: after a time-out revealed is empty and must not be dereferenced.
        return ended && *revealed;
    }

    RevealListTarget target(int index) {
        RevealListTarget t;
        t.isGone = [this] { return gone; };
        // Answers from the current scroll position, with two rows to spare on both sides. At
        // position 0 and a viewport 198 px high, last is 198 / 40 + 2 = 6, so row 6 is built and
        // row 50 is not.
        t.built = [this](int i) -> QWidget* {
            const int first = area.verticalScrollBar()->value() / rowHeight - 2;
            const int last = (area.verticalScrollBar()->value() + area.viewport()->height()) / rowHeight + 2;
            return i >= first && i <= last ? rows.at(i) : nullptr;
        };
        t.scrollArea = &area;
        t.targetIndex = [index] { return index; };
        t.itemCount = [] { return rowCount; };
        return t;
    }

    // Measured in viewport coordinates, so the result changes as the list scrolls.
    int centreOf(int index) const {
        const QWidget* row = rows.at(index);
        return row->mapTo(area.viewport(), QPoint(0, 0)).y() + row->height() / 2;
    }

    static constexpr int rowCount = 100;
    static constexpr int rowHeight = 40;
    ManualClock clock;
    // Outlives the list: a reveal still running ends when the list goes, and writes here.
    std::optional<bool> revealed;
    QScrollArea area;
    QList<QWidget*> rows;
    bool gone = false;
};

} // namespace

TEST_F(LazyList, ABuiltTargetIsAnimatedToTheMiddleIn300Ms) {
    // Starts the reveal without the fixture's helper, since that moves the clock by itself and
    // this test needs exact times.
    keepRevealResult(revealListItem(target(6)), revealed);
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return clock.pendingTimers() == 1; })) << "the animation started";
    QScrollBar* bar = area.verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    clock.advance(150);
    const int halfway = bar->value();
    EXPECT_GT(halfway, 0);
    // 150 + 149 = 299 ms, one short of the end, so the bar has moved on but there is no answer
    // yet.
    clock.advance(149);
    EXPECT_GT(bar->value(), halfway);
    EXPECT_FALSE(revealed.has_value());
    clock.advance(16); // the first frame at or after 300 ms ends it
    ASSERT_TRUE(revealed.has_value());
    EXPECT_TRUE(*revealed);
    // Row 6 has its centre at 6 * 40 + 20 = 260 px in the content. The tolerance of one pixel
    // covers the halving of an odd height.
    EXPECT_NEAR(centreOf(6), area.viewport()->height() / 2, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(LazyList, TheRevealEndsWhenTheListGoesMidAnimation) {
    auto* list = new QScrollArea;
    auto* content = new QWidget;
    content->setFixedHeight(2000);
    auto* row = new QWidget(content);
    row->setGeometry(0, 600, 100, 40);
    list->setWidget(content);
    list->resize(300, 200);
    list->show();
    RevealListTarget t;
    // Stays false throughout, so the reveal has to notice the deleted scroll area itself.
    t.isGone = [] { return false; };
    t.built = [row](int) { return row; };
    t.scrollArea = list;
    t.targetIndex = [] { return 0; };
    t.itemCount = [] { return 1; };
    keepRevealResult(revealListItem(t), revealed);
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return clock.pendingTimers() == 1; }));
    clock.advance(100);
    // Takes content and row along, so the pointer that built returns must not be used from here
    // on.
    delete list;
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return revealed.has_value(); })) << "no reveal hangs on a gone list";
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(LazyList, AFarTargetIsReachedByJumping) {
    // Row 80 starts 3200 px down and is not built at first, so the list has to be scrolled before
    // there is a widget to centre.
    EXPECT_TRUE(reveal(target(80)));
    EXPECT_NEAR(centreOf(80), area.viewport()->height() / 2, 1);
    // And back up.
    EXPECT_TRUE(reveal(target(3)));
    EXPECT_NEAR(centreOf(3), area.viewport()->height() / 2, 1);
}

TEST_F(LazyList, GivesUpWithoutScrolling) {
    EXPECT_FALSE(reveal(target(-1)));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    // Set before the reveal starts; the target reads the flag through its callback at the time of
    // the call.
    gone = true;
    EXPECT_FALSE(reveal(target(50)));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST_F(LazyList, GivesUpWhenTheListStopsMoving) {
    RevealListTarget never = target(50);
    // With no row ever built, the reveal scrolls down until the bar is at its maximum, and the
    // lack of further movement ends it.
    never.built = [](int) -> QWidget* { return nullptr; };
    EXPECT_FALSE(reveal(never));
    EXPECT_EQ(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
}
