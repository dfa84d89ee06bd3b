#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

class HomeState;
struct HomeServices;
struct RuntimeServices;

// Refreshes the unread counts of every reachable server every 30 s while the app is visible,
// four servers at a time, and their mute and mentions-only levels at most once per 10 minutes
// per user and server.
class UnreadPoller : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 30'000;
    static constexpr int kBatchSize = 4;

    UnreadPoller(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent = nullptr);

    // Restarts the timer; while the app is hidden none runs.
    void startTimer();
    void stopTimer();
    // Completes when every batch is done.
    QCoro::Task<> prefetchAll();

private:
    QCoro::Task<> refreshServer(QString apiUrl);

    HomeState& _state;
    HomeServices& _services;
    RuntimeServices& _runtime;
    int _timer = 0;
};

} // namespace belmiq
