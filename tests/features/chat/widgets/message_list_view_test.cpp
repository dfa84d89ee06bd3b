/*
 * A virtualised message list is tested on its geometry, its selection, its clicks and the work it
 * does. Messages are made oldest first and turned into rows ordered newest first, so index 0 is
 * the row at the bottom of the view. Most tests fill an 800 x 600 list, scroll or change it, and
 * read row rectangles, work counters or repainted regions. Event filters record paints and moves,
 * and pending events must be run before a recording starts and again before it is read.
 */
#include "core/utils/clock.h"
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/message_list_view.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Counts from 09:00 UTC on a fixed day: 60 gives 09:01 and 86400 the same hour of the next day,
// which is how tests cross a day boundary.
QString listTimeAt(qint64 seconds) {
    return QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC).addSecs(seconds).toString(Qt::ISODate);
}

// Messages m0 (oldest) .. m<count-1>, one a minute, from two alternating authors, with bodies
// of one to three lines so rows differ in height.
QList<ChatMessage> listMessages(int count, int firstNumber = 0) {
    QList<ChatMessage> messages;
    // firstNumber lets a further page continue the numbering: 5 messages from 300 are m300 to
    // m304. The times go on with the numbers, so the pages join in order.
    for (int n = firstNumber; n < firstNumber + count; ++n) {
        QString body = QStringLiteral("message %1").arg(n);
        // The remainder sets the length: m3 has the short text alone, m4 one continuation and m5
        // two.
        for (int extra = 0; extra < n % 3; ++extra)
            body += QStringLiteral(" and a much longer continuation that wraps onto another line of the row");
        // The authors come in runs, four messages from ada and then three from bob, so there are
        // both grouped rows and changes of author.
        messages.append(ChatMessage(QStringLiteral("m%1").arg(n), "c1", n % 7 < 4 ? "ada" : "bob", body, listTimeAt(n * 60)));
    }
    return messages;
}

// Builds the rows anew from the whole list of messages, which are given oldest first. The label is
// cut from the ISO time: characters 11 to 15 of "2025-03-10T09:01:00Z" are "09:01".
NewestFirstRows listRowsOf(const QList<ChatMessage>& messages) {
    ChatRowInputs inputs;
    inputs.messages = messages;
    inputs.authorName = [](const ChatMessage& message) { return message.authorId; };
    inputs.timeLabel = [](const QString& createdAt) { return createdAt.mid(11, 5); };
    return buildChatRows(inputs);
}

class MessageListViewTest : public ::testing::Test {
protected:
    // The tests count on this size: 600 is the bottom edge, 300 the middle, and x positions are
    // measured against 800.
    void SetUp() override {
        list.resize(800, 600);
        list.show();
    }

    // Remembers the messages so that a test can join more to either end of them and show the
    // result.
    void show(const QList<ChatMessage>& messages) {
        shown = messages;
        list.setRows(listRowsOf(shown));
    }
    // A row that is not laid out fails the test here and yields -1, so the caller does not read an
    // empty optional.
    int topOf(const QString& key) {
        const std::optional<QRect> rect = list.rowRect(key);
        EXPECT_TRUE(rect.has_value()) << key.toStdString() << " is not laid out";
        return rect ? rect->top() : -1;
    }
    // A row whose box lies wholly inside the view.
    QString rowInView() {
        // The search runs from the newest row up and takes the first match. The 100 px kept free
        // at both edges leave room for small shifts; an empty key means that no row fits.
        for (const ChatListRow& row : list.rows())
            if (const std::optional<QRect> rect = list.rowRect(row.key); rect && rect->top() > 100 && rect->bottom() < 500)
                return row.key;
        return {};
    }

    MessageListView list;
    QList<ChatMessage> shown;
};

TEST_F(MessageListViewTest, StartsAtTheNewestRowAndFollowsNewRowsThere) {
    show(listMessages(50));
    // QRect::bottom() is the last pixel inside, so a row that touches the lower edge of the view
    // ends at 599.
    EXPECT_EQ(list.rowRect("m49")->bottom() + 1, 600);
    EXPECT_TRUE(list.isWithinFromBottom(0));

    show(shown + listMessages(1, 50));
    EXPECT_EQ(list.rowRect("m50")->bottom() + 1, 600);
}

