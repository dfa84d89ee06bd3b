#pragma once

#include "core/services/activity/activity_stream.h"

#include <QHash>

#include <vector>

namespace belmiq {

// Picks the activity shown among its providers: the latest snapshot of the most specific
// provider that has one (the earlier added among equals), and emits it when it changes.
class ActivityArbiter : public QObject {
public:
    using QObject::QObject;

    // Not owning; an unsupported provider is left out.
    void add(ActivityProvider& provider);
    void start();
    void stop();
    // Stops and closes `snapshots`.
    void dispose();

    ActivityStream& snapshots() { return _snapshots; }

private:
    void update(const QString& providerId, const MaybeActivity& value);
    MaybeActivity winner() const;

    std::vector<ActivityProvider*> _providers;
    QHash<QString, MaybeActivity> _latest;
    std::vector<QMetaObject::Connection> _subscriptions;
    ActivityStream _snapshots;
    bool _emitted = false;
    MaybeActivity _lastEmitted;
};

} // namespace belmiq
