#pragma once

#include "core/models/member.h"
#include "core/models/role.h"
#include "features/chat/models/chat_list_row.h"
#include "features/chat/models/mention_suggestion.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace belmiq {

// A role colour text: "#RRGGBB" (opaque) or "AARRGGBB", the "#" optional. Anything else,
// blank text included, is no colour.
std::optional<QColor> parseRoleColor(const QString& text);

// What the chat views of one community derive from its member list: the mention suggestions
// and the name tables behind them, the role colours by user and by name, the member overlays
// and the role icons. Each community has its own, so a view of another server never shows the
// names of the last one while its members load; every chat view of a server shares them, so the
// next view of the same server with the same membership reuses them as they are.
class ChatMemberTables {
public:
    // The tables of the community at `baseUrl`, empty until its members were loaded.
    static ChatMemberTables& of(const QString& baseUrl);
    // Those of the community the app talks to now.
    static ChatMemberTables& current();
    // Every community's tables go (the user signed out).
    static void forgetAll();

    // Rebuilds the tables, the role-colour caches and the overlays from the community's
    // `members` and announces the overlay change; does nothing when they were built from the
    // same membership and the caches still hold this community's colours. True when it rebuilt.
    bool update(const QList<Member>& members);
    // The next update rebuilds whatever it is given (a member load came back empty).
    void forgetMembers();
    // Puts each member's highest role icon into the icon cache; true when any entry changed.
    static bool refreshRoleIcons(const QList<Member>& members);

    // "everyone", the member names in list order, then the role names in first-seen order.
    const QList<MentionSuggestion>& allSuggestions() const { return _allSuggestions; }
    // The suggestions for a channel with these permission overrides: every role, and the
    // members that an override lets view the channel, in person or through one of their roles.
    QList<MentionSuggestion> visibleWith(const QList<PermissionOverride>& overrides) const;
    // Lower-cased mention name to user id, and role id to name (for command options).
    const QHash<QString, QString>& userIdByName() const { return _memberUserIdByName; }
    const QHash<QString, QString>& roleNames() const { return _roleIdToName; }
    // The name the chat knows a user by: their member name, else their cached profile's
    // display name or username; none for a user neither knows.
    std::optional<QString> knownNameOf(const QString& userId) const;
    // The loaded member with that user id; null for a user who is none.
    const Member* memberOf(const QString& userId) const;
    // The user as the chat shows them: the known name, the hat worn here, the member's picture
    // else the cached profile's.
    ChatPerson personOf(const QString& userId) const;

    explicit ChatMemberTables(QString baseUrl)
        : _baseUrl(std::move(baseUrl)) {}

private:
    void rebuild(const QList<Member>& members);

    QList<MentionSuggestion> _allSuggestions;
    QHash<QString, QString> _memberIdByName;
    QHash<QString, QString> _memberUserIdByName;
    QHash<QString, QString> _memberNameByUserId;
    QHash<QString, Member> _memberByUserId;
    QHash<QString, QSet<QString>> _memberRoleIds;
    QHash<QString, QString> _roleIdToName;
    QString _baseUrl;
    std::optional<QString> _signature; // of the members the tables were built from
};

} // namespace belmiq
