#pragma once

#include <QList>
#include <QString>

namespace belmiq {

struct Member;

// The permission bits of a community server.
namespace permission {
inline constexpr qint64 viewChannels = 0x1;
inline constexpr qint64 sendMessages = 0x2;
inline constexpr qint64 manageMessages = 0x4;
inline constexpr qint64 manageChannels = 0x8;
inline constexpr qint64 manageRoles = 0x10;
inline constexpr qint64 manageMembers = 0x20;
inline constexpr qint64 administrator = 0x40; // grants every bit
inline constexpr qint64 connect = 0x80;
inline constexpr qint64 speak = 0x100;
inline constexpr qint64 muteMembers = 0x200;
inline constexpr qint64 deafenMembers = 0x400;
inline constexpr qint64 manageServer = 0x800;
inline constexpr qint64 createInvite = 0x1000;
inline constexpr qint64 attachFiles = 0x2000;
inline constexpr qint64 stream = 0x4000;
inline constexpr qint64 useCamera = 0x8000;
inline constexpr qint64 manageEmojis = 0x10000;
inline constexpr qint64 manageEmojiPolicy = 0x20000;
inline constexpr qint64 timeoutMembers = 0x40000;
inline constexpr qint64 all = 0x7FFFF;
} // namespace permission

// One row of a permission table; names and descriptions are fixed English texts.
struct PermissionInfo {
    qint64 bit = 0;
    QString name;
    QString description;
    QString group; // "General", "Text" or "Voice"
};

// The nineteen server permissions in the order the role editor lists them.
const QList<PermissionInfo>& serverPermissionTable();
// The eleven permissions a channel can override, worded for one channel.
const QList<PermissionInfo>& channelPermissionTable();
// The server table's rows whose bit is set in `mask`, in table order.
QList<PermissionInfo> grantedList(qint64 mask);

// The member's permissions on the server: every bit for the owner and for an Administrator,
// else the union of the member's roles (bits unknown here included); nothing without a member.
qint64 effectiveMemberPermissions(bool isOwner, const Member* member);

} // namespace belmiq
