#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

namespace belmiq {

class HomeState;
struct HomeServices;
struct RuntimeServices;

// The taskbar's unread mark: shown while a direct message is unread, or a server has unread
// messages in a channel that is not muted. Also keeps the total of unread direct messages.
class UnreadBadge : public QObject {
    Q_OBJECT
public:
    UnreadBadge(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent = nullptr);

    bool hasAnyUnread() const;
    // Shows or clears the mark after the current event has been handled, once for a burst.
    void scheduleUpdate();
    void update();
    // The total over all conversations; a failed load leaves the previous one.
    QCoro::Task<> fetchDmUnreadCount();

private:
    HomeState& _state;
    HomeServices& _services;
    RuntimeServices& _runtime;
    bool _updateQueued = false;
};

} // namespace belmiq
