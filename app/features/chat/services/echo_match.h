#pragma once

#include "core/models/chat_message.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace belmiq {

// How long after its request started an optimistic message still takes the server's echo.
// The server sends the echo before it answers the request, so the window spans the whole
// request time-out (30 s) and a margin; a slow send then does not leave a duplicate row.
inline constexpr qint64 kEchoWindowMs = 30000 + 10000;

// When the request of an optimistic message started; none while it waits in the queue.
using SendStartLookup = std::function<std::optional<QDateTime>(const QString& tempId)>;

// The index of the first optimistic message (oldest first) that `incoming` is the server's
// copy of: same author and content, compatible attachment, and within the echo window of the
// later of its creation and its request's start; -1 when there is none. An optimistic
// message whose creation time does not parse never matches.
int findEchoOf(const QList<ChatMessage>& messages, const ChatMessage& incoming, const QDateTime& now,
               const SendStartLookup& sendStartedAt);

// "temp_" ids are the client's own, for messages the server has not sent back yet.
bool isTemporaryMessageId(const QString& id);

} // namespace belmiq
