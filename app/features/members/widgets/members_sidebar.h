#pragma once

#include "core/models/channel.h"
#include "core/models/member.h"
#include "core/utils/json.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace belmiq {

class ApiConfig;
class BusyRing;
class ChannelService;
class RowListView;
class ServerService;
class SightedPoll;
class WsClient;
struct MemberRowData;

// What the parent hands the sidebar; a new set arrives whenever the parent rebuilds.
struct MembersSidebarInputs {
    QString serverId;
    bool fillWidth = false;
    qint64 reloadToken = 0;
    std::optional<Channel> channel;
    qint64 permissions = 0;
    // The members the shell already loaded for this server, with the version they came with;
    // a new version replaces the rows without a request.
    std::optional<QList<Member>> handedMembers;
    qint64 handedVersion = 0;
    bool showRoleIcons = false;
};

// What opening a member's profile needs: the member's profile map, id, hat and, for a bot,
// its presence and whether the viewer may manage it.
struct MemberProfileRequest {
    Json profile;
    QString userId;
    std::optional<QString> hatId;
    bool bot = false;
    bool botOnline = false;
    bool canManage = false;
};

// The members panel beside a community's channel: online people, offline people and bots,
// kept current from presence events (one reload two seconds after a burst, or as the app comes
// back in sight), every 30 s while the app is in sight, on app resume and on new inputs; a
// private channel lists only the members who may view it. The rows are painted and built
// lazily, so thousands of members scroll smoothly.
class MembersSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPresenceDebounceMs = 2000;
    static constexpr qint64 kRefreshMs = 30000;

    MembersSidebar(MembersSidebarInputs inputs, ServerService& servers, ChannelService& channels,
                   ApiConfig& endpoints, QWidget* parent = nullptr);
    ~MembersSidebar() override;

    void setInputs(MembersSidebarInputs inputs);
    const MembersSidebarInputs& inputs() const { return _inputs; }

    bool isLoading() const { return _loading; }
    int loadsStarted() const { return _loadsStarted; }
    int presenceEventsSeen() const { return _presenceEvents; }
    RowListView* list() const { return _list; }
    QString headerText() const;
    // The members as the list shows them (filtered), in display order.
    QStringList shownUserIds() const;
    // The menu's entries for a member's row, by value; empty without a menu.
    QStringList menuEntriesFor(const QString& userId) const;
    // Runs one entry of a member's menu, as the menu does.
    QCoro::Task<> runMenuEntry(QString userId, QString value);

signals:
    void profileRequested(const belmiq::MemberProfileRequest& request);

private:
    QCoro::Task<> loadMembers();
    QCoro::Task<> loadChannelViewers();
    void subscribePresence();
    void onPresence();
    void onInSightChanged(bool inSight);
    void adopt(const QList<Member>& members);
    void rebuild();
    const Json* memberById(const QString& userId) const;
    void openProfile(const Json& member);
    void showMenu(const QString& key, const QPoint& globalPos);
    QCoro::Task<> changeNickname(Json member);
    QCoro::Task<> confirmKick(Json member);
    QCoro::Task<> confirmRemoveBot(Json member);
    void reloadSoon();

    MembersSidebarInputs _inputs;
    ServerService& _servers;
    ChannelService& _channels;
    ApiConfig& _endpoints;
    QList<Json> _members;
    std::optional<QSet<QString>> _viewerIds;
    bool _channelIsPublic;
    std::optional<QString> _viewersChannelId;
    bool _loading = true;
    bool _viewersLoading = false;
    int _loadsStarted = 0;
    int _presenceEvents = 0;
    // Raised by every load and every handed list: only the newest may set the rows.
    quint64 _membersGeneration = 0;
    SightedPoll* _refresh;
    int _debounceTimer = 0;
    // Presence changed while out of sight, and no load has run since.
    bool _presenceStale = false;
    QPointer<WsClient> _presenceSocket;
    QMetaObject::Connection _presenceSub;
    QMetaObject::Connection _botPresenceSub;
    BusyRing* _spinner;
    QWidget* _panel;
    QLabel* _header;
    RowListView* _list;
    QStringList _shownIds;
};

} // namespace belmiq