TEST_F(MessageListViewTest, AnAnchoredRowStaysPutWhenRowsAreAddedBelowAndAbove) {
    // Starts at m100, which leaves the numbers below free for an older page.
    show(listMessages(200, 100));
    // A positive distance goes towards older rows, away from the bottom.
    list.scrollBy(1500);
    const QString anchored = rowInView();
    ASSERT_FALSE(anchored.isEmpty());
    const int before = topOf(anchored);

    show(shown + listMessages(5, 300)); // new messages below, out of view
    // One pixel of tolerance leaves room for rounding.
    EXPECT_NEAR(topOf(anchored), before, 1);

    show(listMessages(100, 0) + shown); // an older page above
    EXPECT_NEAR(topOf(anchored), before, 1);
    EXPECT_FALSE(list.isWithinFromBottom(100));
}

TEST_F(MessageListViewTest, AShortListStandsAtTheBottomAndCannotScroll) {
    show(listMessages(3));
    const int newestBottom = list.rowRect("m2")->bottom();
    // Tried in both directions: with too few rows to fill the view, neither may move them.
    list.scrollBy(400);
    list.scrollBy(-900);
    EXPECT_EQ(list.rowRect("m2")->bottom(), newestBottom);
    // With nothing to scroll, the list is at its top and its bottom at once.
    EXPECT_TRUE(list.isWithinFromTop(0));
    EXPECT_TRUE(list.isWithinFromBottom(0));
}

TEST_F(MessageListViewTest, ScrollingStopsAtTheOldestRow) {
    show(listMessages(40));
    // Far more than 40 rows can be high, so the scroll has to be clamped.
    list.scrollBy(1e6);
    EXPECT_EQ(list.rowRect("m0")->top(), 0);
    EXPECT_TRUE(list.isWithinFromTop(0));
    EXPECT_FALSE(list.isWithinFromBottom(300));
}

TEST_F(MessageListViewTest, RevealCentresARowAsFarAsTheEndsAllow) {
    show(listMessages(300));
    ASSERT_TRUE(list.revealRow("m120"));
    const QRect centred = *list.rowRect("m120");
    // The middle of a view 600 px high. m120 has enough rows on both sides to get there.
    EXPECT_NEAR(centred.center().y(), 300, 1);

    ASSERT_TRUE(list.revealRow("m299")); // the newest row cannot rise above the bottom edge
    EXPECT_EQ(list.rowRect("m299")->bottom() + 1, 600);
    ASSERT_TRUE(list.revealRow("m0")); // nor the oldest fall below the top
    EXPECT_EQ(list.rowRect("m0")->top(), 0);
    EXPECT_FALSE(list.revealRow("unknown"));
}

TEST_F(MessageListViewTest, SelectionRunsAcrossRowsWithoutTheirSeparatorsOrSystemRows) {
    // Three days: d1 on the first, the system row and d2 on the second, d3 on the third. The
    // selection therefore crosses a system row and day separators, none of which may appear in the
    // copied text.
    QList<ChatMessage> messages{ChatMessage("d1", "c1", "ada", "first day line", listTimeAt(0)),
                                ChatMessage("sys", "c1", "ada", "Ada pinned a message", listTimeAt(86400)),
                                ChatMessage("d2", "c1", "bob", "second day", listTimeAt(86400 + 60)),
                                ChatMessage("d3", "c1", "ada", "third day here", listTimeAt(2 * 86400))};
    messages[1].isSystem = true;
    show(messages);
    // The row's rectangle includes the separator and the content's does not, so the difference
    // proves that there is a separator to leave out.
    ASSERT_GT(list.rowRect("d3")->height(), list.contentRect("d3")->height()) << "d3 carries no day separator";

    // Offsets count characters in the row's text: 6 skips "first " in d1, and 5 ends after "third"
    // in d3.
    list.selectRange("d1", 6, "d3", 5);
    EXPECT_EQ(list.selectedText(), "day line\nsecond day\nthird");
    // The same range picked from its lower end.
    list.selectRange("d3", 5, "d1", 6);
    EXPECT_EQ(list.selectedText(), "day line\nsecond day\nthird");
    // Starting at the very end of a row would copy a leading newline: it is dropped.
    list.selectRange("d1", 14, "d2", 6);
    // "first day line" has 14 characters, so the range takes nothing from d1 and the first 6
    // characters of d2.
    EXPECT_EQ(list.selectedText(), "second");

    list.setSelectionEnabled(false); // narrow windows
    // Turning selection off also empties what was selected before.
    EXPECT_EQ(list.selectedText(), QString());
}

