/*
 * Counts back from the newest message to the first unread one, then words the banner from that
 * message's creation time.
 */
#include "features/chat/utils/unread_position.h"

namespace belmiq {

int findUnreadSeparatorIndex(const QList<ChatMessage>& messages, int unreadAtOpen, const QString& currentUserId) {
    if (unreadAtOpen < 1 || messages.isEmpty())
        return -1;
    int counted = 0;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i].authorId != currentUserId)
            ++counted;
        // For an unread count of 2 and the authors other, other, viewer, other, index 3 counts
        // one, index 2 is passed over and index 1 is returned.
        if (counted == unreadAtOpen)
            return int(i);
    }
    return 0;
}

std::optional<NewMessagesBannerText> newMessagesBannerText(const QList<ChatMessage>& messages, int unreadAtOpen,
                                                           bool dismissed, const QString& currentUserId,
                                                           const QLocale& locale) {
    if (unreadAtOpen <= 0 || dismissed || messages.isEmpty())
        return std::nullopt;
    const int index = findUnreadSeparatorIndex(messages, unreadAtOpen, currentUserId);
    if (index < 0 || messages[index].createdAt.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> at = messages[index].createdAtDt();
    if (!at)
        return std::nullopt;
    // Converted once, before time and date are taken, so that both belong to the same local day.
    const QDateTime local = at->toLocalTime();
    return NewMessagesBannerText{unreadAtOpen, local.toString(QStringLiteral("HH:mm")),
                                 locale.toString(local.date(), QStringLiteral("d MMMM yyyy")), index};
}

} // namespace belmiq
