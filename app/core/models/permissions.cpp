/*
 * Holds two fixed tables of permission texts and the arithmetic on permission masks. Each
 * permission owns one bit of a qint64, so masks combine with | and are tested with &. grantedList
 * turns a mask into rows for display, while effectiveMemberPermissions works out a mask from a
 * member's roles; neither calls the other.
 */
#include "core/models/permissions.h"

#include "core/models/member.h"

namespace belmiq {

const QList<PermissionInfo>& serverPermissionTable() {
    using namespace permission;
    // Built on the first call and shared by later ones, which is why a reference can be returned.
    // Row order is not bit order, and grantedList passes it on to its callers.
    static const QList<PermissionInfo> table = {
        {administrator, "Administrator", "Full access, bypasses all permission checks", "General"},
        {manageServer, "Manage Server", "Edit server name, description, and settings", "General"},
        {manageChannels, "Manage Channels", "Create, edit, and delete channels and categories", "General"},
        {manageRoles, "Manage Roles", "Create, edit, and delete roles; assign roles to members", "General"},
        {manageMembers, "Manage Members", "Kick and ban members, change nicknames", "General"},
        {timeoutMembers, "Timeout Members", "Temporarily stop a member posting or reacting, without removing them",
         "General"},
        {createInvite, "Create Invite", "Create invite links to the server", "General"},
        {manageEmojis, "Manage Emojis", "Upload and delete server emojis", "General"},
        {manageEmojiPolicy, "Manage Emoji Policy", "Toggle server-wide emoji policies (allow personal / external emojis)",
         "General"},
        {viewChannels, "View Channels", "View text and voice channels", "Text"},
        {sendMessages, "Send Messages", "Send messages in text channels", "Text"},
        {manageMessages, "Manage Messages", "Delete messages from other members", "Text"},
        {attachFiles, "Attach Files", "Upload files and images in messages", "Text"},
        {connect, "Connect", "Join voice channels", "Voice"},
        {speak, "Speak", "Speak in voice channels", "Voice"},
        {stream, "Stream", "Share screen in voice channels", "Voice"},
        {useCamera, "Use Camera", "Use camera in voice channels", "Voice"},
        {muteMembers, "Mute Members", "Server-mute members in voice channels", "Voice"},
        {deafenMembers, "Deafen Members", "Server-deafen members in voice channels", "Voice"},
    };
    return table;
}

const QList<PermissionInfo>& channelPermissionTable() {
    using namespace permission;
    // The bits are the same as in the server table, but wording and group can differ:
    // manageChannels is grouped under "Text" here and under "General" there.
    static const QList<PermissionInfo> table = {
        {viewChannels, "View Channels", "View this channel", "Text"},
        {sendMessages, "Send Messages", "Send messages in this channel", "Text"},
        {manageMessages, "Manage Messages", "Delete messages from other members", "Text"},
        {manageChannels, "Manage Channels", "Edit this channel", "Text"},
        {attachFiles, "Attach Files", "Upload files and images in this channel", "Text"},
        {connect, "Connect", "Join this voice channel", "Voice"},
        {speak, "Speak", "Speak in this voice channel", "Voice"},
        {stream, "Stream", "Share screen in this voice channel", "Voice"},
        {useCamera, "Use Camera", "Use camera in this voice channel", "Voice"},
        {muteMembers, "Mute Members", "Mute members in this voice channel", "Voice"},
        {deafenMembers, "Deafen Members", "Deafen members in this voice channel", "Voice"},
    };
    return table;
}

QList<PermissionInfo> grantedList(qint64 mask) {
    QList<PermissionInfo> granted;
    for (const PermissionInfo& row : serverPermissionTable()) {
        // The administrator bit is not expanded here: 0x41 gives the Administrator and View
        // Channels rows, and 0x40 just the first. Bits without a row are ignored.
        if (mask & row.bit)
            granted.append(row);
    }
    return granted;
}

// Ownership is decided before the member is looked at, so an owner gets every bit even with a null
// member.
qint64 effectiveMemberPermissions(bool isOwner, const Member* member) {
    if (isOwner)
        return permission::all;
    if (!member)
        return 0;
    qint64 granted = 0;
    for (const Role& role : member->roles)
        granted |= role.permissions;
    // & binds tighter than ?:, so the administrator bit is tested first. Roles 0x3 and 0x80 give
    // 0x83, while roles 0x40 and 0x2 give 0x7FFFF.
    return granted & permission::administrator ? permission::all : granted;
}

} // namespace belmiq