TEST_F(MessageListViewTest, DraggingSelectsFromOneBubbleIntoAnother) {
    // m3 is from ada, m4 and m5 are from bob, so the drag also crosses from one author to the
    // other.
    show(listMessages(6));
    const QRect upper = *list.contentRect("m3");
    const QRect lower = *list.contentRect("m5");
    // From the left of m3's text to the end of m5's text.
    QTest::mousePress(&list, Qt::LeftButton, {}, QPoint(69, upper.bottom() - 8));
    // x = 790 lies to the right of the text, so the selection runs to the end of the line at that
    // height, the last one of m5.
    QTest::mouseMove(&list, QPoint(790, lower.bottom() - 6));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(790, lower.bottom() - 6));
    const QString selected = list.selectedText();
    EXPECT_TRUE(selected.startsWith(QStringLiteral("message 3"))) << selected.toStdString();
    EXPECT_TRUE(selected.contains(QStringLiteral("\nmessage 4 and a much"))) << selected.toStdString();
    EXPECT_TRUE(selected.endsWith(QStringLiteral("of the row"))) << selected.toStdString();
}

TEST_F(MessageListViewTest, FiveThousandRowsCostOnlyTheRowsNearTheView) {
    show(listMessages(5000));
    // A row is at least one line of text high, so about 600 + 2 x 600 px of rows are near the view.
    constexpr int kBound = 100;
    // The first layout has no heights to reuse, so it may measure as many rows as it places. 100
    // rows in about 1800 px would mean rows of 18 px.
    MessageListView::WorkStats opened = list.lastLayoutStats();
    EXPECT_LE(opened.rowsPlaced, kBound);
    EXPECT_LE(opened.heightsMeasured, kBound);

    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    // 40 steps of 120 px cover 4800 px, several times the cached reach, so new rows must keep
    // coming in.
    for (int step = 0; step < 40; ++step) {
        list.scrollBy(120);
        const MessageListView::WorkStats stats = list.lastLayoutStats();
        EXPECT_LE(stats.rowsPlaced, kBound) << "step " << step;
        EXPECT_LE(stats.heightsMeasured, 10) << "step " << step; // only rows coming into the cache extent
        // Painting is forced here, because the painted row count belongs to the last paint and not
        // to the last layout.
        list.render(&frame);
        EXPECT_GT(list.lastPaintedRows(), 0);
        EXPECT_LE(list.lastPaintedRows(), 40) << "step " << step; // only rows that meet the view
    }
    // A relayout at a new width measures again only what is near the view.
    list.resize(700, 600);
    // The new width wraps the text differently, so the old heights no longer hold; even so, the
    // 5000 rows are not all measured again.
    EXPECT_LE(list.lastLayoutStats().heightsMeasured, kBound);
}

