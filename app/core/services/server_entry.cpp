#include "core/services/server_entry.h"

#include "core/utils/clock.h"
#include "core/utils/completion.h"

#include <QHash>
#include <QList>
#include <memory>
#include <optional>
#include <utility>

namespace belmiq {

namespace {

// One waiter per server id; every wait for it completes its own event with it.
struct Waiter {
    bool done = false;
    QList<Completion> waits;
    QList<int> timers;
};

struct EntryState {
    QHash<QString, std::shared_ptr<Waiter>> waiting;
    std::optional<QString> readyId;
    qint64 readyAtMs = 0;
};

EntryState& entry() {
    static EntryState state;
    return state;
}

} // namespace

QCoro::Task<> ServerEntry::waitReady(QString serverId) {
    EntryState& state = entry();
    Clock& clock = Clock::instance();
    if (state.readyId == serverId && clock.monotonicMs() - state.readyAtMs < kLateWindowMs) {
        state.readyId.reset();
        co_return;
    }
    std::shared_ptr<Waiter>& slot = state.waiting[serverId];
    if (!slot)
        slot = std::make_shared<Waiter>();
    const std::shared_ptr<Waiter> waiter = slot;
    Completion mine;
    waiter->waits.append(mine);
    const std::weak_ptr<Waiter> weak = waiter;
    waiter->timers.append(clock.singleShot(kTimeoutMs, nullptr, [serverId, weak, mine]() mutable {
        const std::shared_ptr<Waiter> timedOut = weak.lock();
        EntryState& now = entry();
        if (timedOut && now.waiting.value(serverId) == timedOut)
            now.waiting.remove(serverId);
        mine.complete();
    }));
    co_await mine.wait();
}

void ServerEntry::markReady(const QString& serverId) {
    EntryState& state = entry();
    const std::shared_ptr<Waiter> waiter = state.waiting.take(serverId);
    if (!waiter || waiter->done) {
        state.readyId = serverId;
        state.readyAtMs = Clock::instance().monotonicMs();
        return;
    }
    waiter->done = true;
    for (const int timer : std::as_const(waiter->timers))
        Clock::instance().cancel(timer);
    for (Completion wait : std::as_const(waiter->waits))
        wait.complete();
}

void ServerEntry::reset() {
    EntryState& state = entry();
    const QHash<QString, std::shared_ptr<Waiter>> waiting = std::exchange(state.waiting, {});
    state = EntryState();
    // Nobody is left hanging.
    for (const std::shared_ptr<Waiter>& waiter : waiting) {
        for (const int timer : std::as_const(waiter->timers))
            Clock::instance().cancel(timer);
        for (Completion wait : std::as_const(waiter->waits))
            wait.complete();
    }
}

} // namespace belmiq
