/*
 * Works out whether a profile gets a bot card and which presence it shows.
 */
#include "features/profile/bot_card.h"

#include "core/models/channel_profile.h"

namespace belmiq {

std::optional<BotCardInfo> botCardFor(const QString& userId, bool canManage, std::optional<bool> callerIsBot,
                                      std::optional<bool> online) {
    const std::optional<CommunityMemberOverlay> overlay = overlayForCurrentCommunity(userId);
    // A caller's false is no veto: the overlay can still say bot.
    if (callerIsBot != true && !(overlay && overlay->isBot))
        return std::nullopt;
    return BotCardInfo{online.value_or(overlay ? overlay->botOnline : false), canManage};
}

} // namespace belmiq
