/*
 * Drives a ChannelRowsView with synthetic mouse and key events and checks how a drag starts,
 * scrolls, lands or is cancelled. The fixture installs a ManualClock, so the timed scrolling waits
 * until a test advances it. A test shows its rows first, then presses and moves to start a drag,
 * and from there reads drag() and dropHint() for the state and signal spies for the outcome. Each
 * drag ends with a release or with Escape.
 */
#include "core/utils/clock.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_rows_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace belmiq {
namespace {

// The id doubles as key, title and channel name, so a test can find a row with rowRect("c1") and
// compare a hint's targetKey with the same string.
ChannelListRow dragTestChannel(const QString& id, bool voice = false,
                               std::optional<QString> category = std::nullopt) {
    ChannelListRow row;
    row.kind = ChannelListRow::Kind::channel;
    row.key = id;
    row.title = id;
    row.channel.id = id;
    row.channel.name = id;
    row.channel.type = voice ? QStringLiteral("voice") : QStringLiteral("text");
    row.channel.categoryId = std::move(category);
    row.voice = voice;
    row.managed = true;
    return row;
}

// The key joins both ids, as in "lounge/member:u1", so a person is looked up by channel and user
// together.
ChannelListRow dragTestMember(const QString& userId, const QString& channelId, bool draggable) {
    ChannelListRow row;
    row.kind = ChannelListRow::Kind::voiceMember;
    row.key = channelId + QStringLiteral("/member:") + userId;
    row.title = userId;
    row.channel.id = channelId;
    row.channel.type = QStringLiteral("voice");
    row.userId = userId;
    row.menuUserId = userId;
    row.memberDraggable = draggable;
    return row;
}

// The rows view alone, with rows made by hand and time moved by hand.
class ChannelRowsDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown() takes the clock out again while the fixture still exists, so the global
        // instance never points to a destroyed object.
        Clock::setInstance(&clock);
        view.resize(240, 200);
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    void show(QList<ChannelListRow> rows) {
        view.setRows(std::move(rows));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QWidget* viewport() { return view.viewport(); }
    // Presses on the row and moves straight down far enough to start a drag.
    void pickUp(const QString& key) {
        // Twelve pixels are enough to count as a drag and not as a click. The button is still down
        // when this returns, so the caller has to release it or cancel. The ASSERT ends only this
        // helper, not the test that called it.
        const QPoint at = view.rowRect(key).center();
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(viewport(), at + QPoint(0, 12));
        ASSERT_TRUE(view.drag()) << key.toStdString();
    }

    // Declared before the view, so it is destroyed after it.
    ManualClock clock;
    ChannelRowsView view;
};

TEST_F(ChannelRowsDragTest, HoldingADragAtAnEdgeScrollsToRowsOutOfSight) {
    QList<ChannelListRow> rows;
    for (int i = 0; i < 30; ++i)
        rows << dragTestChannel(QStringLiteral("c%1").arg(i));
    show(rows);
    QSignalSpy dropped(&view, &ChannelRowsView::channelDropped);
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rows must overflow the view";
    ASSERT_TRUE(view.rowRect("c29").top() > viewport()->height()) << "the last row starts out of sight";

    pickUp("c0");
    // Three pixels above the lower end and halfway across the 240 pixel width: still inside the
    // viewport, but close enough to the edge to scroll.
    const QPoint bottom(120, viewport()->height() - 3);
    QTest::mouseMove(viewport(), bottom);
    EXPECT_EQ(bar->value(), 0) << "no scrolling before the clock moves";
    clock.advance(5000);
    EXPECT_EQ(bar->value(), bar->maximum()) << "held at the bottom edge, it scrolls to the end";
    ASSERT_TRUE(view.dropHint());
    EXPECT_EQ(view.dropHint()->targetKey, "c29") << "the drop follows the rows under the still pointer";

    // In the middle it stops.
    QTest::mouseMove(viewport(), QPoint(120, viewport()->height() / 2));
    const int middle = bar->value();
    clock.advance(1000);
    EXPECT_EQ(bar->value(), middle);
    // Stopping means that the scroll timer is gone, not just that the bar stands still.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // At the top edge it goes back, and a drop lands where the pointer is.
    QTest::mouseMove(viewport(), QPoint(120, 2));
    clock.advance(200);
    EXPECT_LT(bar->value(), middle);
    ASSERT_TRUE(view.dropHint());
    // Copied before the release, which ends the drag. How far 200 ms scrolls is not fixed here, so
    // the expected index is worked out from the row the hint names.
    const ChannelRowDrop hint = *view.dropHint();
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(120, 2));
    ASSERT_EQ(dropped.count(), 1);
    // Counted among the channels other than the dragged "c0".
    const int expected =
        hint.targetKey.mid(1).toInt() - 1 + (hint.look == ChannelRowDrop::Look::barBelow ? 1 : 0);
    // With a hint on "c5", leaving "c0" out of the count puts that row at index 4. A bar below it
    // makes the result 5, any other look leaves it at 4.
    EXPECT_EQ(dropped.first().at(2).toInt(), expected) << hint.targetKey.toStdString();
    EXPECT_EQ(clock.pendingTimers(), 0) << "the drop ends the scrolling";
}

