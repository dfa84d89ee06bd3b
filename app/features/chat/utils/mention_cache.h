#pragma once

#include "core/models/member.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace belmiq {

// The name a user is known by without a member record: from a cached profile or an overlay.
using KnownNameLookup = std::function<std::optional<QString>(const QString& userId)>;

// The name that mentions a member: the nickname, else the profile's display name or username,
// else the known name of the user id; none when all are empty.
std::optional<QString> mentionNameOf(const Member& member, const KnownNameLookup& knownName);

// One text per membership: any member joining or leaving, or any mention name changing,
// changes it. Empty for no members.
QString mentionSignature(const QList<Member>& members, const KnownNameLookup& knownName);

// The known name used by the chat: the cached profile's display name, else its username;
// without a cached profile the nickname of the user's overlay on the current community.
std::optional<QString> chatKnownName(const QString& userId);

} // namespace belmiq
