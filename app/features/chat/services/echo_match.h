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

// The index of the first optimistic message among `candidates` (indexes into `messages`,
// ascending) that `incoming` is the server's copy of: same author and content, compatible
// attachment, and within the echo window of the later of its creation and its request's start;
// -1 when there is none. An optimistic message whose creation time does not parse never matches.
int findEchoOf(const QList<ChatMessage>& messages, const QList<qsizetype>& candidates,
               const ChatMessage& incoming, const QDateTime& now, const SendStartLookup& sendStartedAt);

// The optimistic messages a view holds, by id in the order they are held, so that matching an
// echo looks at them alone and not at every message of the channel. Ids whose message went
// are dropped when they are looked up.
class OptimisticMessageIndex {
public:
    // After the held list was replaced as a whole.
    void reset(const QList<ChatMessage>& messages);
    // After an optimistic message was appended.
    void append(const QString& id) { _ids.append(id); }
    // The indexes of the optimistic messages still held, ascending, from the view's index of
    // a message id (-1 when it holds none of that id).
    QList<qsizetype> indexes(const std::function<qsizetype(const QString&)>& indexOf);

private:
    QStringList _ids;
};

// "temp_" ids are the client's own, for messages the server has not sent back yet.
bool isTemporaryMessageId(const QString& id);

} // namespace belmiq
