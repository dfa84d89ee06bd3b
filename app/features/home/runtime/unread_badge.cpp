/*
 * Decides whether the taskbar shows its unread mark, from the direct message total in the home
 * state and the read state of the listed servers. A change of the read state or a freshly fetched
 * total queues one update, which computes the answer anew.
 */
#include "features/home/runtime/unread_badge.h"

#include "core/services/dm_service.h"
#include "core/services/read_state_service.h"
#include "core/utils/platform/taskbar_badge.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/home_services.h"

#include <QTimer>

namespace belmiq {

UnreadBadge::UnreadBadge(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent)
    : QObject(parent), _state(state), _services(services), _runtime(runtime) {
    connect(&_runtime.readState, &ReadStateService::changed, this, &UnreadBadge::scheduleUpdate);
}

bool UnreadBadge::hasAnyUnread() const {
    const HomeStateData& data = _state.data();
    if (data.dmUnreadTotal >= 1)
        return true;
    return std::any_of(data.servers.begin(), data.servers.end(), [&](const Server& server) {
        return _runtime.readState.hasUnmutedUnreadForServer(server.apiUrl);
    });
}

void UnreadBadge::scheduleUpdate() {
    // The flag stays set until the queued update starts, so ten changes within one event lead to
    // one update. It is cleared before update() runs, so that a change made during it queues
    // another.
    if (std::exchange(_updateQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        _updateQueued = false;
        update();
    });
}

void UnreadBadge::update() {
    updateTaskbarBadge(hasAnyUnread());
}

QCoro::Task<> UnreadBadge::fetchDmUnreadCount() {
    StillShown shown(this);
    const std::optional<QList<Conversation>> conversations = co_await _services.dms.loadConversations();
    // A failed load returns here, before the total is touched, and so does one that ends after
    // this object is gone.
    if (!shown || !conversations)
        co_return;
    qint64 total = 0;
    for (const Conversation& conversation : *conversations)
        total += conversation.unreadCount;
    _state.update([total](HomeStateData& data) { data.dmUnreadTotal = total; });
    scheduleUpdate();
}

} // namespace belmiq
