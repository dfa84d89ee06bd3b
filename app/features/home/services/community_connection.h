#pragma once

#include "core/models/server.h"
#include "core/models/channel.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class ChannelChooser;
class HomeState;
class LastViewStore;
struct HomeServices;

// Makes a community server the selected one and keeps the client's connections in step with the
// server list: the community API client and socket follow the selection, one pooled socket
// follows every other online server, and gone, left and offline servers are handled.
class CommunityConnection : public QObject {
    Q_OBJECT
public:
    // Loads the server list, opening the given server.
    using ServerListLoader = std::function<QCoro::Task<>(std::optional<QString> serverId)>;

    CommunityConnection(HomeState& state, HomeServices& services, LastViewStore& lastView, ChannelChooser& chooser,
                        QObject* parent = nullptr);
    void setServerListLoader(ServerListLoader loader) { _loadServers = std::move(loader); }

    // With `selectChannel` that channel is shown directly, without choosing one.
    QCoro::Task<> openServer(Server server, bool joinLinkedVoice = true, std::optional<Channel> selectChannel = {});
    // The selected server's fresh record; its answer counts only while that server is selected.
    QCoro::Task<> fetchServerAndSetCommunityUrl();
    QCoro::Task<> syncCommunityWsPool();
    // The offline pane's retry.
    QCoro::Task<> retryServerReachable();

    QCoro::Task<> prepareRivovurServer(Server server);
    bool rivovurNeedsLogin() const;
    QCoro::Task<> promptRivovurLogin(Server server);

    QCoro::Task<> selectFirstServer();
    QCoro::Task<> handleServerGone(QString serverId);
    // A second request for a server whose removal runs is dropped. Failures reach the caller.
    QCoro::Task<> removeServerFromList(QString serverId, bool isOwner = false);
    // The app switched between core and self-hosted mode: everything of the old mode goes.
    void onAppModeSwitched();

    // The URLs the pool must hold for `servers`: online ones with an address, in list order.
    static QStringList poolUrlsOf(const QList<Server>& servers);

private:
    QCoro::Task<> removeServerFromListOnce(QString serverId, bool isOwner);
    // A server left the list: when neither a server nor home is shown, the first server is.
    QCoro::Task<> selectFirstServerIfNothingShown();
    QCoro::Task<> fetchSelected();
    void leaveSelectionFor(const QString& serverId);

    HomeState& _state;
    HomeServices& _services;
    LastViewStore& _lastView;
    ChannelChooser& _chooser;
    ServerListLoader _loadServers;
};

} // namespace belmiq
