#pragma once

#include "core/api/followed_session.h"
#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <utility>

namespace belmiq {

class ApiClient;
class ApiConfig;

// The unread and mention counters of every community server of the user, per channel, and
// the notification levels (all, mentions only, muted) of channels and servers. Servers are
// keyed by their API base URL; operations that take only a channel id act on the selected
// community. Questions are answered from memory; changes are published on changed(), after
// the step that caused them, and only when the published state differs.
class ReadStateService : public QObject {
    Q_OBJECT
public:
    // Over the process's endpoints unless a test installed another one.
    static ReadStateService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(ReadStateService* service);
    explicit ReadStateService(ApiConfig& endpoints, QObject* parent = nullptr);
    // Forgets every count and level whenever `session` signs out, and when it replaces the session
    // followed before.
    void followSession(TokenManager& session);

    static constexpr qint64 kMarkedReadProtectionMs = 10000;
    static constexpr qint64 kMentionRefreshDelayMs = 500;

    int getUnreadCount(const QString& channelId) const;
    int getMentionCount(const QString& channelId) const;
    // The mentions of the server's channels that are not muted; 0 for a muted server.
    int getTotalMentionsForServer(const QString& serverKey) const;
    // Whether any channel that is not muted has something to show at its level.
    bool hasUnmutedUnreadForServer(const QString& serverKey) const;

    void incrementUnread(const QString& channelId);
    void incrementUnreadForServer(const QString& serverKey, const QString& channelId);
    void incrementMention(const QString& channelId);
    void clearMentions(const QString& channelId);
    // The channel was read elsewhere (another device).
    void handleReadUpdate(const QString& channelId);

    // Fetch and merge; failures leave the counters as they were.
    QCoro::Task<> fetchUnreadCounts();
    QCoro::Task<> fetchUnreadCountsForServer(QString serverKey);
    // Fetches again 500 ms after the last call, so the server's mention count settles.
    void scheduleMentionRefresh();
    void scheduleMentionRefreshForServer(const QString& serverKey);

    // Over the socket, else by request; returns at once. A channel held unread stays so
    // unless the user opened it.
    void markRead(const QString& channelId, bool opened = false);
    // False when the server refused; nothing changes then.
    QCoro::Task<bool> markUnread(QString channelId);
    QCoro::Task<> markServerRead(QString serverKey);
    void clearForServer(const QString& serverKey);

    bool isChannelMuted(const QString& channelId) const;
    bool isChannelMentionsOnly(const QString& channelId) const;
    bool isServerMuted(const QString& serverKey) const;
    bool isServerMentionsOnly(const QString& serverKey) const;

    // Applied and published before the request; a change the server refuses (or that never
    // reaches it) is rolled back, printed, and answered false so the caller can tell the user.
    QCoro::Task<bool> muteChannel(QString channelId);
    QCoro::Task<bool> unmuteChannel(QString channelId);
    QCoro::Task<bool> setChannelMentionsOnly(QString channelId);
    QCoro::Task<bool> unsetChannelMentionsOnly(QString channelId);
    QCoro::Task<bool> muteServer(QString serverKey);
    QCoro::Task<bool> unmuteServer(QString serverKey);
    QCoro::Task<bool> setServerMentionsOnly(QString serverKey);
    QCoro::Task<bool> unsetServerMentionsOnly(QString serverKey);
    QCoro::Task<> loadServerMuteState(QString serverKey);
    QCoro::Task<> loadServerMentionsOnlyState(QString serverKey);

    // May a new message in this channel make a sound?
    bool shouldNotify(const QString& serverKey, const QString& channelId, bool mentioned) const;

signals:
    void changed();

private:
    struct ChannelUnread {
        int unreadCount = 0;
        int mentionCount = 0;
        bool muted = false;
        bool mentionsOnly = false;
    };
    using Entries = QHash<QString, ChannelUnread>;
    // A channel's level as the sets and its entry hold it, to roll a refused change back.
    struct ChannelLevel {
        bool muted = false;
        bool mentionsOnly = false;
        std::optional<ChannelUnread> entry;
    };
    enum class ChannelLevelChange { mute, unmute, setMentionsOnly, unsetMentionsOnly };
    enum class ServerLevelChange { mute, unmute, setMentionsOnly, unsetMentionsOnly };

    QString currentKey() const;
    std::shared_ptr<ApiClient> apiFor(const QString& serverKey) const;
    ChannelUnread entryOf(const QString& serverKey, const QString& channelId) const;
    // The answer's channels in its order, with their counts and flags as the server gave them.
    using FetchedChannels = QList<std::pair<QString, ChannelUnread>>;
    static FetchedChannels readFetched(const Json& answer);
    void mergeFetched(const QString& serverKey, const FetchedChannels& fetched);
    QCoro::Task<> fetchFor(QString serverKey, QString errorLabel);
    void sendMarkRead(const QString& serverKey, const QString& channelId);
    void unprotect(const QString& serverKey, const QString& channelId);

    ChannelLevel channelLevel(const QString& serverKey, const QString& channelId) const;
    void applyChannelLevel(const QString& serverKey, const QString& channelId, ChannelLevelChange change);
    void restoreChannelLevel(const QString& serverKey, const QString& channelId, const ChannelLevel& level);
    QCoro::Task<bool> changeChannelLevel(QString channelId, ChannelLevelChange change);
    QCoro::Task<bool> changeServerLevel(QString serverKey, ServerLevelChange change);
    QCoro::Task<> loadServerFlag(QString serverKey, QString path, std::string key, QSet<QString>* set);

    class SameAccount;

    // What one account saw must not be shown to the next one on this machine; an answer still on
    // its way for the last account is dropped when it comes (SameAccount).
    void forgetAccount();
    void notify();
    size_t signature() const;
    // Ends the protections whose time is over. It runs where the protections are read and before
    // a new one begins, not from a timer: an open busy channel is marked read at every message,
    // and a timer waiting for each mark's end woke the interface thread once more per message.
    void endDueProtections();

    ApiConfig& _endpoints;
    ForgettingSession _session;
    quint64 _account = 0; // how many accounts were forgotten
    QHash<QString, Entries> _unreadCache;
    QHash<QString, QSet<QString>> _mutedCache;
    QHash<QString, QSet<QString>> _mentionsOnlyCache;
    QSet<QString> _serverMutedCache;
    QSet<QString> _serverMentionsOnlyCache;
    QHash<QString, quint64> _serverLevelChanges; // by server key: the levels the user changed here
    QHash<QString, QSet<QString>> _markedReadChannels;
    // When each mark's protection ends, in the order of the marks (they all last as long).
    struct ProtectionEnd {
        qint64 atMs = 0;
        QString serverKey;
        QString channelId;
    };
    QList<ProtectionEnd> _protectionEnds;
    QHash<QString, QSet<QString>> _heldUnread;
    QHash<QString, int> _mentionRefreshTimers;
    int _currentRefreshTimer = 0;
    std::optional<size_t> _publishedSignature;
};

} // namespace belmiq
