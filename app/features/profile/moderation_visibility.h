#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace belmiq {

// What decides whether a profile offers kick and ban: the selected server, the signed-in
// user's bits there and the ids of its members other than the owner (none while loading or
// after a failed load).
struct ProfileModeration {
    std::optional<QString> serverId;
    QString ownerId;
    qint64 permissions = 0;
    std::optional<QStringList> memberIds;
};

// False for an empty id; with a loaded, non-empty member list, whether it holds the id;
// otherwise true (nothing to check against yet).
bool canModerateMember(const std::optional<QStringList>& memberIds, const QString& userId);
// Kick and ban: a server is selected, the person is neither the viewer nor its owner, the viewer
// holds Administrator or Manage Members there, and the person is among its members.
bool canModerateProfile(const ProfileModeration& moderation, const QString& userId,
                        const QString& signedInUserId);

// The actions of a person's profile bar, by id, in order: "friend", "block", "safety",
// "report", "kick", "ban", "staff".
struct ProfileActionFacts {
    bool self = false;
    bool guest = false;
    bool selfHosted = false;
    bool blocked = false;
    bool canVerify = false;
    bool canModerate = false;
    bool staff = false;
};
QStringList profileActionsFor(const ProfileActionFacts& facts);

} // namespace belmiq
