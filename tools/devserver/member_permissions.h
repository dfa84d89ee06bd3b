#pragma once

#include "tools/devserver/demo_state.h"

#include <QString>

namespace belmiq::devserver {

// The permission bits the community grants.
namespace grant {
inline constexpr qint64 viewChannels = 0x1;
inline constexpr qint64 sendMessages = 0x2;
inline constexpr qint64 manageMessages = 0x4;
inline constexpr qint64 manageChannels = 0x8;
inline constexpr qint64 manageRoles = 0x10;
inline constexpr qint64 manageMembers = 0x20;
inline constexpr qint64 administrator = 0x40;
inline constexpr qint64 muteMembers = 0x200;
inline constexpr qint64 deafenMembers = 0x400;
inline constexpr qint64 manageServer = 0x800;
inline constexpr qint64 createInvite = 0x1000;
inline constexpr qint64 attachFiles = 0x2000;
inline constexpr qint64 manageEmojis = 0x10000;
inline constexpr qint64 manageEmojiPolicy = 0x20000;
inline constexpr qint64 timeoutMembers = 0x40000;
inline constexpr qint64 all = 0x7FFFF;
// What every member may do without a role: see, write, talk, invite, attach, stream, camera.
inline constexpr qint64 everyone = 0x1 | 0x2 | 0x80 | 0x100 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
} // namespace grant

// The member's bits on the community: all for its owner and an administrator, else the
// everyone bits and those of the roles the demo state gives the member.
qint64 memberPermissions(const DemoState& demo, const QString& userId);
bool hasPermission(const DemoState& demo, const QString& userId, qint64 bit);

} // namespace belmiq::devserver
