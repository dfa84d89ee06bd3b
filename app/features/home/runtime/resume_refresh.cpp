/*
 * Runs the reloads due after a resume as one coroutine: two awaited steps, the direct-message
 * total and then the friends, followed by work that is only started. The syncing flag goes up
 * before the first step and comes down after the last, together with a new member refresh serial.
 */
#include "features/home/runtime/resume_refresh.h"

#include "core/services/friend_store.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/runtime/unread_badge.h"
#include "features/home/runtime/unread_poller.h"

namespace belmiq {

ResumeRefresh::ResumeRefresh(HomeState& state, RuntimeServices& runtime, UnreadBadge& badge, UnreadPoller& unread,
                             QObject* parent)
    : QObject(parent), _state(state), _runtime(runtime), _badge(badge), _unread(unread) {}

QCoro::Task<> ResumeRefresh::onAppResumed() {
    StillShown shown(this);
    _state.update([](HomeStateData& data) { data.syncing = true; });
    AppResumeRefresh::notifyAppResumed();
    co_await _badge.fetchDmUnreadCount();
    // The shell may be gone after a wait, so members are not touched until this check passes.
    if (!shown)
        co_return;
    co_await _runtime.friends.refresh(true);
    if (!shown)
        co_return;
    spawn(_unread.prefetchAll(), &_unread, QStringLiteral("refreshing unread counts"));
    emit roundResultsCheckDue();
    _state.update([](HomeStateData& data) {
        ++data.membersRefreshSerial;
        data.syncing = false;
    });
}

} // namespace belmiq
