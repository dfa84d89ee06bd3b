/*
 * Tests subscriptions to Qt signals that can be paused, resumed and cancelled, a composite that
 * does this for several at once, and a value that signals its changes. Signals are emitted
 * directly, so a handler has run by the time emit returns, unless the subscription is paused and
 * keeps the event for later. A subscription ends by being cancelled or when its context object is
 * destroyed, and events still buffered are then dropped.
 */
#include "core/utils/clock.h"
#include "core/utils/composite_stream_subscription.h"
#include "core/utils/observable_value.h"
#include "core/utils/stream_subscription.h"
#include "tests/support/mark_when_done.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace belmiq;
using belmiq::testing::markWhenDone;

namespace {

// Has a signal with two arguments to listen to. Q_OBJECT in a source file needs the moc include at
// the end.
class Source : public QObject {
    Q_OBJECT
signals:
    void event(const QString& type, int value);
};

} // namespace

TEST(StreamSubscription, DeliversPausesBuffersAndCancels) {
    Source source;
    QObject context;
    QStringList seen;
    auto subscription = listen(&source, &Source::event, &context,
                               [&](const QString& type, int value) { seen << type + QString::number(value); });
    emit source.event("a", 1);
    subscription.pause();
    // Pauses are counted: two of them take two resumes, so after the first resume nothing is
    // delivered yet.
    subscription.pause();
    emit source.event("b", 2);
    emit source.event("c", 3);
    subscription.resume();
    EXPECT_TRUE(subscription.isPaused());
    EXPECT_EQ(seen, QStringList{"a1"});
    // The last resume delivers the buffered events before it returns, in the order they were
    // emitted.
    subscription.resume();
    EXPECT_EQ(seen, (QStringList{"a1", "b2", "c3"}));

    subscription.pause();
    emit source.event("d", 4);
    // Cancelling throws away the buffered "d", and the resume after it neither delivers that event
    // nor revives the subscription.
    subscription.cancel();
    subscription.resume();
    emit source.event("e", 5);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(subscription.isCancelled());
}

TEST(StreamSubscription, EndsWithItsContextBufferedEventsIncluded) {
    Source source;
    auto context = std::make_unique<QObject>();
    int seen = 0;
    auto subscription = listen(&source, &Source::event, context.get(), [&](const QString&, int) { ++seen; });
    subscription.pause();
    emit source.event("a", 1);
    // Destroyed while an event is buffered. The handler must run neither for that event on resume
    // nor for the new one.
    context.reset();
    subscription.resume();
    emit source.event("b", 2);
    EXPECT_EQ(seen, 0);
}

// A long-lived context (a service, a column's controller) subscribes again and again; what a
// cancelled subscription hung on it would pile up for as long as it lives.
TEST(StreamSubscription, ACancelledOneLeavesNothingOnItsContext) {
    Source source;
    QObject context;
    // Repeated on the same context, so that a connection left over from one round would be found.
    for (int round = 0; round < 3; ++round) {
        int seen = 0;
        auto subscription = listen(&source, &Source::event, &context, [&](const QString&, int) { ++seen; });
        emit source.event("a", round);
        EXPECT_EQ(seen, 1);
        subscription.cancel();
        // A disconnect that finds nothing to end returns false.
        EXPECT_FALSE(QObject::disconnect(&source, &Source::event, nullptr, nullptr));
        // Looks at the other end: watching for the end of the context takes a connection to its
        // destroyed signal, and that one must be gone as well.
        EXPECT_FALSE(QObject::disconnect(&context, &QObject::destroyed, nullptr, nullptr));
    }
}

TEST(CompositeStreamSubscription, ActsOnEveryInnerSubscription) {
    ManualClock clock;
    Source first, second;
    QObject context;
    QStringList seen;
    // Shared by both subscriptions, so the list shows the order in which their events arrive.
    const auto record = [&](const QString& type, int) { seen << type; };
    CompositeStreamSubscription all({listen(&first, &Source::event, &context, record),
                                     listen(&second, &Source::event, &context, record)});
    // The pause lasts until the given task completes, here after 100 ms on the manual clock; no
    // resume is called.
    all.pause(clock.delay(100));
    EXPECT_TRUE(all.isPaused());
    emit first.event("x", 0);
    emit second.event("y", 0);
    EXPECT_TRUE(seen.isEmpty());
    clock.advance(100);
    EXPECT_FALSE(all.isPaused());
    EXPECT_EQ(seen, (QStringList{"x", "y"}));

    // The flags are set when the futures complete. Both futures are requested before the cancel,
    // so neither may be done at that point.
    bool earlier = false, later = false;
    auto a = markWhenDone(all.asFuture(), earlier);
    auto b = markWhenDone(all.asFuture(), later);
    EXPECT_FALSE(earlier);
    all.cancel();
    // Every waiter completes, also one whose future a later call replaced.
    EXPECT_TRUE(earlier);
    EXPECT_TRUE(later);
    emit first.event("z", 0);
    EXPECT_EQ(seen.size(), 2);

    bool afterwards = false;
    // Asked for after the cancel, the future is already complete, so a late caller doesn't wait
    // forever.
    auto c = markWhenDone(all.asFuture(), afterwards);
    EXPECT_TRUE(afterwards);
}

TEST(ObservableValue, SignalsOnlyRealChanges) {
    ObservableValue<QString> status("offline");
    QSignalSpy changed(&status, &ObservableValueBase::changed);
    // Equal to the current value, so it emits nothing; the count of 1 below comes from "online".
    status.set("offline");
    status.set("online");
    EXPECT_EQ(status.value(), "online");
    EXPECT_EQ(changed.count(), 1);
}

#include "stream_subscription_test.moc"
