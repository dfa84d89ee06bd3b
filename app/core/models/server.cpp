/*
 * Converts servers, categories, invites and bans to and from JSON, and makes changed copies of
 * servers and categories. Each fromJson and its toJson name the same keys, so a member added to
 * one belongs in the other as well. Copies leave the original untouched. For servers, copyWith
 * applies single changes, while withMembershipOf carries over the user's own data as a group.
 */
#include "core/models/server.h"

#include "core/models/record_reading.h"

namespace belmiq {

Server Server::fromJson(const Json& json) {
    const JsonReader r(json);
    Server server;
    server.id = r.text("id");
    server.ownerId = r.text("owner_id");
    server.name = r.text("name");
    server.slug = r.text("slug");
    server.description = r.optText("description");
    server.iconUrl = r.optText("icon_url");
    server.bannerUrl = r.optText("banner_url");
    server.apiUrl = r.text("api_url");
    server.isPublic = r.boolean("is_public");
    server.publicListingBanned = r.boolean("public_listing_banned");
    // Kept optional so that "not stated" stays different from false; the optional counts below
    // likewise keep none apart from 0.
    server.isPublicEffective = r.optBool("is_public_effective");
    server.tags = textFormList(r, "tags");
    server.category = r.optText("category");
    server.joinMemberCap = r.optInteger("join_member_cap");
    server.memberCount = r.integer("member_count");
    server.online = r.boolean("online");
    server.onlineCount = r.optTruncated("online_count");
    server.voiceCount = r.optTruncated("voice_count");
    server.createdAt = r.optText("created_at");
    server.isOfficial = r.boolean("is_official");
    server.tier = r.optText("tier");
    server.supercharged = r.boolean("supercharged");
    server.clanTag = r.optText("clan_tag");
    server.position = r.integer("position");
    server.lastChannelId = r.optText("last_channel_id");
    server.joinedAt = r.optText("joined_at");
    return server;
}

// Optional members go through nullable and keep their key in the object even when they are none.
Json Server::toJson() const {
    return {
        {"id", id},
        {"owner_id", ownerId},
        {"name", name},
        {"slug", slug},
        {"description", nullable(description)},
        {"icon_url", nullable(iconUrl)},
        {"banner_url", nullable(bannerUrl)},
        {"api_url", apiUrl},
        {"is_public", isPublic},
        {"public_listing_banned", publicListingBanned},
        {"is_public_effective", nullable(isPublicEffective)},
        {"tags", tags},
        {"category", nullable(category)},
        {"join_member_cap", nullable(joinMemberCap)},
        {"member_count", memberCount},
        {"online", online},
        {"online_count", nullable(onlineCount)},
        {"voice_count", nullable(voiceCount)},
        {"created_at", nullable(createdAt)},
        {"is_official", isOfficial},
        {"tier", nullable(tier)},
        {"supercharged", supercharged},
        {"clan_tag", nullable(clanTag)},
        {"position", position},
        {"last_channel_id", nullable(lastChannelId)},
        {"joined_at", nullable(joinedAt)},
    };
}

// The first three members can be none, so their changes have three outcomes. With lastChannelId
// "c1", leaving it out keeps "c1", std::nullopt clears it and "c2" replaces it. The last two
// members always have a value, so for them none simply means keep, and a given 0 or false is set.
Server Server::copyWith(const Changes& changes) const {
    Server copy = *this;
    changes.clanTag.applyTo(copy.clanTag);
    changes.joinedAt.applyTo(copy.joinedAt);
    changes.lastChannelId.applyTo(copy.lastChannelId);
    keepOrSet(copy.position, changes.position);
    keepOrSet(copy.supercharged, changes.supercharged);
    return copy;
}

// Takes position, last channel and join time from `other`, and everything else from this record.
// Unlike in copyWith, none in `other` is copied too and clears the member here. The ids are not
// compared, so the caller must pass two records of the same server.
Server Server::withMembershipOf(const Server& other) const {
    Server copy = *this;
    copy.position = other.position;
    copy.lastChannelId = other.lastChannelId;
    copy.joinedAt = other.joinedAt;
    return copy;
}

QString Server::toString() const {
    // One arg call fills both places in a single pass, so a "%2" inside the id is not itself
    // replaced.
    return QStringLiteral("Server(id: %1, name: %2)").arg(id, name);
}

Category Category::fromJson(const Json& json) {
    const JsonReader r(json);
    // Filled by position, so the order must follow the members of Category.
    return {r.text("id"), r.text("name"), r.integer("position"), r.optText("created_at")};
}

Json Category::toJson() const {
    return {{"id", id}, {"name", name}, {"position", position}, {"created_at", nullable(createdAt)}};
}

// Only the position changes; the id stays, so the copy still stands for the same category.
Category Category::copyWith(qint64 newPosition) const {
    Category copy = *this;
    copy.position = newPosition;
    return copy;
}

QString Category::toString() const {
    return QStringLiteral("Category(id: %1, name: %2)").arg(id, name);
}

// Reading does not judge whether the invite still works: `uses` is not compared with `maxUses`,
// and `expiresAt` stays a text. A `maxUses` of none is kept apart from 0.
Invite Invite::fromJson(const Json& json) {
    const JsonReader r(json);
    Invite invite;
    invite.id = r.text("id");
    invite.code = r.text("code");
    invite.createdBy = r.text("created_by");
    invite.maxUses = r.optInteger("max_uses");
    invite.uses = r.integer("uses");
    invite.expiresAt = r.optText("expires_at");
    invite.createdAt = r.text("created_at");
    return invite;
}

Json Invite::toJson() const {
    return {
        {"id", id},
        {"code", code},
        {"created_by", createdBy},
        {"max_uses", nullable(maxUses)},
        {"uses", uses},
        {"expires_at", nullable(expiresAt)},
        {"created_at", createdAt},
    };
}

QString Invite::toString() const {
    // The count is turned into text first, because arg would take a plain number in second place
    // as a field width.
    return QStringLiteral("Invite(code: %1, uses: %2)").arg(code, QString::number(uses));
}

Ban Ban::fromJson(const Json& json) {
    const JsonReader r(json);
    // Four of the five values are plain texts filled by position, so a swap such as user_id with
    // banned_by would compile unnoticed. Only the reason may be none.
    return {r.text("id"), r.text("user_id"), r.optText("reason"), r.text("banned_by"), r.text("created_at")};
}

Json Ban::toJson() const {
    return {
        {"id", id}, {"user_id", userId}, {"reason", nullable(reason)}, {"banned_by", bannedBy}, {"created_at", createdAt},
    };
}

QString Ban::toString() const {
    return QStringLiteral("Ban(userId: %1)").arg(userId);
}

} // namespace belmiq
