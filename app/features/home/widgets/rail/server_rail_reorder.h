#pragma once

#include "core/models/server.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace belmiq {

class HomeState;
class ServerService;

// Keeps the order the user dragged the rail into: shown in the home state at once, stored on
// the core server, and replaced by the stored list when it answers. A refused store tells the
// user and reloads the list, which brings back the order the server kept.
class ServerRailReorder : public QObject {
    Q_OBJECT
public:
    using Notice = std::function<void(const QString& key)>;
    using Reload = std::function<QCoro::Task<>()>;

    ServerRailReorder(HomeState& state, ServerService& servers, Notice notice, Reload reload,
                      QObject* parent = nullptr);

    // Each call sends its own request; the last answer to arrive wins.
    QCoro::Task<> store(QList<Server> order);
    // store() without waiting, for the rail's serversReordered signal.
    void apply(const QList<belmiq::Server>& order);

private:
    HomeState& _state;
    ServerService& _servers;
    Notice _notice;
    Reload _reload;
};

} // namespace belmiq
