/*
 * Turns the plain state of the home rail into what to draw; each function is a chain of early
 * returns, so the order of the checks is the priority rule.
 */
#include "features/home/utils/rail_badges.h"

namespace belmiq {

TileBadge tileBadge(const RemovalRecord* removal, int mentionTotal, bool hasUnmutedUnread) {
    // A record with a reason other than "ban" reads as kicked, and mentions stay 0 for both kinds.
    if (removal)
        return {removal->value(QStringLiteral("reason")) == QLatin1String("ban") ? TileBadge::Kind::banned
                                                                                 : TileBadge::Kind::kicked};
    if (mentionTotal >= 1)
        return {TileBadge::Kind::mentions, mentionTotal};
    if (hasUnmutedUnread)
        return {TileBadge::Kind::unreadDot};
    return {};
}

std::optional<QString> homeBadgeText(qint64 dmUnreadTotal, bool showHome) {
    if (showHome || dmUnreadTotal <= 0)
        return std::nullopt;
    // 99 still gives "99"; 100 gives "99+".
    return dmUnreadTotal > 99 ? QStringLiteral("99+") : QString::number(dmUnreadTotal);
}

int selectionPillHeight(bool selected, bool hasUnread) {
    if (selected)
        return 40;
    return hasUnread ? 20 : 0;
}

OwnVoiceBadge ownVoiceBadge(const OwnVoiceFlags& flags) {
    // Being deafened hides the rest. In push-to-talk mode micOn is not read, and pttMuted wins
    // over a held key.
    if (flags.deafened)
        return OwnVoiceBadge::deafened;
    if (flags.pushToTalk) {
        if (flags.pttMuted)
            return OwnVoiceBadge::pttMuted;
        return flags.pttHeld ? OwnVoiceBadge::pttTalking : OwnVoiceBadge::pttIdle;
    }
    return flags.micOn ? OwnVoiceBadge::speaking : OwnVoiceBadge::micOff;
}

} // namespace belmiq
