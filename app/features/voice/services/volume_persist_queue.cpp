/*
 * Delays volume writes per user with two maps under one key: the latest value and the id of its
 * running timer. Scheduling replaces both, and the timer or a flush ends in the same write step,
 * which clears them before calling the writer.
 */
#include "features/voice/services/volume_persist_queue.h"

#include "core/utils/clock.h"

namespace belmiq {

VolumePersistQueue::VolumePersistQueue(Writer writer, QObject* parent)
    : QObject(parent)
    , _writer(std::move(writer)) {}

// Drops values still pending without writing them, so flush has to run first if they matter.
VolumePersistQueue::~VolumePersistQueue() {
    for (int timer : std::as_const(_timers))
        Clock::instance().cancel(timer);
}

void VolumePersistQueue::schedule(const QString& userId, double volume) {
    _pending.insert(userId, volume);
    if (const auto running = _timers.find(userId); running != _timers.end())
        Clock::instance().cancel(*running);
    _timers.insert(userId, Clock::instance().singleShot(kDelayMs, this, [this, userId] { write(userId); }));
}

void VolumePersistQueue::write(const QString& userId) {
    if (const auto timer = _timers.find(userId); timer != _timers.end()) {
        Clock::instance().cancel(*timer);
        _timers.erase(timer);
    }
    const auto value = _pending.find(userId);
    if (value == _pending.end())
        return;
    const double volume = *value;
    _pending.erase(value);
    if (_writer)
        _writer(userId, volume);
}

void VolumePersistQueue::flush() {
    // A copy of the keys, because write erases from the map during the loop.
    const QStringList users = _pending.keys();
    for (const QString& userId : users)
        write(userId);
}

} // namespace belmiq
