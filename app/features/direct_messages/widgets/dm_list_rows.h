#pragma once

#include "core/models/conversation.h"
#include "core/models/user.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// What the notes-to-self row falls back on for the user's own name and picture.
struct DmSelfFallback {
    std::optional<User> cachedMe;
    std::optional<QString> cachedMyName;
    std::optional<QString> username;
};

// The rows of the direct-message list, the notes-to-self row first: one map per conversation
// with "id", "partner_id", "partner", "last_message", "last_message_time", "unread_count",
// "participants" (and "is_self", "_pending_self" on the notes-to-self row). The server's unread
// counts replace those in `unread`.
QList<Json> mapDmConversations(const QList<Conversation>& conversations, const QString& myId,
                               const QHash<QString, User>& partners, QHash<QString, int>& unread,
                               const DmSelfFallback& fallback);
// The notes-to-self row of `conversation`, or the pending one without a conversation.
Json dmSelfRow(const std::optional<Conversation>& conversation, const QString& myId,
               const QList<Conversation>& all, const DmSelfFallback& fallback);

// "now", "5m", "3h", "2d", or day/month from a week on; empty for no or an unreadable time.
QString dmListTime(const Json& value, const QDateTime& now);
// The count, or "9+" / "99+" above the cap.
QString dmBadgeText(qint64 count, int cap);
// The row with the rest of its conversation's record (creation, encryption mark), as the host
// opens a conversation from it; the row's own keys win.
Json dmRowWithConversation(const Json& row, const std::optional<Conversation>& conversation);
// A text value of a row map; empty when absent or not text.
QString dmRowText(const Json& map, const char* key);
// The name a row shows: display name, else username, else "User".
QString dmRowName(const Json& row);

} // namespace belmiq