TEST_F(ChannelRowsDragTest, EscapeDropsNothing) {
    show({dragTestChannel("c1"), dragTestChannel("c2"), dragTestChannel("c3")});
    QSignalSpy dropped(&view, &ChannelRowsView::channelDropped);
    pickUp("c1");
    QTest::mouseMove(viewport(), view.rowRect("c3").center());
    ASSERT_TRUE(view.dropHint());
    QTest::keyClick(&view, Qt::Key_Escape);
    // Both are cleared while the left button is still down, so the release that follows must find
    // no drag to finish.
    EXPECT_FALSE(view.drag());
    EXPECT_FALSE(view.dropHint());
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, view.rowRect("c3").center());
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(ChannelRowsDragTest, APersonGoesOnlyToAnotherVoiceChannel) {
    show({dragTestChannel("text"), dragTestChannel("lounge", true), dragTestMember("u1", "lounge", true),
          dragTestMember("u2", "lounge", false), dragTestChannel("stage", true)});
    QSignalSpy moved(&view, &ChannelRowsView::voiceMemberDropped);
    QSignalSpy channels(&view, &ChannelRowsView::channelDropped);

    // A row the member rows did not make draggable starts nothing.
    const QPoint u2 = view.rowRect("lounge/member:u2").center();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, u2);
    QTest::mouseMove(viewport(), u2 + QPoint(0, 12));
    EXPECT_FALSE(view.drag());
    // Released here so that the press in pickUp() starts with no button held.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, u2 + QPoint(0, 12));

    pickUp("lounge/member:u1");
    // The first is not a voice channel and the second is the one u1 already sits in.
    for (const char* refused : {"text", "lounge"}) {
        QTest::mouseMove(viewport(), view.rowRect(refused).center());
        EXPECT_FALSE(view.dropHint()) << refused;
    }
    QTest::mouseMove(viewport(), view.rowRect("stage").center());
    ASSERT_TRUE(view.dropHint());
    // The target is the channel itself and not a place between two rows, hence a frame and not a
    // bar.
    EXPECT_EQ(view.dropHint()->look, ChannelRowDrop::Look::frame);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, view.rowRect("stage").center());
    ASSERT_EQ(moved.count(), 1);
    // The spy keeps signal arguments as QVariants: first who is dragged and from where, then the
    // target channel.
    const auto member = moved.first().at(0).value<VoiceMemberDrag>();
    EXPECT_EQ(member.userId, "u1");
    EXPECT_EQ(member.fromChannelId, "lounge");
    EXPECT_EQ(moved.first().at(1).value<Channel>().id, "stage");
    EXPECT_EQ(channels.count(), 0);
}

} // namespace
} // namespace belmiq
