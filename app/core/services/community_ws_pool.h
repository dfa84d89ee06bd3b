#pragma once

#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QHash>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class MentionPatternsService;
class ProfileService;
class WsClient;

// A "new_message" event from one pooled community server.
struct PooledNewMessageEvent {
    QString serverUrl; // as the server's entry of the sync list, trimmed
    Json event;        // unchanged
};

// The newest message ids seen; beyond the capacity the oldest is forgotten first.
class SeenMessageIds {
public:
    static constexpr int kCapacity = 256;

    // False when `id` is held already; otherwise holds it.
    bool insert(const QString& id);
    void clear();

private:
    QSet<QString> _ids;
    QQueue<QString> _order; // oldest first
};

// One socket to every other online community server of the user, besides the selected one,
// so that their new messages stay live. Each message is published once, whichever socket
// brought it; on connecting, the pool learns the names that mention the user on that server.
class CommunityWsPool : public QObject {
    Q_OBJECT
public:
    // Over the process's profile and mention services.
    static CommunityWsPool& instance();
    CommunityWsPool(ProfileService& profiles, MentionPatternsService& mentionPatterns, QObject* parent = nullptr);

    // Pools exactly the servers of `urls` (trimmed, non-empty, no placeholder of a server
    // still being created, not `current`) and waits until the new sockets have connected or
    // failed. A socket that fails keeps reconnecting by itself.
    QCoro::Task<> sync(QStringList urls, std::optional<QString> current);
    // Closes every socket and forgets the seen message ids.
    void disconnectAll();
    // Cancels the server's subscriptions, closes its socket and forgets it; nothing when the
    // pool holds no socket for `url`.
    void disconnectOne(const QString& url);

    // The pooled server URLs, sorted.
    QStringList pooledUrls() const;

signals:
    void onNewMessage(const belmiq::PooledNewMessageEvent& event);

private:
    // Starts the socket; the task completes when its first connect has finished.
    QCoro::Task<> connectOne(const QString& url);
    void publish(const QString& url, const Json& event);
    QCoro::Task<> loadMentionPatterns(QString url, std::optional<QString> authBaseUrl);

    ProfileService& _profiles;
    MentionPatternsService& _mentionPatterns;
    QHash<QString, WsClient*> _clients; // children of the pool
    QHash<QString, StreamSubscription> _subscriptions;
    SeenMessageIds _seen;
};

} // namespace belmiq
