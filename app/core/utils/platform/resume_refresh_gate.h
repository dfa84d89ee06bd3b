#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace belmiq {

// Decides when the home shell refreshes after the app was hidden or the computer slept:
// at least 5 s hidden (or a wake while visible), and 15 s between two refreshes.
// Times are monotonic milliseconds.
class ResumeRefreshGate {
public:
    static constexpr qint64 kMinHiddenMs = 5000;
    static constexpr qint64 kMinRefreshGapMs = 15000;

    // The first hide of a stretch counts; returns the hidden-since time in force.
    qint64 hidden(qint64 nowMs);
    // True when the app was hidden long enough and a refresh may run now.
    bool visible(qint64 nowMs);
    // True when the app is visible and a refresh may run now.
    bool wake(qint64 nowMs);

private:
    bool take(qint64 nowMs);

    std::optional<qint64> _hiddenSinceMs;
    std::optional<qint64> _lastRefreshMs;
};

// The app-wide "the app resumed, reload what you show" broadcast.
class AppResumeRefresh : public QObject {
    Q_OBJECT
public:
    static AppResumeRefresh& instance();

    static void notifyAppResumed();
    // The subscription ends when `context` is destroyed or the connection is disconnected.
    static QMetaObject::Connection listen(QObject* context, std::function<void()> callback);

signals:
    void resumed();

private:
    AppResumeRefresh() = default;
};

} // namespace belmiq
