#include "features/chat/utils/chat_row_builder.h"

namespace belmiq {

namespace {

ChatListRow::Kind rowKindOf(const ChatMessage& message) {
    if (message.content.startsWith(u"[tiphat"))
        return ChatListRow::Kind::tip;
    if (!message.isSystem)
        return ChatListRow::Kind::bubble;
    if (!message.hasAttachment() && !message.welcomeUserId)
        return ChatListRow::Kind::system;
    return ChatListRow::Kind::welcome;
}

bool rowStartsNewDay(const QList<ChatMessage>& messages, qsizetype i) {
    if (i == 0)
        return true;
    const std::optional<QDateTime> at = messages[i].createdAtDt();
    const std::optional<QDateTime> before = messages[i - 1].createdAtDt();
    return at && before && at->toLocalTime().date() != before->toLocalTime().date();
}

} // namespace

QList<ChatListRow> buildChatRows(const ChatRowInputs& inputs) {
    const QList<ChatMessage>& messages = inputs.messages;
    const AttachmentGroups groups = groupAttachments(messages);
    QHash<QString, qsizetype> indexById;
    indexById.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        indexById.insert(messages[i].id, i);
    QList<ChatListRow> rows;
    rows.reserve(messages.size() + 1);
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const ChatMessage& message = messages[i];
        ChatListRow row;
        row.key = message.id;
        row.message = message;
        if (inputs.isBlockedAuthor && !message.authorId.isEmpty() && inputs.isBlockedAuthor(message.authorId) &&
            !inputs.revealedBlockedIds.contains(message.id)) {
            row.kind = ChatListRow::Kind::blocked;
            rows.append(std::move(row));
            continue;
        }
        row.kind = rowKindOf(message);
        row.authorName = inputs.authorName ? inputs.authorName(message) : message.authorId;
        row.timeLabel = message.createdAt.isEmpty() || !inputs.timeLabel ? QString() : inputs.timeLabel(message.createdAt);
        row.isOwn = !inputs.currentUserId.isEmpty() && message.authorId == inputs.currentUserId;
        row.showHeader = startsAuthorBlock(message, i > 0 ? &messages[i - 1] : nullptr);
        row.startsNewBlock = row.showHeader && i >= 1;
        row.groupedAttachments = groups.grouped[i];
        row.hiddenInGroup = groups.hiddenInGroup[i];
        const bool unreadHere = inputs.unreadSeparatorShown && i == inputs.unreadSeparatorIndex && !message.createdAt.isEmpty();
        if (unreadHere)
            row.unreadSeparator = message.createdAt;
        else if (rowStartsNewDay(messages, i))
            row.dateSeparator = message.createdAt;
        row.highlighted = !inputs.highlightedId.isEmpty() && inputs.highlightedId == message.id;
        if (row.showHeader && !message.authorId.isEmpty()) {
            if (inputs.roleColorOf)
                row.roleColor = inputs.roleColorOf(message.authorId);
            if (inputs.roleIconOf)
                row.roleIcon = inputs.roleIconOf(message.authorId);
        }
        if (const auto found = inputs.reactions.constFind(message.id); found != inputs.reactions.constEnd())
            row.reactions = *found;
        if (message.replyToId && !message.replyToId->isEmpty()) {
            if (const auto loaded = indexById.constFind(*message.replyToId); loaded != indexById.constEnd())
                row.replyTo = std::make_shared<const ChatMessage>(messages[*loaded]);
            else if (inputs.replyTargetOf)
                if (std::optional<ChatMessage> cached = inputs.replyTargetOf(*message.replyToId))
                    row.replyTo = std::make_shared<const ChatMessage>(std::move(*cached));
            if (row.replyTo)
                row.replyAuthorName = inputs.authorName ? inputs.authorName(*row.replyTo) : row.replyTo->authorId;
        }
        rows.append(std::move(row));
    }
    if (inputs.loadingOlder) {
        ChatListRow spinner;
        spinner.kind = ChatListRow::Kind::loadingOlder;
        spinner.key = QString::fromLatin1(ChatListRow::kLoadingOlderKey);
        rows.append(std::move(spinner));
    }
    return rows;
}

} // namespace belmiq
