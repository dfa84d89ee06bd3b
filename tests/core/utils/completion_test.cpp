#include "core/utils/completion.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <QStringList>

using namespace belmiq;

namespace {

QCoro::Task<> waitAndNote(Completion event, QStringList* notes, QString name) {
    co_await event.wait();
    notes->append(name);
}

} // namespace

TEST(Completion, CompleteResumesEveryWaiterInOrderBeforeItReturns) {
    Completion event;
    QStringList notes;
    auto first = waitAndNote(event, &notes, "first");
    auto second = waitAndNote(event, &notes, "second");
    EXPECT_TRUE(notes.isEmpty());
    event.complete();
    EXPECT_EQ(notes, QStringList({"first", "second"}));
    event.complete();
    EXPECT_EQ(notes.size(), 2);
}

TEST(Completion, WaitsOnACompletedEventEndAtOnceAndLeaveItIntact) {
    // Each wait holds a share of the event; a share released twice would free it under
    // the copies still in use.
    Completion event;
    const Completion copy = event;
    event.complete();
    QStringList notes;
    for (int i = 0; i < 5; ++i)
        auto task = waitAndNote(copy, &notes, QString::number(i));
    EXPECT_EQ(notes.size(), 5);
    EXPECT_TRUE(event.isComplete());
    EXPECT_TRUE(copy.isComplete());
}
