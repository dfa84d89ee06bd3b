#pragma once

#include "core/models/server.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

class CommunityConnection;
class HomeState;
struct HomeServices;
struct ServerMenuFacts;

// The shell's dialogs on servers: the server menu and what its rows lead to (the invite
// dialog, the members, leaving), and the add-server menu with its creation and joining. Each
// follow-up that concerns one server opens that server first.
class ShellDialogs : public QObject {
    Q_OBJECT
public:
    using ServerListLoader = std::function<QCoro::Task<>(std::optional<QString> serverId)>;

    ShellDialogs(QWidget& host, HomeState& state, HomeServices& services, CommunityConnection& connection,
                 ServerListLoader loadServers, QObject* parent = nullptr);

    void openServerMenu(const Server& server);
    void openInvite(const Server& server, std::optional<QString> welcomeChannelId = std::nullopt);
    void openAddServerMenu();

signals:
    // Views of other areas that the menu leads to; their rows are offered while connected.
    void serverSettingsRequested(const belmiq::Server& server);
    void serverSparksRequested(const belmiq::Server& server);

private:
    // Opens the server unless it is the selected one, then runs `action` while the shell stays.
    QCoro::Task<> onServer(Server server, std::function<void()> action);
    QCoro::Task<> leave(Server server, bool owner);
    qint64 permissionsFor(const Server& server) const;

    QWidget& _host;
    HomeState& _state;
    HomeServices& _services;
    CommunityConnection& _connection;
    ServerListLoader _loadServers;
};

} // namespace belmiq
