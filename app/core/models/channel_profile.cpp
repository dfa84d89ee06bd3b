#include "core/models/channel_profile.h"

#include "core/cache/cache_manager.h"
#include "core/models/cosmetic_cache_hooks.h"
#include "core/models/record_context.h"
#include "core/models/record_reading.h"

namespace belmiq {

namespace {

std::optional<QString> resolvedAvatar(const CommunityMemberOverlay& overlay) {
    if (!hasText(overlay.avatarUrl))
        return std::nullopt;
    return RecordContext::instance().resolveAttachmentUrl(*overlay.avatarUrl);
}

bool isTrue(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

// The same keys with equal values, whatever their order.
bool sameEntries(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object())
        return a == b;
    if (a.size() != b.size())
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() || *other != it.value())
            return false;
    }
    return true;
}

} // namespace

QString communityMemberOverlayKey(const QString& userId) {
    return RecordContext::instance().communityBaseUrl() + QChar(0x1F) + userId;
}

std::optional<CommunityMemberOverlay> overlayForCurrentCommunity(const QString& userId) {
    return CacheManager::instance().memberOverlays.get(communityMemberOverlayKey(userId));
}

CommunityOverlays& CommunityOverlays::instance() {
    static CommunityOverlays overlays;
    return overlays;
}

void notifyCommunityOverlaysChanged() {
    CommunityOverlays& overlays = CommunityOverlays::instance();
    emit overlays.changed(++overlays._revision);
}

Json buildChannelProfileMap(const User& user, const std::optional<CommunityMemberOverlay>& overlay) {
    const QString name = overlay && hasText(overlay->nickname) ? *overlay->nickname
                                                                        : user.displayName.value_or(user.username);
    std::optional<QString> avatar = user.avatarUrl;
    if (const auto community = overlay ? resolvedAvatar(*overlay) : std::nullopt) {
        CosmeticCacheHooks::instance().rememberAvatarUrl(user.id, community);
        avatar = community;
    }
    Json map = user.toJson();
    map["display_name"] = name;
    map["avatar_url"] = nullable(avatar);
    return map;
}

Json buildBotProfileMap(const CommunityMemberOverlay& overlay) {
    return {
        {"display_name", hasText(overlay.nickname) ? *overlay.nickname : QStringLiteral("Bot")},
        {"avatar_url", nullable(resolvedAvatar(overlay))},
        {"is_bot", true},
    };
}

std::optional<Json> buildAuthorProfileMap(const std::optional<User>& user,
                                          const std::optional<CommunityMemberOverlay>& overlay) {
    if (user)
        return buildChannelProfileMap(*user, overlay);
    if (!overlay)
        return std::nullopt;
    if (overlay->isBot)
        return buildBotProfileMap(*overlay);
    const auto avatar = resolvedAvatar(*overlay);
    if (!hasText(overlay->nickname) && !avatar)
        return std::nullopt;
    Json map = Json::object();
    if (hasText(overlay->nickname))
        map["display_name"] = *overlay->nickname;
    putIfSet(map, "avatar_url", avatar);
    map["_partial"] = true;
    return map;
}

bool isProvisionalProfileMap(const Json& map) {
    return map.is_object() && isTrue(map, "_partial");
}

bool shouldReplaceAuthorProfile(const std::optional<Json>& current, const std::optional<Json>& candidate) {
    if (!candidate)
        return false;
    if (!current)
        return true;
    if (current->is_object() && isTrue(*current, "_deleted"))
        return false;
    if (isProvisionalProfileMap(*candidate) && !isProvisionalProfileMap(*current))
        return false;
    return !sameEntries(*current, *candidate);
}

} // namespace belmiq
