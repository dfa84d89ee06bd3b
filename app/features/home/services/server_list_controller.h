#pragma once

#include "core/models/server.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class CommunityConnection;
class HomeState;
class LastViewRestore;
struct HomeServices;

// Loads the user's servers into the home state: on the first load it opens a requested or moved
// server or restores the saved view; later loads and refreshes keep the selection.
class ServerListController : public QObject {
    Q_OBJECT
public:
    ServerListController(HomeState& state, HomeServices& services, CommunityConnection& connection,
                         LastViewRestore& restore, QObject* parent = nullptr);

    QCoro::Task<> loadServers(std::optional<QString> openServerId = std::nullopt);
    QCoro::Task<> refreshServers();

    // The open server when the new list holds it under another API address.
    static std::optional<Server> movedOpenServer(const QList<Server>& servers, const std::optional<Server>& open);

signals:
    // Self-hosted mode found no server on its first load: offer to connect one.
    void connectServerPromptDue();

private:
    QCoro::Task<> load(std::optional<QString> openServerId);
    // The user's servers as read now; when a read asked for later has been applied first, the
    // list it applied, so that a slow answer never brings back what a newer one replaced.
    QCoro::Task<QList<Server>> readServers();

    HomeState& _state;
    HomeServices& _services;
    CommunityConnection& _connection;
    LastViewRestore& _restore;
    quint64 _readsAsked = 0;
    quint64 _newestReadApplied = 0;
};

} // namespace belmiq
