/*
 * Reduces member JSON and permission bits to plain facts and rights, then decides from these alone
 * what a row's menu offers. The menu list asks the same predicates as the check for having a menu,
 * so the two agree. The colour functions go from the role list to a colour text and on to a
 * readable colour.
 */
#include "features/members/member_row_rules.h"

#include "core/constants/app_colors.h"
#include "core/models/permissions.h"
#include "core/models/role.h"

namespace belmiq {

namespace {
constexpr qint64 kAdministrator = 0x40;
constexpr qint64 kManageMembers = 0x20;
constexpr qint64 kManageRoles = 0x10;
constexpr qint64 kTimeoutMembers = 0x40000;
constexpr qint64 kManageServer = 0x800;
} // namespace

QString memberText(const Json& object, const char* key) {
    // value() throws on anything but an object, hence the check first.
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

bool memberFlag(const Json& object, const char* key) {
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_boolean() && value.get<bool>();
}

MemberRights memberRightsOf(qint64 permissions) {
    if (permissions & permission::administrator)
        return {true, true, true, true};
    // Positional: the order must follow the fields of MemberRights, and a swapped pair of bools
    // would still compile.
    return {bool(permissions & permission::manageMembers), bool(permissions & permission::manageRoles),
            bool(permissions & permission::timeoutMembers), bool(permissions & permission::manageServer)};
}

MemberRowFacts memberRowFactsOf(const Json& member, const QString& signedInUserId) {
    MemberRowFacts facts;
    // Comparing JSON with a text is simply false for null or another type, so no type check is
    // needed.
    facts.owner = member.is_object() && member.value("role", Json()) == "owner";
    const Json userId = member.is_object() ? member.value("user_id", Json()) : Json();
    // Without a signed-in id no row is one's own, even if a member's id is an empty text.
    facts.self = userId.is_string() && !signedInUserId.isEmpty() &&
                 QString::fromStdString(userId.get<std::string>()) == signedInUserId;
    facts.bot = memberFlag(member, "is_bot");
    return facts;
}

bool canModerateRow(const MemberRowFacts& row, const MemberRights& rights) {
    return (rights.manageMembers || rights.timeout) && !row.owner && !row.self;
}

bool canEditRolesOnRow(const MemberRowFacts& row, const MemberRights& rights) {
    // Unlike moderation, this allows one's own row, so an owner's roles are open to that owner
    // only.
    return rights.manageRoles && (row.self || !row.owner);
}

bool canRemoveBotRow(const MemberRowFacts& row, const MemberRights& rights) {
    return row.bot && rights.manageServer;
}

bool rowHasAMenu(const MemberRowFacts& row, const MemberRights& rights) {
    return canModerateRow(row, rights) || canEditRolesOnRow(row, rights) || canRemoveBotRow(row, rights);
}

QStringList memberMenuEntries(const MemberRowFacts& row, const MemberRights& rights) {
    if (!rowHasAMenu(row, rights))
        return {};
    // Reached only when some right applies, so "profile" never stands alone.
    QStringList entries{QStringLiteral("profile")};
    const bool moderate = canModerateRow(row, rights);
    // `moderate` holds with either of two rights, so each entry tests its own as well: timeout
    // alone gives "profile" and "timeout".
    if (rights.manageMembers && moderate)
        entries << QStringLiteral("nickname");
    if (canEditRolesOnRow(row, rights))
        entries << QStringLiteral("roles");
    if (rights.timeout && moderate)
        entries << QStringLiteral("timeout");
    // A bot gets no kick or ban; with member and server management its menu is "profile",
    // "nickname", "remove_bot".
    if (rights.manageMembers && moderate && !row.bot)
        entries << QStringLiteral("kick") << QStringLiteral("ban");
    if (canRemoveBotRow(row, rights))
        entries << QStringLiteral("remove_bot");
    return entries;
}

std::optional<QString> highestRoleColorText(const Json& roles) {
    if (!roles.is_array())
        return std::nullopt;
    QList<RoleColorCandidate> candidates;
    for (const Json& role : roles) {
        if (!role.is_object())
            continue;
        const Json position = role.value("position", Json());
        // A position that is not a number counts as 0.
        candidates.append({memberText(role, "color"), position.is_number() ? position.get<qint64>() : 0});
    }
    return highestRoleColorHex(candidates);
}

std::optional<QColor> memberNameColor(const Json& roles) {
    const std::optional<QString> hex = highestRoleColorText(roles);
    // No coloured role and a text that does not parse both end in no colour.
    const std::optional<QColor> parsed = hex ? roleColorOf(*hex) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    return AppColors::roleText(*parsed);
}

} // namespace belmiq
