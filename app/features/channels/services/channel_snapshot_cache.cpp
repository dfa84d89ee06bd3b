/*
 * Keeps one snapshot per account and server in a hash, handed out and taken in whole, and empties
 * it when the session stops being authenticated.
 */
#include "features/channels/services/channel_snapshot_cache.h"

#include "core/api/token_manager.h"

namespace belmiq {

ChannelSnapshotCache& ChannelSnapshotCache::instance() {
    static ChannelSnapshotCache cache;
    return cache;
}

QString ChannelSnapshotCache::keyOf(const QString& accountId, const QString& serverId) {
    // The separator keeps pairs apart: "a1" with "2" gives "a1|2" and "a" with "12" gives "a|12",
    // where plain joining would make both "a12".
    return accountId + QLatin1Char('|') + serverId;
}

std::optional<ChannelSnapshot> ChannelSnapshotCache::find(const QString& accountId, const QString& serverId) const {
    const auto found = _snapshots.constFind(keyOf(accountId, serverId));
    if (found == _snapshots.constEnd())
        return std::nullopt;
    return *found;
}

void ChannelSnapshotCache::store(const QString& accountId, const QString& serverId, ChannelSnapshot snapshot) {
    _snapshots.insert(keyOf(accountId, serverId), std::move(snapshot));
}

void ChannelSnapshotCache::clearOnSignOut(TokenManager& tokens, QObject* context) {
    // Every status other than authenticated clears, and `this` is captured bare, so the cache has
    // to outlive `context`.
    QObject::connect(&tokens, &TokenManager::authStateChanged, context, [this](AuthStatus status) {
        if (status != AuthStatus::authenticated)
            clear();
    });
}

} // namespace belmiq
