#pragma once

#include "core/services/activity/activity_stream.h"
#include "core/utils/completion.h"

#include <functional>
#include <optional>

namespace belmiq {

// Publishes the activity of a source as the user's presence. A change of game (or to none)
// goes out at once; detail changes within one game go out at most once per debounce, with
// the latest value. Failed publications are retried with a growing delay: a snapshot up to the
// attempt limit, a clear until it succeeds. One publication is in flight at a time.
class ActivityReporter : public QObject {
public:
    using Publish = std::function<QCoro::Task<>(MaybeActivity)>;
    struct Timing {
        qint64 retryBaseMs = 10'000;
        qint64 debounceMs = 5'000;
        int attemptLimit = 4;
    };

    ActivityReporter(ActivityStream& source, Publish publish, Timing timing);
    ActivityReporter(ActivityStream& source, Publish publish) : ActivityReporter(source, std::move(publish), Timing{}) {}

    void start();
    // Final: after a publication in flight has ended, clears a published snapshot once.
    QCoro::Task<> stop();

    // Something was published and it was a snapshot.
    bool isLive() const { return _published && _published->has_value(); }

private:
    void receive(const MaybeActivity& value);
    void startTimer(qint64 ms);
    void cancelTimer();
    void drainSoon();
    QCoro::Task<> drain();
    void handleFailure(const MaybeActivity& value, const QString& error);

    ActivityStream& _source;
    Publish _publish;
    Timing _timing;
    QMetaObject::Connection _subscription;
    QMetaObject::Connection _sourceErrors;
    int _timer = 0;
    std::optional<MaybeActivity> _pending;   // none while nothing was received
    std::optional<MaybeActivity> _published; // none while nothing was published
    std::optional<Completion> _draining;     // set while a drain runs
    bool _stopped = false;
    int _failures = 0;
};

} // namespace belmiq
