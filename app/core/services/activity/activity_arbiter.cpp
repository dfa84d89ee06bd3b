#include "core/services/activity/activity_arbiter.h"

#include "core/utils/debug_print.h"

namespace belmiq {

void ActivityArbiter::add(ActivityProvider& provider) {
    if (provider.isSupported())
        _providers.push_back(&provider);
}

void ActivityArbiter::start() {
    for (ActivityProvider* provider : _providers) {
        const QString id = provider->id();
        ActivityStream& stream = provider->watch();
        _subscriptions.push_back(connect(&stream, &ActivityStream::received, this,
                                         [this, id](const MaybeActivity& value) { update(id, value); }));
        // A failing provider counts as seeing nothing; the others keep working.
        _subscriptions.push_back(connect(&stream, &ActivityStream::failed, this, [this, id](const QString& error) {
            debugPrint(QStringLiteral("ActivityArbiter: provider ") + id + QStringLiteral(" failed: ") + error);
            update(id, std::nullopt);
        }));
    }
}

void ActivityArbiter::stop() {
    for (const QMetaObject::Connection& subscription : _subscriptions)
        disconnect(subscription);
    _subscriptions.clear();
}

void ActivityArbiter::dispose() {
    stop();
    _snapshots.close();
}

MaybeActivity ActivityArbiter::winner() const {
    const ActivityProvider* best = nullptr;
    for (const ActivityProvider* provider : _providers) {
        const MaybeActivity& value = _latest.value(provider->id());
        if (value && (!best || provider->specificity() > best->specificity()))
            best = provider;
    }
    return best ? _latest.value(best->id()) : std::nullopt;
}

void ActivityArbiter::update(const QString& providerId, const MaybeActivity& value) {
    _latest.insert(providerId, value);
    MaybeActivity chosen = winner();
    if (_emitted && chosen == _lastEmitted)
        return;
    _emitted = true;
    _lastEmitted = chosen;
    _snapshots.add(chosen);
}

} // namespace belmiq
