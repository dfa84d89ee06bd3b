#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// A join that waits for sign-in (the community's slug, the invite code and the channel to open
// afterwards), and the server joined last, which the next home screen opens first. Kept in
// memory only.
class PendingJoin {
public:
    static void set(const QString& slug, const QString& channelId, const QString& inviteCode);
    // Forgets the waiting join and the joined server.
    static void clear();
    // Forgets the waiting join only.
    static void clearWaiting();

    static std::optional<QString> slug();
    static std::optional<QString> inviteCode();
    static std::optional<QString> channelId();

    // An empty channel id is kept as none.
    static void markJoined(const QString& serverId, const std::optional<QString>& channelId);
    static std::optional<QString> joinedServerId();
    static std::optional<QString> joinedChannelId();

    struct Joined {
        QString serverId;
        std::optional<QString> channelId;
    };
    // The joined server, forgotten as it is taken; none when no join is recorded.
    static std::optional<Joined> takeJoined();

private:
    static PendingJoin& slot();
    std::optional<QString> _slug;
    std::optional<QString> _inviteCode;
    std::optional<QString> _channelId;
    std::optional<QString> _joinedServerId;
    std::optional<QString> _joinedChannelId;
};

// A hosted server that the next home screen selects first, left by the provisioning screen
// when it had no page under it to return to. Kept in memory only.
class PendingHostedServer {
public:
    static void set(const QString& serverId);
    // The id, forgotten as it is taken.
    static std::optional<QString> take();
};

} // namespace belmiq
