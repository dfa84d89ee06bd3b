#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace belmiq {

// Runs `work` while holding the lock `name` shared by all instances of the app. One desktop
// process holds one session store, so no lock is needed: the work runs at once.
template <typename T>
QCoro::Task<T> runExclusive(const QString& name, std::function<QCoro::Task<T>()> work) {
    Q_UNUSED(name);
    co_return co_await work();
}

} // namespace belmiq
