#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"
#include "core/utils/composite_stream_subscription.h"
#include "core/utils/platform/sighted_poll.h"
#include "features/channels/services/channel_snapshot_cache.h"
#include "features/channels/services/channel_voice_presence.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ApiConfig;
class ChannelService;
class MentionPatternsService;
class MessageService;
class ReadStateService;
class ServerService;
class TokenManager;
class VoicePresenceService;
class WsClient;

// The services the channel column talks through; process() gives the app's own.
struct ChannelListServices {
    ApiConfig& endpoints;
    ChannelService& channels;
    ServerService& servers;
    MessageService& messages;
    ReadStateService& readState;
    VoicePresenceService& presence;
    MentionPatternsService& mentions;
    TokenManager& tokens;
    ChannelSnapshotCache& cache;
    std::function<void()> playNewMessageSound;

    static ChannelListServices process();
};

// What the home shell hands the column; a new set on every rebuild.
struct ChannelListInputs {
    Server server;
    std::optional<Channel> selectedChannel;
    std::optional<QString> connectedVoiceChannelId;
    QList<VoiceRoomMember> voiceParticipants;
    std::optional<QString> username;
    std::optional<QString> requestedChannelId; // a restored or linked channel to select
    QSet<QString> openVoiceChatIds;            // voice channels whose text chat is shown
    TextMap voiceDisplayNames;
    // The hat a member wears in this server; none while the members load or without one.
    std::function<std::optional<QString>(const QString& userId)> roleHatForUser;
};

// The channel column's data for the selected community server: channels and categories in
// position order, the user's permission bits, the restricted channels the user may open,
// pinned threads and voice presence, painted at once from the snapshot cache, reloaded, and
// kept current by the community socket's events (unread and mention counts and the new-message sound).
class ChannelListController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kAllPermissions = 0x7FFFF;
    static constexpr qint64 kAdministrator = 0x40;
    static constexpr qint64 kManageChannels = 0x8;
    static constexpr qint64 kSoundHoldMs = 8000;
    static constexpr qint64 kPresenceRefreshMs = 30000;

    ChannelListController(ChannelListInputs inputs, ChannelListServices services, QObject* parent = nullptr);
    ~ChannelListController() override;

    // Paints from the cache, loads, binds the socket events and starts the presence refresh.
    void start();
    // The shell rebuilt the column; another server starts over for that server.
    void update(ChannelListInputs inputs);
    // Off screen the list leaves counting and sounding new messages to the shell, which does
    // so for the selected server then; so each message counts once.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return _onScreen; }
    // The widget that paints the channels: the pinned threads are asked for after its next frame.
    void setColumnWidget(QWidget* column) { _column = column; }
    // Fetches channels, categories and rights together. A load that finishes after the
    // server changed is dropped; a failed channel fetch keeps what is shown and sets loadFailed().
    QCoro::Task<> load();
    // Shows a new order before the server has stored it (a drop), or the old one again.
    void showOrder(QList<Channel> channels, QList<Category> categories);

    const ChannelListInputs& inputs() const { return _inputs; }
    const QList<Channel>& channels() const { return _channels; }
    const QList<Category>& categories() const { return _categories; }
    qint64 permissions() const { return _permissions; }
    // Administrator or Manage Channels.
    bool canManageChannels() const { return (_permissions & (kAdministrator | kManageChannels)) != 0; }
    bool seesAllChannels() const { return _seesAllChannels; }
    const QSet<QString>& accessibleIds() const { return _accessibleIds; }
    const QSet<QString>& mentionPatterns() const { return _mentionPatterns; }
    const QHash<QString, QList<Channel>>& pinnedThreads() const { return _pinnedThreads; }
    const VoicePresenceMap& voicePresence() const { return _voice.presence(); }
    ChannelVoicePresence& voice() { return _voice; }
    const ChannelVoicePresence& voice() const { return _voice; }
    bool loadFailed() const { return _loadFailed; }
    int loadsCompleted() const { return _loadsCompleted; }

    // The first text channel the user may open, else the first they may open, else the first.
    static std::optional<Channel> defaultChannel(const QList<Channel>& channels);

signals:
    // Anything the column shows; the one signal the view rebuilds its rows on.
    void changed();
    // The channels and voice presence for the shell; changed() comes with each.
    void channelsChanged(const QList<belmiq::Channel>& channels, const belmiq::VoicePresenceMap& presence);
    void permissionsChanged(qint64 permissions);
    // Asks the shell to open the channel.
    void channelSelected(const belmiq::Channel& channel);

private:
    bool paintFromCache();
    void applySnapshot(const ChannelSnapshot& snapshot);
    QCoro::Task<qint64> computePermissions(QString serverId);
    void buildAccessibleIds(const QList<Channel>& channels);
    QCoro::Task<> loadPinnedThreads();
    void autoSelect();
    void reportChannels();

    void bindWsSubscriptions();
    void ensureWsSubscriptions();
    void unbindWs();
    void subscribeToServerMessages();
    void unsubscribeServerMessages();
    void onNewMessage(const Channel& channel, const Json& message, const QString& myId,
                      const std::optional<QString>& openId);
    void onThreadEvent(const Json& event);
    QCoro::Task<> onAccessUpdated();
    void refreshPresence();

    ChannelListInputs _inputs;
    ChannelListServices _services;
    ChannelVoicePresence _voice;
    QList<Channel> _channels;
    QList<Category> _categories;
    qint64 _permissions = 0;
    QSet<QString> _mentionPatterns;
    bool _seesAllChannels = false;
    QSet<QString> _accessibleIds;
    QHash<QString, QList<Channel>> _pinnedThreads;
    bool _onScreen = true;
    std::optional<QString> _soundHoldAuthorId;
    std::optional<qint64> _soundHoldAtMs;
    QList<CompositeStreamSubscription> _messageSubs;
    QPointer<QWidget> _column;
    QPointer<WsClient> _boundWs;
    QList<QMetaObject::Connection> _wsConnections;
    // The voice presence refresh, every 30 s while the app is in sight.
    SightedPoll _presenceRefresh;
    bool _loadFailed = false;
    int _loadsCompleted = 0;
};

} // namespace belmiq