TEST_F(MessageListViewTest, RowsAheadOfTheViewAreMeasuredWhileIdleSoScrollingToThemMeasuresNothing) {
    show(listMessages(5000));
    list.scrollBy(600);
    // No event loop has run since the rows were set, so no idle pass can have measured ahead.
    EXPECT_GT(list.lastLayoutStats().heightsMeasured, 0) << "without idle time the step measures";

    // Starts at -1 so that the loop runs at least once, and ends when the count has not changed
    // over a wait of 20 ms.
    int measuredAhead = -1;
    while (measuredAhead != list.heightsMeasuredAhead()) {
        measuredAhead = list.heightsMeasuredAhead();
        QTest::qWait(20);
    }
    EXPECT_GT(measuredAhead, 0);
    // Two more views above and below the cache extent, each row at least one line high.
    EXPECT_LE(measuredAhead, 200) << "only rows near the view are measured ahead";
    // From 600 px above the bottom the steps lead to 1200, 1800, 600 and 0, so both directions are
    // covered within the measured reach.
    for (const int step : {600, 600, -1200, -600}) {
        list.scrollBy(step);
        EXPECT_EQ(list.lastLayoutStats().heightsMeasured, 0) << "a step of " << step << " px";
    }
}

// Rows move up out of the measured reach as live rows come at the bottom, none comes into it:
// after its own row, a live message leaves no idle pass behind on the interface thread.
TEST_F(MessageListViewTest, ALiveRowAtTheBottomOfAListMeasuredAheadLeavesNoIdlePass) {
    // With this clock timers fire when the test advances it, so idle passes can be counted and run
    // one by one.
    ManualClock clock;
    Clock::setInstance(&clock);
    // Restores the system clock even when an ASSERT leaves the test early. Declared after the
    // clock, it runs before the clock is destroyed.
    const QScopeGuard systemClock([] { Clock::setInstance(nullptr); });
    show(listMessages(2000));
    list.lastLayoutStats();
    ASSERT_GT(clock.pendingTimers(), 0) << "the rows above the view are to be measured while idle";
    // A pass may schedule the next one. The limit of 100 makes an endless chain fail the check
    // below instead of hanging.
    for (int pass = 0; pass < 100 && clock.pendingTimers() > 0; ++pass)
        clock.advance(0);
    ASSERT_EQ(clock.pendingTimers(), 0);
    const int measuredAhead = list.heightsMeasuredAhead();

    for (int n = 2000; n < 2005; ++n) {
        // The rows are rebuilt with the new message at the end of the messages, and the first of
        // them is its row, grouped as its neighbours require.
        shown += listMessages(1, n);
        list.insertRow(0, listRowsOf(shown).first());
        const QString key = QStringLiteral("m%1").arg(n);
        EXPECT_EQ(list.rowRect(key)->bottom() + 1, 600) << key.toStdString();
        // Checked without advancing the clock: a pass scheduled by the insertion would still be
        // pending.
        EXPECT_EQ(clock.pendingTimers(), 0) << key.toStdString();
    }
    EXPECT_EQ(list.heightsMeasuredAhead(), measuredAhead);
}

TEST_F(MessageListViewTest, BlockedAndSystemRowsReportTheirActions) {
    QList<ChatMessage> messages{ChatMessage("sys", "c1", "ada", "[thread:ab12:Plans]", listTimeAt(0)),
                                ChatMessage("hidden", "c1", "mallory", "spam", listTimeAt(60))};
    messages[0].isSystem = true;
    // Filled by hand instead of through listRowsOf(), as the blocked-author rule has to be set.
    ChatRowInputs inputs;
    inputs.messages = messages;
    inputs.isBlockedAuthor = [](const QString& author) { return author == u"mallory"; };
    list.setRows(buildChatRows(inputs));
    QSignalSpy threads(&list, &MessageListView::openThreadRequested);
    QSignalSpy reveals(&list, &MessageListView::revealBlockedRequested);

    const QRect blocked = *list.rowRect("hidden");
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(400, blocked.center().y())); // beside the button
    EXPECT_EQ(reveals.count(), 0);
    // 10 px inside a right margin of 16, so x = 774 hits the button at the end of the row. The
    // click at x = 400 on the same row must do nothing.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(800 - 16 - 10, blocked.center().y()));
    ASSERT_EQ(reveals.count(), 1);
    EXPECT_EQ(reveals[0][0].toString(), "hidden");

    const QRect system = *list.contentRect("sys");
    QTest::mouseClick(&list, Qt::LeftButton, {}, system.center());
    ASSERT_EQ(threads.count(), 1);
    // The id is the part between the colons of "[thread:ab12:Plans]".
    EXPECT_EQ(threads[0][0].toString(), "ab12");
}

