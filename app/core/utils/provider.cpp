/*
 * Runs asynchronous loads under a generation number, so that only the latest request may change
 * the state. start() raises the number and hands it to load(), which reports back through
 * accepted() or failed(). invalidate() and valueSet() raise it too, which makes a running load's
 * result stale without cancelling the load. Each of these ends in settle(), which wakes the
 * coroutines waiting in settled(). The family part creates such providers by key on first use.
 */
#include "core/utils/provider.h"

#include "core/utils/debug_print.h"

namespace belmiq {

ProviderBase::ProviderBase(QString what, QObject* parent) : QObject(parent), _what(std::move(what)) {}

ProviderBase::~ProviderBase() {
    // Wakes the callers of settled(), which see the flag and stop.
    *_alive = false;
    settle();
}

void ProviderBase::ensure() {
    if (!_hasValue && !_loading)
        start();
}

void ProviderBase::refresh() {
    start();
}

void ProviderBase::invalidate() {
    ++_generation;
    settle();
    _hasValue = false;
    _error.clear();
    clearValue();
    emit changed();
}

void ProviderBase::start() {
    // Two refreshes of a new provider get generations 1 and 2; if load 1 answers last, 1 no longer
    // matches and its value is dropped.
    const int generation = ++_generation;
    _loading = true;
    emit changed();
    // The load catches everything itself, so the task can run on unawaited.
    load(generation);
}

void ProviderBase::accepted(int generation) {
    if (!isCurrent(generation))
        return;
    _hasValue = true;
    _error.clear();
    settle();
    emit changed();
}

void ProviderBase::failed(int generation, const QString& error) {
    debugPrint(QStringLiteral("Error ") + _what + QStringLiteral(": ") + error);
    if (!isCurrent(generation))
        return;
    // _hasValue is left alone: a failed refresh keeps the earlier value beside the error, and a
    // failed first load lets ensure() try again.
    _error = error;
    settle();
    emit changed();
}

void ProviderBase::valueSet() {
    ++_generation;
    _hasValue = true;
    _error.clear();
    settle();
    emit changed();
}

void ProviderBase::settle() {
    _loading = false;
    // A fresh Completion is in place before the old one completes, so a load started by a woken
    // waiter gets one that is still open.
    std::exchange(_settled, Completion()).complete();
}

QCoro::Task<bool> ProviderBase::settled() {
    const std::shared_ptr<bool> alive = _alive;
    // The flag is tested first because _loading must not be read once the provider is gone. The
    // loop covers a new load that began before this waiter resumed.
    while (*alive && _loading) {
        const Completion settled = _settled;
        co_await settled.wait();
    }
    co_return *alive;
}

ProviderFamilyBase::~ProviderFamilyBase() = default;

QStringList ProviderFamilyBase::keys() const {
    QStringList result;
    for (const auto& [key, provider] : _members)
        result.append(key);
    return result;
}

ProviderBase& ProviderFamilyBase::member(const QString& key) {
    auto it = _members.find(key);
    if (it == _members.end())
        it = _members.emplace(key, make(key)).first;
    return *it->second;
}

void ProviderFamilyBase::invalidate(const QString& key) {
    if (const auto it = _members.find(key); it != _members.end())
        it->second->invalidate();
}

void ProviderFamilyBase::refresh(const QString& key) {
    if (const auto it = _members.find(key); it != _members.end())
        it->second->refresh();
}

void ProviderFamilyBase::invalidateAll() {
    for (const auto& [key, provider] : _members)
        provider->invalidate();
}

void ProviderFamilyBase::remove(const QString& key) {
    // Out of the map before it dies: its waiters wake as it is destroyed and may use the family.
    const auto dropped = _members.extract(key);
}

} // namespace belmiq
