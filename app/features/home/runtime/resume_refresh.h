#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace belmiq {

class HomeState;
class UnreadBadge;
class UnreadPoller;
struct RuntimeServices;

// What the shell reloads when it comes back after being hidden, after a sleep or after the
// community socket reconnected (whatever happened meanwhile went unseen): the views
// that registered for it, the direct-message total and the friends (while "syncing" shows),
// then the server unread counts and round results without waiting for them.
class ResumeRefresh : public QObject {
    Q_OBJECT
public:
    ResumeRefresh(HomeState& state, RuntimeServices& runtime, UnreadBadge& badge, UnreadPoller& unread,
                  QObject* parent = nullptr);

    // A refresh that starts while another runs runs alongside it.
    QCoro::Task<> onAppResumed();

signals:
    // The round results the user has not seen should be asked for.
    void roundResultsCheckDue();

private:
    HomeState& _state;
    RuntimeServices& _runtime;
    UnreadBadge& _badge;
    UnreadPoller& _unread;
};

} // namespace belmiq