// Rows added, replaced and taken away one at a time: the list's order and its key index stay
// those of the rows given, at either end and in the middle, and a row in view keeps its place.
TEST_F(MessageListViewTest, OneRowAtATimeKeepsOrderIndexAndTheRowInView) {
    show(listMessages(120));
    list.scrollBy(2000);
    const QString anchored = rowInView();
    ASSERT_FALSE(anchored.isEmpty());
    const int anchoredTop = topOf(anchored);
    QStringList expected;
    for (const ChatListRow& row : list.rows())
        expected << row.key;
    const auto rowOf = [](const QString& key, const QString& text) {
        const NewestFirstRows rows = listRowsOf({ChatMessage(key, "c1", "ada", text, listTimeAt(0))});
        return rows.first();
    };
    // act changes the list and expect makes the same change to a plain list of keys, which is then
    // the reference.
    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<void()> expect;
    };
    // The steps build on each other. Once "new-real" has gone from index 0, "mid" stands at 89, so
    // removing 90 takes the older row next to it and "mid" stays.
    const QList<Step> steps = {
        {"a newest row", [&] { list.insertRow(0, rowOf("new", "newest")); }, [&] { expected.prepend("new"); }},
        {"an oldest row", [&] { list.insertRow(int(list.rows().size()), rowOf("old", "oldest")); }, [&] { expected.append("old"); }},
        {"a row in the middle", [&] { list.insertRow(90, rowOf("mid", "middle")); }, [&] { expected.insert(90, "mid"); }},
        {"a replaced key", [&] { list.replaceRow(0, rowOf("new-real", "newest")); }, [&] { expected[0] = "new-real"; }},
        {"the newest row goes", [&] { list.removeRow(0); }, [&] { expected.removeAt(0); }},
        {"a middle row goes", [&] { list.removeRow(90); }, [&] { expected.removeAt(90); }},
        {"an old row goes", [&] { list.removeRow(100); }, [&] { expected.removeAt(100); }},
        {"the oldest row goes", [&] { list.removeRow(int(list.rows().size()) - 1); }, [&] { expected.removeLast(); }},
    };
    // Gathers the keys present after each step, so that a key removed earlier is still checked for
    // a stale index entry later on.
    QSet<QString> seen;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        step.expect();
        QStringList keys;
        for (const ChatListRow& row : list.rows())
            keys << row.key;
        ASSERT_EQ(keys, expected);
        // Each position is looked up, since one insertion or removal shifts the index of the rows
        // behind it.
        for (int i = 0; i < expected.size(); ++i)
            ASSERT_EQ(list.indexOf(expected[i]), i) << expected[i].toStdString();
        seen += QSet<QString>(expected.cbegin(), expected.cend());
        for (const QString& key : std::as_const(seen)) {
            if (!expected.contains(key)) {
                EXPECT_EQ(list.indexOf(key), -1) << key.toStdString() << " went";
            }
        }
        EXPECT_NEAR(topOf(anchored), anchoredTop, 1);
    }
}

// Records what a widget repaints.
class PaintRecorder : public QObject {
public:
    // The filter sees the widget's events before the widget does.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    // Adds up the regions of several paints. Returning false passes the event on, so the widget
    // still draws itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(MessageListViewTest, HoverRepaintsOnlyTheRowsWhoseHoverChanged) {
    show(listMessages(40));
    // Runs the first paint now, so that it is not recorded as an effect of the hover.
    QCoreApplication::processEvents();
    const QRect first = *list.rowRect("m38");
    const QRect second = *list.rowRect("m39");
    PaintRecorder recorder(&list);
    // Sends one move without buttons, lets the repaint happen and returns just the region painted
    // for it.
    const auto moveTo = [&](QPoint point) {
        recorder.painted = {};
        QMouseEvent move(QEvent::MouseMove, point, list.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &move);
        QCoreApplication::processEvents();
        return recorder.painted;
    };
    // Puts the hover on the first row; what that repaints does not matter here.
    moveTo(first.center());
    EXPECT_EQ(moveTo(first.center() + QPoint(1, 1)), QRegion()) << "a move inside one bubble";
    // The row that loses the hover and the one that gains it are repainted, and nothing between or
    // around them.
    EXPECT_EQ(moveTo(second.center()), QRegion(first) + QRegion(second));
    QEvent leave(QEvent::Leave);
    recorder.painted = {};
    QCoreApplication::sendEvent(&list, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.painted, QRegion(second));
}

} // namespace

