/*
 * Holds back refreshes after the app returns to view or the computer wakes, and broadcasts the
 * resume to its listeners. Both refresh paths end in take(), which records the time only when it
 * grants one, so a refused attempt does not postpone the next.
 */
#include "core/utils/platform/resume_refresh_gate.h"

namespace belmiq {

qint64 ResumeRefreshGate::hidden(qint64 nowMs) {
    if (!_hiddenSinceMs)
        _hiddenSinceMs = nowMs;
    return *_hiddenSinceMs;
}

bool ResumeRefreshGate::visible(qint64 nowMs) {
    // The stretch ends here even when the refresh is refused, so the next hide is timed from its
    // own start.
    const auto since = std::exchange(_hiddenSinceMs, std::nullopt);
    if (!since || nowMs - *since < kMinHiddenMs)
        return false;
    return take(nowMs);
}

bool ResumeRefreshGate::wake(qint64 nowMs) {
    return !_hiddenSinceMs && take(nowMs);
}

bool ResumeRefreshGate::take(qint64 nowMs) {
    if (_lastRefreshMs && nowMs - *_lastRefreshMs < kMinRefreshGapMs)
        return false;
    _lastRefreshMs = nowMs;
    return true;
}

AppResumeRefresh& AppResumeRefresh::instance() {
    static AppResumeRefresh broadcast;
    return broadcast;
}

void AppResumeRefresh::notifyAppResumed() {
    emit instance().resumed();
}

QMetaObject::Connection AppResumeRefresh::listen(QObject* context, std::function<void()> callback) {
    return connect(&instance(), &AppResumeRefresh::resumed, context, std::move(callback));
}

} // namespace belmiq
