#pragma once

#include "core/utils/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <utility>

namespace belmiq {

// Settles once `done` holds, checked whenever the watched object signals, or when the time is up.
// It belongs to the waiting coroutine, so a watched object that goes away only ends the wait early.
class RoomConditionWait : public QObject {
    Q_OBJECT
public:
    explicit RoomConditionWait(std::function<bool()> done)
        : _done(std::move(done)) {}
    void check() {
        if (!_settled && _done())
            settle();
    }
    void settle() {
        if (std::exchange(_settled, true))
            return;
        emit settled();
    }
    bool isSettled() const { return _settled; }

signals:
    void settled();

private:
    std::function<bool()> _done;
    bool _settled = false;
};

// Waits until `done` holds, checked whenever `object` emits `signal`, for at most `timeoutMs`;
// whether it holds at the end (false when `object` went away).
template <typename T, typename Signal>
QCoro::Task<bool> roomWaitFor(T* object, Signal signal, std::function<bool()> done, qint64 timeoutMs) {
    QPointer<T> alive(object);
    const std::function<bool()> condition = done;
    auto wait = std::make_unique<RoomConditionWait>(std::move(done));
    RoomConditionWait* raw = wait.get();
    QObject::connect(object, signal, raw, [raw] { raw->check(); });
    QObject::connect(object, &QObject::destroyed, raw, [raw] { raw->settle(); });
    Clock::instance().singleShot(timeoutMs, raw, [raw] { raw->settle(); });
    raw->check();
    if (!raw->isSettled())
        co_await qCoro(raw, &RoomConditionWait::settled);
    co_return alive&& condition();
}

} // namespace belmiq
