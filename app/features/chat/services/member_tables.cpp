/*
 * Turns a community's member list into lookup tables for names, roles, mentions and colours.
 * update() is the entry: it refreshes the member records, compares a signature of the list with
 * the last one, and runs rebuild() only when needed. The tables belong to one community each, but
 * the colour, overlay and icon caches in CacheManager are shared by the process, so
 * cachesFilledFrom() records whose colours they hold. The const lookups then read what the last
 * update left.
 */
#include "features/chat/services/member_tables.h"

#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"
#include "core/models/record_context.h"
#include "core/models/record_reading.h"
#include "features/chat/utils/mention_cache.h"

#include <algorithm>
#include <memory>

namespace belmiq {

namespace {

constexpr qint64 kViewChannelBit = 1;

// A list and not a set, because the order of first appearance is the order in which the
// suggestions are shown.
void addOnce(QStringList& names, const QString& name) {
    if (!names.contains(name))
        names.append(name);
}

} // namespace

// "#FF8800" loses its "#", gets "FF" in front and is read as FFFF8800, an opaque orange. Eight
// digits are taken as they are, alpha first; other lengths and text that is not hexadecimal give
// no colour.
std::optional<QColor> parseRoleColor(const QString& text) {
    QString hex = text;
    if (const qsizetype hash = hex.indexOf(u'#'); hash >= 0)
        hex.remove(hash, 1);
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

namespace {

// The tables are held by pointer so that a reference from of() stays valid while other communities
// are added and the hash moves its entries. It ends with forgetAll().
QHash<QString, std::shared_ptr<ChatMemberTables>>& tablesByServer() {
    static QHash<QString, std::shared_ptr<ChatMemberTables>> tables;
    return tables;
}

// The role colours and overlays are one cache for the process: the community they were last
// filled from.
std::optional<QString>& cachesFilledFrom() {
    static std::optional<QString> baseUrl;
    return baseUrl;
}

} // namespace

ChatMemberTables& ChatMemberTables::of(const QString& baseUrl) {
    // The lookup itself inserts a null pointer for a community not seen before, which is filled
    // just below.
    std::shared_ptr<ChatMemberTables>& tables = tablesByServer()[baseUrl];
    if (!tables)
        tables = std::make_shared<ChatMemberTables>(baseUrl);
    return *tables;
}

ChatMemberTables& ChatMemberTables::current() {
    return of(RecordContext::instance().communityBaseUrl());
}

void ChatMemberTables::forgetAll() {
    tablesByServer().clear();
    cachesFilledFrom().reset();
}

// Equal signatures alone are not enough to skip the work. After a switch from community A to B and
// back, A's signature is unchanged, but the shared caches were last filled from B, so A rebuilds
// once more.
bool ChatMemberTables::update(const QList<Member>& members) {
    // What a member wears and shows is not part of the signature: it is taken over every time.
    _memberByUserId.clear();
    for (const Member& member : members)
        if (!member.userId.isEmpty())
            _memberByUserId.insert(member.userId, member);
    QString signature = mentionSignature(members, chatKnownName);
    if (_signature == signature && cachesFilledFrom() == _baseUrl)
        return false;
    _signature = std::move(signature);
    cachesFilledFrom() = _baseUrl;
    rebuild(members);
    notifyCommunityOverlaysChanged();
    return true;
}

void ChatMemberTables::forgetMembers() {
    // An empty optional equals no signature, so the next update() cannot take the early return.
    // The tables themselves stay readable until then.
    _signature.reset();
}

// Works on cleared tables, so names and roles that left the list do not linger. _memberByUserId is
// left alone, since update() has just filled it. Members without a user id add nothing.
void ChatMemberTables::rebuild(const QList<Member>& members) {
    CacheManager& caches = CacheManager::instance();
    caches.roleColorsByUserId.clear();
    caches.roleColorsByName.clear();
    _allSuggestions.clear();
    _memberRoleIds.clear();
    _memberIdByName.clear();
    _memberUserIdByName.clear();
    _memberNameByUserId.clear();
    _roleIdToName.clear();

    QStringList memberNames;
    QStringList roleNames;
    for (const Member& member : members) {
        if (member.userId.isEmpty())
            continue;
        caches.memberOverlays.put(communityMemberOverlayKey(member.userId),
                                  CommunityMemberOverlay{member.nickname, member.avatarUrl, member.isBot, false});
        // A member without a mention name gets no suggestion and no name entry, but their roles
        // and their colour by user id are still recorded below.
        const std::optional<QString> name = mentionNameOf(member, chatKnownName);
        if (name) {
            addOnce(memberNames, *name);
            _memberIdByName.insert(name->toLower(), member.id);
            _memberUserIdByName.insert(name->toLower(), member.userId);
            _memberNameByUserId.insert(member.userId, *name);
        }
        QSet<QString> roleIds;
        QList<RoleColorCandidate> colors;
        for (const Role& role : member.roles) {
            // Collected before the id and name checks, so a role lacking either still counts when
            // the member's highest colour is chosen.
            colors.append({role.color, role.position});
            if (!role.id.isEmpty()) {
                roleIds.insert(role.id);
                if (!role.name.isEmpty())
                    _roleIdToName.insert(role.id, role.name);
            }
            if (role.name.isEmpty())
                continue;
            addOnce(roleNames, role.name);
            if (const auto color = parseRoleColor(role.color))
                caches.roleColorsByName.put(role.name.toLower(), *color);
        }
        _memberRoleIds.insert(member.id, roleIds);
        // Two steps can end without a colour: no role offers one, or the chosen text does not
        // parse. The user then has no entry in the freshly cleared cache.
        if (const auto hex = highestRoleColorHex(colors))
            if (const auto color = parseRoleColor(*hex)) {
                caches.roleColorsByUserId.put(member.userId, *color);
                if (name)
                    caches.roleColorsByName.put(name->toLower(), *color);
            }
    }
    // Marked as a role, which is what lets it pass visibleWith() without being looked up as a
    // member.
    _allSuggestions.append({QStringLiteral("everyone"), true});
    for (const QString& name : std::as_const(memberNames))
        _allSuggestions.append({name, false});
    for (const QString& name : std::as_const(roleNames))
        _allSuggestions.append({name, true});
}

std::optional<QString> ChatMemberTables::knownNameOf(const QString& userId) const {
    if (const auto member = _memberNameByUserId.constFind(userId); member != _memberNameByUserId.cend())
        return *member;
    return chatKnownName(userId);
}

// Points into _memberByUserId, which update() clears even when it rebuilds nothing; the pointer
// must not be kept across an update.
const Member* ChatMemberTables::memberOf(const QString& userId) const {
    const auto found = _memberByUserId.constFind(userId);
    return found == _memberByUserId.cend() ? nullptr : &*found;
}

ChatPerson ChatMemberTables::personOf(const QString& userId) const {
    ChatPerson person;
    person.name = knownNameOf(userId).value_or(QStringLiteral("someone"));
    const Member* member = memberOf(userId);
    if (member) {
        person.wornHatId = member->wornHat();
        if (std::optional<QString> picture = member->effectiveAvatarUrl(); hasText(picture))
            person.avatarUrl = std::move(picture);
    }
    // The cached profile is asked only when the member record gave no picture, so a community
    // picture wins over the user's general one.
    if (!person.avatarUrl)
        if (const std::optional<User> user = CacheManager::instance().users.get(userId);
            user && hasText(user->avatarUrl))
            person.avatarUrl = user->avatarUrl;
    return person;
}

bool ChatMemberTables::refreshRoleIcons(const QList<Member>& members) {
    LruCache<QString, RoleIcon>& icons = CacheManager::instance().roleIcons;
    bool changed = false;
    for (const Member& member : members) {
        if (member.userId.isEmpty())
            continue;
        QList<RoleIconCandidate> candidates;
        for (const Role& role : member.roles)
            candidates.append({role.iconUrl, role.name, role.position});
        const std::optional<RoleIcon> icon = highestRoleIcon(candidates);
        // Both sides may be none, which counts as equal: a member who has no icon and had none
        // before does not report a change.
        if (icon == icons.get(member.userId))
            continue;
        changed = true;
        if (icon)
            icons.put(member.userId, *icon);
        else
            icons.remove(member.userId);
    }
    return changed;
}

QList<MentionSuggestion> ChatMemberTables::visibleWith(const QList<PermissionOverride>& overrides) const {
    QSet<QString> allowedUsers;
    QSet<QString> allowedRoles;
    for (const PermissionOverride& entry : overrides) {
        // Only the lowest bit of allow matters here: 5 & 1 is 1 and passes, 6 & 1 is 0 and is
        // skipped. Blank targets are dropped too, since a name missing from the tables looks up as
        // an empty id and would otherwise match them.
        if ((entry.allow & kViewChannelBit) == 0 || entry.targetId.isEmpty())
            continue;
        if (entry.targetType == u"member")
            allowedUsers.insert(entry.targetId);
        else if (entry.targetType == u"role")
            allowedRoles.insert(entry.targetId);
    }
    // A member override is matched against the user id and the member id, as either may be its
    // target. Failing that, one allowed role among the member's roles is enough.
    const auto visible = [&](const QString& lowered) {
        const QString memberId = _memberIdByName.value(lowered);
        if (allowedUsers.contains(_memberUserIdByName.value(lowered)) || allowedUsers.contains(memberId))
            return true;
        const QSet<QString> roles = _memberRoleIds.value(memberId);
        return std::any_of(roles.cbegin(), roles.cend(), [&](const QString& id) { return allowedRoles.contains(id); });
    };
    QList<MentionSuggestion> shown;
    for (const MentionSuggestion& suggestion : _allSuggestions)
        if (suggestion.isRole || visible(suggestion.name.toLower()))
            shown.append(suggestion);
    return shown;
}

} // namespace belmiq
