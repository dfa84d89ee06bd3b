/*
 * Follows a centred column in a 400-high scroll area as hidden blocks below its form appear and
 * grow. The form's y position and the scroll range show when the column stays, lifts or starts to
 * scroll.
 */
#include "shared/widgets/steady_column.h"
#include "tests/support/wait.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

QWidget* block(QVBoxLayout* layout, int height, bool shown) {
    auto* widget = new QWidget;
    widget->setFixedHeight(height);
    // Hiding explicitly keeps the block hidden when its window is shown, and a hidden widget takes
    // no room in the layout.
    widget->setVisible(shown);
    layout->addWidget(widget);
    return widget;
}

TEST(SteadyColumnTest, WhatAppearsBelowMovesNothingUnlessItWouldRunPastTheBottom) {
    QScrollArea scroll;
    auto* column = new SteadyColumn(scroll);
    column->body()->setContentsMargins(0, 0, 0, 0);
    column->body()->setSpacing(0);
    QWidget* form = block(column->body(), 200, true);
    QWidget* line = block(column->body(), 40, false);
    QWidget* notice = block(column->body(), 100, false);
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.resize(300, 400);
    scroll.show();
    // The condition never holds, so the wait runs its full length while pending layout events are
    // handled.
    const auto settle = [] { waitUntil([] { return false; }, 20); };
    settle();
    ASSERT_EQ(form->y(), 100) << "centred";

    line->show();
    settle();
    EXPECT_EQ(form->y(), 100) << "a line that fits below moves nothing";

    notice->show();
    settle();
    // 200 + 40 + 100 = 340, which leaves 400 - 340 = 60 above the form. With the notice at 300 the
    // total is 540, 140 more than the viewport.
    EXPECT_EQ(form->y(), 60) << "what would run past the bottom lifts the column as far as it must";
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0);

    notice->setFixedHeight(300);
    settle();
    EXPECT_EQ(form->y(), 0);
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 140) << "taller than the viewport, it scrolls";
}

} // namespace