namespace {

TEST_F(MessageListViewTest, AChangedRowRepaintsItselfWhileNothingInViewMovesAndNothingOutOfView) {
    show(listMessages(120));
    list.scrollBy(2000);
    QCoreApplication::processEvents();
    const QString inView = rowInView();
    ASSERT_FALSE(inView.isEmpty());
    const QRect inViewRect = *list.rowRect(inView);
    // Works on a copy of the row in the list. An empty text keeps the content, and the layout
    // stamp is renewed after the edits so that it reflects them.
    const auto changed = [&](const QString& key, const QString& timeLabel, const QString& text) {
        ChatListRow row = list.rows().at(list.indexOf(key));
        row.timeLabel = timeLabel;
        row.message.content = text.isEmpty() ? row.message.content : text;
        row.stampLayout();
        return row;
    };
    // A million seconds is more than eleven days after the start, later than the two hours the 120
    // messages span.
    const auto newRow = [](const QString& key) {
        return listRowsOf({ChatMessage(key, "c1", "ada", "newest", listTimeAt(1e6))}).first();
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        QRegion repainted;
    };
    // An empty region means that the step may not paint at all. The first three steps share the
    // row "live": it is inserted, replaced and removed. The growing row comes last, as it moves
    // other rows and so repaints the whole view, and inViewRect would no longer fit afterwards.
    const QList<Step> steps = {
        {"a new newest row below the view", [&] { list.insertRow(0, newRow("live")); }, {}},
        {"the newest row, out of view, replaced",
         [&] { list.replaceRow(0, changed("live", "23:59", {})); },
         {}},
        {"the newest row, out of view, goes", [&] { list.removeRow(0); }, {}},
        {"a row in view built again alike",
         [&] { list.replaceRow(list.indexOf(inView), list.rows().at(list.indexOf(inView))); },
         {}},
        {"a row in view looks different", [&] { list.invalidateRow(inView, false); }, QRegion(inViewRect)},
        {"a row in view changes at its height",
         [&] { list.replaceRow(list.indexOf(inView), changed(inView, "23:58", {})); }, QRegion(inViewRect)},
        {"a row in view grows",
         [&] {
             list.replaceRow(list.indexOf(inView),
                             changed(inView, "23:57", QStringLiteral("now with\nthree\nlines")));
         },
         QRegion(list.rect())},
    };
    PaintRecorder recorder(&list);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        recorder.painted = {};
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.painted, step.repainted);
    }
}

} // namespace

