#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// A join that waits for sign-in: the community's slug, the invite code and the
// channel to open afterwards.
class PendingJoin {
public:
    static void set(const QString& slug, const QString& channelId, const QString& inviteCode);
    static void clear();

    static std::optional<QString> slug();
    static std::optional<QString> inviteCode();
    static std::optional<QString> channelId();

private:
    static PendingJoin& slot();
    std::optional<QString> _slug;
    std::optional<QString> _inviteCode;
    std::optional<QString> _channelId;
};

} // namespace belmiq
