/*
 * Carries a dragged order through the home state and the server service, using a coroutine that
 * apply starts and does not wait for. The home state is written before the request and again from
 * its answer, and a failure goes through the two callbacks.
 */
#include "features/home/widgets/rail/server_rail_reorder.h"

#include "core/services/server_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"

#include <QStringList>

namespace belmiq {

ServerRailReorder::ServerRailReorder(HomeState& state, ServerService& servers, Notice notice, Reload reload,
                                     QObject* parent)
    : QObject(parent), _state(state), _servers(servers), _notice(std::move(notice)), _reload(std::move(reload)) {}

// The list is taken by value because the coroutine still needs its own copy after the caller has
// returned.
QCoro::Task<> ServerRailReorder::store(QList<Server> order) {
    StillShown shown(this);
    _state.update([&](HomeStateData& data) { data.servers = order; });
    QStringList ids;
    for (const Server& server : order)
        ids << server.id;
    auto storing = _servers.reorderServers(ids);
    const std::optional<QList<Server>> stored = co_await storing;
    // Tested straight after the wait and before any member is used, since the object may have gone
    // in the meantime.
    if (!shown)
        co_return;
    if (!stored) {
        _notice(QStringLiteral("server_reorder_failed"));
        auto reloading = _reload();
        co_await reloading;
        co_return;
    }
    _state.update([&](HomeStateData& data) { data.servers = *stored; });
}

void ServerRailReorder::apply(const QList<Server>& order) {
    spawn(store(order), this, QStringLiteral("storing the server order"));
}

} // namespace belmiq