namespace {

// What the window shows of the list (its backing store on the offscreen platform), and what a
// paint of the whole list from scratch gives.
QImage shownImage(QWidget& widget) {
    // Reads back what is on the screen without asking the widget to paint. Both pictures are
    // converted to one format without alpha, so that they compare pixel by pixel.
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage paintedAfresh(QWidget& widget) {
    // grab() makes the widget paint itself completely into a pixmap.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(MessageListViewTest, RowsThatMoveAtTheBottomAreShiftedOnScreenAndOnlyWhatChangedIsDrawn) {
    show(listMessages(40));
    QCoreApplication::processEvents();
    const auto newRow = [](const QString& key, const QString& text) {
        return listRowsOf({ChatMessage(key, "c1", "bob", text, listTimeAt(1e6))}).first();
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // The list stays at the bottom throughout, so a change of the newest row's height moves the
    // older rows in view.
    const QList<Step> steps = {
        {"a new newest row", [&] { list.insertRow(0, newRow("live", "newest")); }},
        {"the newest row grows", [&] { list.replaceRow(0, newRow("live", "now with\nthree\nlines")); }},
        {"the newest row goes", [&] { list.removeRow(0); }},
        {"two rows arrive before a paint",
         [&] {
             // Both insertions happen before events are run, so their two shifts have to add up
             // correctly in one paint.
             list.insertRow(0, newRow("live2", "one"));
             list.insertRow(0, newRow("live3", "and\nanother"));
         }},
        {"a new row and its neighbour built again, in one batch",
         [&] {
             // The batch closes at the end of this lambda, which is before the events are run and
             // the picture is taken.
             const MessageListView::ChangeBatch batch(list);
             // Has a key and no message. It is replaced under the same key before the batch
             // closes, so it does not reach the screen.
             ChatListRow placeholder;
             placeholder.key = QStringLiteral("live4");
             list.insertRow(0, std::move(placeholder));
             // The placeholder took index 0, so the row that was the newest is now at 1.
             ChatListRow neighbour = list.rows().at(1);
             neighbour.timeLabel = QStringLiteral("23:59");
             neighbour.stampLayout();
             list.replaceRow(1, std::move(neighbour));
             list.replaceRow(0, newRow("live4", "the\nbatched\none"));
         }},
    };
    PaintRecorder recorder(&list);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        recorder.painted = {};
        step.act();
        QCoreApplication::processEvents();
        EXPECT_FALSE(recorder.painted.isEmpty());
        // Repainting the whole view would give 600 px; less than 300 shows that the older rows
        // were moved and not drawn again.
        EXPECT_LT(recorder.painted.boundingRect().height(), list.height() / 2) << "only the rows that changed";
        EXPECT_TRUE(list.isWithinFromBottom(0));
        // Compared last in the step, because grab() sends the list a paint event that the recorder
        // would count as well.
        EXPECT_EQ(shownImage(list), paintedAfresh(list)) << "the shifted rows stand where a full paint puts them";
    }
}

} // namespace

namespace {

// Counts the moves of a widget standing in the list's rows, which the list's shifts carry along.
class MoveCounter : public QObject {
public:
    explicit MoveCounter(QWidget* widget) { widget->installEventFilter(this); }
    int moves = 0;

protected:
    // Qt sends a move event when the position really changes, so the count is the number of shifts
    // the widget went through. The event is passed on.
    bool eventFilter(QObject*, QEvent* event) override {
        moves += event->type() == QEvent::Move ? 1 : 0;
        return false;
    }
};

TEST_F(MessageListViewTest, ChangesInOneBatchMoveTheRowsOnScreenOnce) {
    show(listMessages(40));
    // A child of the list laid exactly over the row m38, so that it has to travel with that row.
    QWidget inRow(&list);
    inRow.setGeometry(*list.rowRect(QStringLiteral("m38")));
    inRow.show();
    // Settles showing and placing the widget, so that the counter made below starts with no move
    // under way.
    QCoreApplication::processEvents();
    const QRect before = inRow.geometry();
    MoveCounter counter(&inRow);
    {
        // The braces set the life of the batch: the rows move when it is destroyed at the closing
        // one.
        const MessageListView::ChangeBatch batch(list);
        ChatListRow placeholder;
        placeholder.key = QStringLiteral("live");
        list.insertRow(0, std::move(placeholder));
        EXPECT_EQ(counter.moves, 0) << "nothing moves while the batch is open";
        list.replaceRow(0,
                        listRowsOf({ChatMessage("live", "c1", "bob", "one\ntwo", listTimeAt(1e6))}).first());
    }
    QCoreApplication::processEvents();
    // The insertion and the replacement each change the height below m38, yet they reach the
    // widget as a single move.
    EXPECT_EQ(counter.moves, 1);
    // The widget moved by exactly the distance its row did, with its size and x unchanged.
    EXPECT_EQ(inRow.geometry(),
              before.translated(0, list.rowRect(QStringLiteral("m38"))->top() - before.top()));
    // Guards against a comparison that would also hold if nothing had moved: a new row at the
    // bottom pushes m38 up.
    EXPECT_LT(inRow.geometry().top(), before.top());
}

} // namespace
