#pragma once

#include "features/chat/models/chat_list_row.h"
#include "features/chat/models/newest_first_rows.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>

namespace belmiq {

// The name written on the first welcome of the user among `messages`, trimmed; none without.
std::optional<QString> welcomeNameFor(const QList<ChatMessage>& messages, const QString& userId);

// What the message list is built from, all read from the chat view's state.
struct ChatRowInputs {
    QList<ChatMessage> messages; // oldest first
    bool loadingOlder = false;
    int unreadSeparatorIndex = -1; // an index into `messages`, or -1
    bool unreadSeparatorShown = false;
    // A line above the first message of each day; a conversation's list runs without them.
    bool dateSeparators = true;
    // The local day the caller has worked out already (ms since the epoch, from inclusive, until
    // exclusive): two messages both in it are on one day without asking the time zone, which
    // costs a file check, so a live message of today builds its row without one.
    qint64 knownDayFromMs = 0;
    qint64 knownDayUntilMs = 0;
    QString currentUserId;
    QString highlightedId;
    QString serverName; // fills a welcome name's "{server}"
    QSet<QString> revealedBlockedIds;
    std::function<bool(const QString& authorId)> isBlockedAuthor;
    std::function<QString(const ChatMessage&)> authorName;
    // The name the chat knows a user by (their member name, else their cached profile's);
    // none for a user it does not know.
    std::function<std::optional<QString>(const QString& userId)> knownNameOf;
    std::function<QString(const QString& createdAt)> timeLabel;
    QHash<QString, Json> reactions; // by message id
    QHash<QString, QList<Tipper>> tips; // by message id
    // Who a user is to the chat, for a welcome's tip section; without it welcomes have none.
    std::function<ChatPerson(const QString& userId)> personOf;
    // The room a widget takes in a message's body (0: none): the edit field, a poll card.
    std::function<int(const ChatMessage&)> embedHeightOf;
    // The room under a message's body for its embeds, bot components and link previews (0: none).
    std::function<int(const ChatMessage&)> extrasHeightOf;
    // The width a message's content keeps to, where one is set (a site card shows under it).
    std::function<std::optional<int>(const ChatMessage&)> contentWidthLimitOf;
    // A replied-to message that is not in `messages` (the service's reply-target cache).
    std::function<std::optional<ChatMessage>(const QString& messageId)> replyTargetOf;
    // The author's role colour and icon; absent for none.
    std::function<std::optional<QColor>(const QString& authorId)> roleColorOf;
    std::function<std::optional<RoleIcon>(const QString& authorId)> roleIconOf;
};

// The list's rows, newest first (row 0 stands at the bottom edge), with the spinner row last
// while an older page loads.
NewestFirstRows buildChatRows(const ChatRowInputs& inputs);

// The spinner row above the oldest message while an older page loads.
ChatListRow loadingOlderRow();

// Builds the rows of some messages only, for a change that touches few of them: a row depends on
// its message, the one before it (author block and day) and the media-only messages grouped
// with it, so those are built together.
class ChatRowBuilder {
public:
    // `indexOf` finds a loaded message by id (for reply quotes) without a scan of the list.
    ChatRowBuilder(const ChatRowInputs& inputs, std::function<qsizetype(const QString& id)> indexOf);

    // The messages [first, last] (indices, oldest first) whose rows show something of the
    // message at `index`: itself, the next one, and every message its attachment group can
    // reach.
    MessageSpan spanAround(qsizetype index) const;
    // The rows of a span from spanAround (or a union of such spans), oldest first.
    QList<ChatListRow> rowsOf(MessageSpan span) const;

private:
    const ChatRowInputs& _inputs;
    std::function<qsizetype(const QString&)> _indexOf;
};

} // namespace belmiq
