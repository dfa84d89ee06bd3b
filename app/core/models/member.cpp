/*
 * Reads and writes community members and works out what to show for them: name, avatar, hat and
 * mention texts. Display values are computed on each call from the server's own data and the
 * global profile, with neither stored back into the other. For name and avatar the server's value
 * goes first, while for the hat the global choice does. The per-server hat is derived from the
 * roles, sorted by position.
 */
#include "core/models/member.h"

#include "core/models/cosmetic_cache_hooks.h"
#include "core/models/record_context.h"
#include "core/models/record_reading.h"
#include "core/utils/clock.h"

#include <algorithm>

namespace belmiq {

namespace {

// The member's profile: "profiles", else (only when that is missing or null) "profile";
// only a non-empty object makes one.
std::optional<User> profileOf(const JsonReader& r) {
    const Json* value = r.find("profiles");
    if (!value)
        value = r.find("profile");
    if (!value || !value->is_object() || value->empty())
        return std::nullopt;
    return User::fromJson(*value);
}

} // namespace

std::optional<MemberTimeout> MemberTimeout::tryParse(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const JsonReader r(json);
    const auto until = r.optTolerantText("until");
    if (!until)
        return std::nullopt;
    const auto end = parseIsoTime(*until);
    if (!end)
        return std::nullopt;
    // Held in UTC whatever offset the text carried, as the field promises.
    return MemberTimeout{end->toUTC(), r.tolerantText("reason")};
}

std::chrono::milliseconds MemberTimeout::remaining() const {
    // The difference turns negative after the end and is clamped, because hasExpired compares with
    // exactly zero. Five seconds past the end, -5000 becomes 0; one second before it, 1000 stays.
    return std::chrono::milliseconds(std::max<qint64>(0, Clock::instance().now().msecsTo(until)));
}

Member Member::fromJson(const Json& json) {
    const JsonReader r(json);
    Member member;
    member.id = r.has("member_id") ? r.text("member_id") : r.text("id");
    member.userId = r.text("user_id");
    member.nickname = r.optText("nickname");
    member.avatarUrl = r.optText("avatar_url");
    member.joinedAt = r.text("joined_at");
    member.roles = r.list<Role>("roles", &Role::fromJson);
    // An empty id and a missing one differ: legacyResolveWornHat wears no hat for the first and
    // the top granted hat for the second.
    member.wornHatId = r.optText("worn_hat_id");
    member.isOwner = r.nonEmptyText("role") == QStringLiteral("owner");
    member.isBot = r.optBool("is_bot").value_or(false);
    member.botOnline = r.optBool("bot_online").value_or(false);
    member.timeout = MemberTimeout::tryParse(json);
    // Read last: only a member read without error feeds the profile's cosmetic caches.
    member.profile = profileOf(r);
    return member;
}

Json Member::toJson() const {
    Json json = {
        {"id", id},
        {"user_id", userId},
        {"nickname", nullable(nickname)},
        {"avatar_url", nullable(avatarUrl)},
        {"joined_at", joinedAt},
        {"worn_hat_id", nullable(wornHatId)},
        {"roles", jsonList(roles)},
    };
    if (profile)
        json["profiles"] = profile->toJson();
    // Only ownership is kept from the role text, so any role other than "owner" is written as
    // "member".
    json["role"] = isOwner ? "owner" : "member";
    json["is_bot"] = isBot;
    json["bot_online"] = botOnline;
    if (timeout)
        json["timed_out_until"] = isoUtcText(timeout->until);
    return json;
}

QString Member::toString() const {
    return QStringLiteral("Member(userId: %1, nickname: %2)").arg(userId, nickname.value_or(QStringLiteral("null")));
}

QString Member::effectiveName() const {
    if (hasText(nickname))
        return *nickname;
    if (profile)
        return profile->displayName.value_or(profile->username);
    return QStringLiteral("User");
}

std::optional<QString> Member::effectiveAvatarUrl() const {
    // Only the server avatar is resolved, since it may be relative. The profile's avatar is
    // returned as it stands.
    if (hasText(avatarUrl))
        return RecordContext::instance().resolveAttachmentUrl(*avatarUrl);
    return profile ? profile->avatarUrl : std::nullopt;
}

// The per-server hat is reached in two cases: there is no profile, or the hook does not resolve
// the profile's hat.
std::optional<QString> Member::wornHat() const {
    if (profile) {
        if (auto global = CosmeticCacheHooks::instance().resolveGlobalHat(nullable(profile->wornHatId)))
            return global;
    }
    return legacyResolveWornHat(roles, wornHatId);
}

QStringList availableHats(const QList<Role>& roles) {
    QList<Role> offering;
    for (const Role& role : roles) {
        if (hasText(role.hatId))
            offering.append(role);
    }
    // The stable sort keeps roles of equal position in their given order, so the default hat does
    // not change between calls. Positions 1, 5, 5 with hats a, b, c give b, c, a.
    std::stable_sort(offering.begin(), offering.end(),
                     [](const Role& a, const Role& b) { return a.position > b.position; });
    QStringList hats;
    for (const Role& role : offering)
        hats.append(*role.hatId);
    return hats;
}

std::optional<QString> legacyResolveWornHat(const QList<Role>& roles, const std::optional<QString>& wornHatId) {
    // Must come before the fallback below, or a member who chose no hat would be given the first
    // granted one.
    if (wornHatId && wornHatId->isEmpty())
        return std::nullopt;
    const QStringList granted = availableHats(roles);
    // Also guards front(), which must not be called on an empty list.
    if (granted.isEmpty())
        return std::nullopt;
    // A worn hat counts only while some role still grants it. With b, c, a granted, wearing a
    // gives a, while wearing x or having no choice gives b.
    if (wornHatId && granted.contains(*wornHatId))
        return wornHatId;
    return granted.front();
}

QStringList buildMentionPatterns(const Member& member, const std::optional<QString>& username) {
    QStringList patterns;
    const auto add = [&patterns](const std::optional<QString>& text) {
        // Compares in lower case, so the nickname "Ann" and the username "ann" leave one entry,
        // "ann". The first occurrence keeps its place: nickname, then username, then roles in
        // member order.
        if (hasText(text) && !patterns.contains(text->toLower()))
            patterns.append(text->toLower());
    };
    add(member.nickname);
    add(username);
    for (const Role& role : member.roles)
        add(role.name);
    return patterns;
}

} // namespace belmiq
