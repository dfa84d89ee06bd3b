#include "core/utils/reveal_list_item.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A list of 100 rows of 40 px in which only the rows near the viewport are "built", like a
// lazily built list.
class LazyList : public ::testing::Test {
protected:
    LazyList() {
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

    RevealListTarget target(int index) {
        RevealListTarget t;
        t.isGone = [this] { return gone; };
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

    int centreOf(int index) const {
        const QWidget* row = rows.at(index);
        return row->mapTo(area.viewport(), QPoint(0, 0)).y() + row->height() / 2;
    }

    static constexpr int rowCount = 100;
    static constexpr int rowHeight = 40;
    QScrollArea area;
    QList<QWidget*> rows;
    bool gone = false;
};

} // namespace

TEST_F(LazyList, ABuiltTargetIsAnimatedToTheMiddle) {
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(QCoro::waitFor(revealListItem(target(6))));
    EXPECT_GE(elapsed.elapsed(), 250);
    EXPECT_NEAR(centreOf(6), area.viewport()->height() / 2, 1);
}

TEST_F(LazyList, AFarTargetIsReachedByJumping) {
    EXPECT_TRUE(QCoro::waitFor(revealListItem(target(80))));
    EXPECT_NEAR(centreOf(80), area.viewport()->height() / 2, 1);
    // And back up.
    EXPECT_TRUE(QCoro::waitFor(revealListItem(target(3))));
    EXPECT_NEAR(centreOf(3), area.viewport()->height() / 2, 1);
}

TEST_F(LazyList, GivesUpWithoutScrolling) {
    EXPECT_FALSE(QCoro::waitFor(revealListItem(target(-1))));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    gone = true;
    EXPECT_FALSE(QCoro::waitFor(revealListItem(target(50))));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST_F(LazyList, GivesUpWhenTheListStopsMoving) {
    RevealListTarget never = target(50);
    never.built = [](int) -> QWidget* { return nullptr; };
    EXPECT_FALSE(QCoro::waitFor(revealListItem(never)));
    EXPECT_EQ(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
}
