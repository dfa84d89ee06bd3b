#include "core/utils/provider.h"

#include "core/utils/debug_print.h"

#include <QCoreApplication>

namespace belmiq {

ProviderBase::ProviderBase(QString what, QObject* parent) : QObject(parent), _what(std::move(what)) {}

ProviderBase::~ProviderBase() {
    *_alive = false;
    // The callers of settled() wake on a later turn and see the flag: woken from here they would
    // run inside whatever is destroying this provider (a family erasing it, a holder switching
    // away from it) and could reach it again half destroyed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [settled = std::exchange(_settled, Completion())]() mutable { settled.complete(); },
        Qt::QueuedConnection);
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
    std::exchange(_settled, Completion()).complete();
}

QCoro::Task<bool> ProviderBase::settled() {
    const std::shared_ptr<bool> alive = _alive;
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
    _members.erase(key);
}

} // namespace belmiq
