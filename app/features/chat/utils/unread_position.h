#pragma once

#include "core/models/chat_message.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace belmiq {

// Where the unread separator stands in `messages` (oldest first): above the oldest of the
// `unreadAtOpen` newest messages by others than the viewer, or above the oldest loaded one
// when fewer are loaded; -1 with nothing unread or nothing loaded.
int findUnreadSeparatorIndex(const QList<ChatMessage>& messages, int unreadAtOpen, const QString& currentUserId);

// What the new-messages banner says: the unread count and when the first unread message came.
struct NewMessagesBannerText {
    int count = 0;
    QString time; // "HH:mm", local time
    QString date; // "d MMMM yyyy" in `locale`
    int separatorIndex = -1;
};

// None when the banner is not shown: nothing unread, dismissed, nothing loaded, or the first
// unread message has no readable creation time.
std::optional<NewMessagesBannerText> newMessagesBannerText(const QList<ChatMessage>& messages, int unreadAtOpen,
                                                           bool dismissed, const QString& currentUserId,
                                                           const QLocale& locale);

} // namespace belmiq
