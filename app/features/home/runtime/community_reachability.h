#pragma once

#include <QList>
#include <QObject>

namespace belmiq {

class HomeState;
class WsClient;

// What the selected community's socket learns about the server during the session: a server
// that stops answering (a ping left unanswered, a reconnect that cannot open) puts its offline
// pane in place of its channels, and the socket coming back takes it away again.
class CommunityReachability : public QObject {
    Q_OBJECT
public:
    explicit CommunityReachability(HomeState& state, QObject* parent = nullptr);

    // The socket of the selected community; none follows nothing.
    void follow(WsClient* socket);

signals:
    // Connected again after a loss: whatever the server sent meanwhile never arrived.
    void backAfterLoss();

private:
    void onServerUnreachable();
    void onReconnected();

    HomeState& _state;
    QList<QMetaObject::Connection> _connections;
};

} // namespace belmiq
