#pragma once

#include "core/models/channel.h"
#include "core/models/conversation.h"
#include "core/models/server.h"
#include "core/models/user.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace belmiq {

// Why the user is no longer on a server: {"reason": kind, "ban_reason": text}.
using RemovalRecord = QHash<QString, QString>;

// The fields of the signed-in home screen that the controllers share.
struct HomeStateData {
    QList<Server> servers; // rail order
    std::optional<Server> selectedServer;
    std::optional<Channel> selectedChannel;
    std::optional<Conversation> selectedDm;
    qint64 dmUnreadCount = 0; // of the selected conversation when it was opened
    // The channel the next channel choice must select (a join link, a push payload); one shot.
    std::optional<QString> linkedChannelId;
    bool loadingServers = true;
    bool showHome = true;
    bool showFriendsView = false;
    bool showDiscover = false;
    bool showSearch = false;
    std::optional<bool> serverReachable; // none while checking
    bool channelsLoading = false;
    bool channelsLoadFailed = false;
    bool restoringServer = false;
    bool restoreAttempted = false;
    qint64 myPermissions = 0;
    qint64 dmUnreadTotal = 0;
    qint64 incomingFriendRequests = 0;
    QHash<QString, RemovalRecord> kickedBanned;
    QSet<QString> removingServers;
    bool appHidden = false;
    bool videoRecoveryPending = false;
    // Frame, side panels and left panel.
    bool showThreadsPanel = false;
    bool showPinnedPanel = false;
    bool syncing = false; // a resume refresh runs
    int discoverTabIndex = 0;
    std::optional<QString> jumpToMessageId;
    std::optional<QString> parentChannelName; // of the selected thread, once fetched
    QSet<QString> voiceChatShown;             // voice channels whose text chat is shown
    std::optional<User> dmPartner;
};

// The one state of the home screen. Controllers change it through update(), which publishes
// changed() once per change, and selectedServerChanged() when the selected server's id moved,
// so server-scoped views follow the selection without polling.
class HomeState : public QObject {
    Q_OBJECT
public:
    // Self-hosted mode has no home views, so it starts without them.
    explicit HomeState(bool selfHosted, QObject* parent = nullptr);

    const HomeStateData& data() const { return _data; }
    void update(const std::function<void(HomeStateData&)>& change);

    std::optional<QString> selectedServerId() const;
    // Whether the server an operation started for is still the selected one.
    bool isSelected(const QString& serverId) const;
    const Server* serverById(const QString& serverId) const;

signals:
    void changed();
    void selectedServerChanged(const std::optional<belmiq::Server>& server);

private:
    HomeStateData _data;
};

} // namespace belmiq
