#pragma once

#include "core/models/channel.h"
#include "core/models/conversation.h"
#include "core/models/hosting.h"
#include "core/models/member.h"
#include "core/models/server.h"
#include "core/models/user.h"
#include "core/utils/json.h"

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
    // The record of the server being restored as the last launch loaded it, which the rail and
    // the column's header show until the list comes in; read only while restoringServer.
    std::optional<Server> serverBeingRestored;
    // The community API points at the server being restored, so its column can load already.
    bool restoredCommunityReady = false;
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
    int discoverTabIndex = 0;
    std::optional<QString> jumpToMessageId;
    std::optional<QString> parentChannelName; // of the selected thread, once fetched
    std::optional<User> dmPartner;

    // Signed-in runtime: own identity and status, voice presence of every server, what the frame shows.
    std::optional<QString> username; // display name, else user name
    std::optional<QString> avatarUrl;
    std::optional<QString> voiceAvatarUrl; // the current community's avatar of the user
    QString currentStatus = QStringLiteral("online"); // shown and sent
    QString chosenStatus = QStringLiteral("online");  // picked by the user
    bool autoAway = false;
    // The core socket dropped and has not come back: the server shows the user offline to everyone.
    bool coreSocketLost = false;
    bool syncing = false;
    qint64 membersRefreshSerial = 0;
    qint64 voiceViewSerial = 0;
    bool openFriendsOnPending = false;
    QHash<QString, QHash<QString, QList<Json>>> voicePresenceByServer; // server -> channel -> members
    QHash<QString, QHash<QString, QString>> voiceChannelNamesByServer;
    std::optional<QHash<QString, QList<Json>>> voicePresence; // the selected server's, while no channel list shows it
    QHash<QString, QString> voiceAvatars;      // voice identity -> avatar
    QHash<QString, QString> memberAvatars;     // user id -> avatar
    QHash<QString, QString> voiceDisplayNames; // "bot:" id -> name
    QList<Member> serverMembers;
    std::optional<QString> serverMembersServerId;
    qint64 membersVersion = 0;
    QSet<QString> voiceChatShown;              // voice channels whose text chat the centre shows
    bool narrowLayout = false;                 // set by the frame
    bool leftDrawerOpen = false;               // the narrow layout's drawer with the left panel

    // Centre pane: what its views are keyed by, the side-panel flags and the status panes' inputs.
    qint64 friendsViewSerial = 0;
    qint64 shareSerial = 0;
    QList<Channel> searchChannels; // channels, then threads
    QList<Category> searchCategories;
    std::optional<HostingStatus> suspendedHosting; // of the selected server, when suspended
    bool exportingData = false;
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
    std::optional<QString> selectedChannelId() const;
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
