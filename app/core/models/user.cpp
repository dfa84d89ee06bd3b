/*
 * Converts user profiles between JSON and User, and reads the simpler rows of the staff tools.
 * User::fromJson fills the record field by field and then hands the same reader to the cosmetic
 * caches, so reading a profile also has an effect outside the returned value. User::toJson writes
 * the same keys back. The staff rows are read with the tolerant text readers, leave those caches
 * alone and have no writer.
 */
#include "core/models/user.h"

#include "core/models/cosmetic_cache_hooks.h"
#include "core/models/record_reading.h"

namespace belmiq {

User User::fromJson(const Json& json) {
    const JsonReader r(json);
    User user;
    user.id = r.text("id");
    user.username = r.text("username");
    user.tag = r.optText("tag");
    user.email = r.optText("email");
    user.displayName = r.optText("display_name");
    user.avatarUrl = r.optText("avatar_url");
    user.bio = r.optText("bio");
    // The fallback is the field's own initial value, "offline", so the default is stated in one
    // place, the struct.
    user.status = r.text("status", user.status);
    user.statusMessage = r.optText("status_message");
    user.activityName = r.optText("activity_name");
    user.activityIcon = r.optText("activity_icon");
    user.activityKind = r.optText("activity_kind");
    // Times stay as text here. The status functions parse last_seen and activity_updated_at when
    // they are asked, so a badly formed time does not make the whole profile unreadable.
    user.activityUpdatedAt = r.optText("activity_updated_at");
    user.activityDetails = r.optText("activity_details");
    user.activityState = r.optText("activity_state");
    user.activityStartedAt = r.optText("activity_started_at");
    user.activityJoinId = r.optText("activity_join_id");
    user.musicName = r.optText("music_name");
    user.musicIcon = r.optText("music_icon");
    user.musicUpdatedAt = r.optText("music_updated_at");
    user.voiceDeafened = r.boolean("voice_deafened");
    user.isGuest = r.boolean("is_guest");
    user.lastSeen = r.optText("last_seen");
    user.createdAt = r.optText("created_at");
    user.wornHatId = r.optText("worn_hat_id");
    user.wornHatSource = r.optText("worn_hat_source");
    user.wornWeaponId = r.optText("worn_weapon_id");
    user.wornWeaponSource = r.optText("worn_weapon_source");
    user.accentColor = r.optText("accent_color");
    user.accentSecondary = r.optText("accent_secondary");
    user.clanTag = r.optText("clan_tag");
    user.clanServerId = r.optText("clan_server_id");
    user.clanServerName = r.optText("clan_server_name");
    user.clanBannerHidden = r.boolean("clan_banner_hidden");
    // This has to stay the last step. A read above that throws leaves the function before the
    // caches are touched; a field read added below this call would lose that guarantee.
    feedCosmeticCaches(user.id, r, ClanCache::feed);
    return user;
}

Json User::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["username"] = username;
    // Keys written by plain assignment are present in every result, even when the field is unset.
    // The tag, the email and the two accent colours go through putIfSet instead, so choose
    // deliberately between the two when adding a field.
    putIfSet(json, "tag", tag);
    putIfSet(json, "email", email);
    json["display_name"] = nullable(displayName);
    json["avatar_url"] = nullable(avatarUrl);
    json["bio"] = nullable(bio);
    json["status"] = status;
    json["status_message"] = nullable(statusMessage);
    json["activity_name"] = nullable(activityName);
    json["activity_icon"] = nullable(activityIcon);
    json["activity_kind"] = nullable(activityKind);
    json["activity_updated_at"] = nullable(activityUpdatedAt);
    json["activity_details"] = nullable(activityDetails);
    json["activity_state"] = nullable(activityState);
    json["activity_started_at"] = nullable(activityStartedAt);
    json["activity_join_id"] = nullable(activityJoinId);
    json["music_name"] = nullable(musicName);
    json["music_icon"] = nullable(musicIcon);
    json["music_updated_at"] = nullable(musicUpdatedAt);
    json["voice_deafened"] = voiceDeafened;
    json["is_guest"] = isGuest;
    json["last_seen"] = nullable(lastSeen);
    json["created_at"] = nullable(createdAt);
    json["worn_hat_id"] = nullable(wornHatId);
    json["worn_hat_source"] = nullable(wornHatSource);
    json["worn_weapon_id"] = nullable(wornWeaponId);
    json["worn_weapon_source"] = nullable(wornWeaponSource);
    putIfSet(json, "accent_color", accentColor);
    putIfSet(json, "accent_secondary", accentSecondary);
    json["clan_tag"] = nullable(clanTag);
    json["clan_server_id"] = nullable(clanServerId);
    json["clan_server_name"] = nullable(clanServerName);
    // Written only when true; false is the field's initial value.
    if (clanBannerHidden)
        json["clan_banner_hidden"] = true;
    return json;
}

QString User::toString() const {
    // The two-argument arg() fills both places in one pass, so a username containing "%1" is not
    // expanded. The email and other profile fields stay out of the text.
    return QStringLiteral("User(id: %1, username: %2)").arg(id, username);
}

StaffUserServer StaffUserServer::fromJson(const Json& json) {
    const JsonReader r(json);
    // The values are matched to the members by position. Id and name are both strings, so swapping
    // them, or reordering the struct, would still compile.
    return {r.tolerantText("id"), r.tolerantText("name"), r.boolean("public_listing_banned")};
}

StaffUser StaffUser::fromJson(const Json& json) {
    const JsonReader r(json);
    StaffUser user;
    user.id = r.tolerantText("id");
    user.username = r.tolerantText("username");
    user.displayName = r.optTolerantText("display_name");
    user.bannedAt = r.optTolerantText("banned_at");
    user.banReason = r.optTolerantText("ban_reason");
    user.servers = r.looseList<StaffUserServer>("servers", &StaffUserServer::fromJson);
    return user;
}

} // namespace belmiq
