#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace belmiq {

class TokenManager;

// One server's channel column as the last completed load left it.
struct ChannelSnapshot {
    QList<Channel> channels;
    QList<Category> categories;
    qint64 permissions = 0;
    QSet<QString> mentionPatterns;
    bool seesAllChannels = false;
    QSet<QString> accessibleIds;
};

// The columns of every server shown in this process, so a server the user returns to paints at
// once. Keyed by account as well as server: another account must never see these channels or
// permission bits, and the whole cache goes at sign-out.
class ChannelSnapshotCache {
public:
    static ChannelSnapshotCache& instance();

    std::optional<ChannelSnapshot> find(const QString& accountId, const QString& serverId) const;
    void store(const QString& accountId, const QString& serverId, ChannelSnapshot snapshot);
    void clear() { _snapshots.clear(); }
    bool isEmpty() const { return _snapshots.isEmpty(); }

    // Clears the cache whenever `tokens` reports the session ended, while `context` lives.
    void clearOnSignOut(TokenManager& tokens, QObject* context);

private:
    static QString keyOf(const QString& accountId, const QString& serverId);

    QHash<QString, ChannelSnapshot> _snapshots;
};

} // namespace belmiq
