/*
 * Turns the loaded messages and the lookups of the chat view into list rows. A full build groups
 * attachments over the whole list, indexes the messages by id and makes each message's row in
 * rowOf; a partial build uses the same rowOf for a span of messages. For both to give equal rows
 * the span has to come from spanAround, because grouping sees nothing outside it. The callbacks in
 * the inputs may be unset, so they are tested before they are called.
 */
#include "features/chat/utils/chat_row_builder.h"

#include "core/models/record_reading.h"
#include "core/utils/local_day_finder.h"
#include "shared/hats/hat_tip_text.h"

namespace belmiq {

std::optional<QString> welcomeNameFor(const QList<ChatMessage>& messages, const QString& userId) {
    for (const ChatMessage& message : messages) {
        if (message.welcomeUserId != userId || !message.welcomeOverlayJson || !message.welcomeOverlayJson->is_object())
            continue;
        const std::optional<QString> name = JsonReader(*message.welcomeOverlayJson).nonEmptyText("name");
        // A blank name does not end the search, so a later welcome of the same user can still
        // supply one.
        if (!isBlank(name))
            return name->trimmed();
    }
    return std::nullopt;
}

namespace {

// A welcome's tip section: each tipper with the hat they tipped (else the one they wear now),
// and the viewer's own button.
WelcomeTips welcomeTipsOf(const ChatRowInputs& inputs, const QList<Tipper>& tippers) {
    // personOf is called here without a test; rowOf comes here only when it is set.
    WelcomeTips tips;
    for (const Tipper& tipper : tippers) {
        const ChatPerson person = inputs.personOf(tipper.userId);
        tips.tippers.append(
            {tipper.userId, tipper.hatId ? tipper.hatId : person.wornHatId, person.name, person.avatarUrl});
        // With no viewer known the current id is empty, and without the first test a tipper with
        // an empty id would pass for the viewer.
        if (!inputs.currentUserId.isEmpty() && tipper.userId == inputs.currentUserId)
            tips.tippedByMe = true;
    }
    const ChatPerson me = inputs.personOf(inputs.currentUserId);
    tips.myHatId = me.wornHatId;
    tips.myName = me.name;
    tips.myAvatarUrl = me.avatarUrl;
    return tips;
}

// A tip names its sender and its target as the chat knows them now; the name the marker was
// sent with stands in for a target nobody knows here, and after it the target's welcome.
void nameTipRow(const ChatRowInputs& inputs, ChatListRow& row) {
    const auto knownName = [&](const QString& userId) {
        return inputs.knownNameOf ? inputs.knownNameOf(userId) : std::nullopt;
    };
    // rowOf has filled authorName by now, and only an empty one is replaced, so this has to run
    // after that step.
    if (row.authorName.isEmpty())
        row.authorName = knownName(row.message.authorId).value_or(QStringLiteral("someone"));
    const std::optional<HatTipMarker> marker = HatTipMarker::parse(row.message.content);
    if (!marker || !marker->targetUserId)
        return;
    row.tipTargetName = knownName(*marker->targetUserId);
    if (!row.tipTargetName)
        row.tipTargetName = marker->targetName;
    if (!row.tipTargetName)
        row.tipTargetName = welcomeNameFor(inputs.messages, *marker->targetUserId);
}

// The marker at the start decides before isSystem is looked at. drawsAuthorHeader makes the same
// tests and is true for just the bubble and system kinds, so a change here has to be made there
// too.
ChatListRow::Kind rowKindOf(const ChatMessage& message) {
    if (message.content.startsWith(u"[tiphat"))
        return ChatListRow::Kind::tip;
    if (!message.isSystem)
        return ChatListRow::Kind::bubble;
    if (!message.hasAttachment() && !message.welcomeUserId)
        return ChatListRow::Kind::system;
    return ChatListRow::Kind::welcome;
}

bool rowStartsNewDay(const ChatRowInputs& inputs, qsizetype i, LocalDayFinder& days) {
    if (i == 0)
        return true;
    const std::optional<QDateTime> at = inputs.messages[i].createdAtDt();
    const std::optional<QDateTime> before = inputs.messages[i - 1].createdAtDt();
    // Without both times a change of day cannot be told, so no line is drawn.
    if (!at || !before)
        return false;
    // With the default bounds, both 0, no instant lies in the range and the day finder decides.
    const auto inKnownDay = [&](const QDateTime& instant) {
        const qint64 ms = instant.toMSecsSinceEpoch();
        return ms >= inputs.knownDayFromMs && ms < inputs.knownDayUntilMs;
    };
    if (inKnownDay(*at) && inKnownDay(*before))
        return false;
    return days.dayOf(*at) != days.dayOf(*before);
}

// The row of messages[i], with its attachment grouping given.
ChatListRow rowOf(const ChatRowInputs& inputs, qsizetype i, const QList<GroupedAttachment>& grouped, bool hiddenInGroup,
                  const std::function<qsizetype(const QString&)>& indexOf, LocalDayFinder& days) {
    const QList<ChatMessage>& messages = inputs.messages;
    const ChatMessage& message = messages[i];
    ChatListRow row;
    row.key = message.id;
    row.message = message;
    // Until it is revealed, a blocked author's row gets just its key, message and kind; leaving
    // here skips the name, reaction and quote lookups.
    if (inputs.isBlockedAuthor && !message.authorId.isEmpty() && inputs.isBlockedAuthor(message.authorId) &&
        !inputs.revealedBlockedIds.contains(message.id)) {
        row.kind = ChatListRow::Kind::blocked;
        row.stampLayout();
        return row;
    }
    row.kind = rowKindOf(message);
    row.authorName = inputs.authorName ? inputs.authorName(message) : message.authorId;
    if (row.kind == ChatListRow::Kind::tip)
        nameTipRow(inputs, row);
    row.timeLabel = message.createdAt.isEmpty() || !inputs.timeLabel ? QString() : inputs.timeLabel(message.createdAt);
    row.isOwn = !inputs.currentUserId.isEmpty() && message.authorId == inputs.currentUserId;
    // Looks one message back in the whole list, even when only a span is being built. The first
    // message has a header but starts no new block, as nothing stands above it.
    row.showHeader = startsAuthorBlock(message, i > 0 ? &messages[i - 1] : nullptr);
    row.startsNewBlock = row.showHeader && i >= 1;
    row.groupedAttachments = grouped;
    row.hiddenInGroup = hiddenInGroup;
    const bool unreadHere = inputs.unreadSeparatorShown && i == inputs.unreadSeparatorIndex && !message.createdAt.isEmpty();
    // A row takes one separator at most, and the unread line wins: a message that is both the
    // first unread and the first of its day sets only unreadSeparator.
    if (unreadHere)
        row.unreadSeparator = message.createdAt;
    else if (inputs.dateSeparators && rowStartsNewDay(inputs, i, days))
        row.dateSeparator = message.createdAt;
    row.highlighted = !inputs.highlightedId.isEmpty() && inputs.highlightedId == message.id;
    if (inputs.embedHeightOf)
        row.embedHeight = inputs.embedHeightOf(message);
    if (inputs.extrasHeightOf && !message.deletedAt)
        row.extrasHeight = inputs.extrasHeightOf(message);
    if (inputs.contentWidthLimitOf && !message.deletedAt)
        row.contentWidthLimit = inputs.contentWidthLimitOf(message);
    if (row.showHeader && !message.authorId.isEmpty()) {
        if (inputs.roleColorOf)
            row.roleColor = inputs.roleColorOf(message.authorId);
        if (inputs.roleIconOf)
            row.roleIcon = inputs.roleIconOf(message.authorId);
    }
    if (row.kind == ChatListRow::Kind::welcome)
        if (std::optional<QString> name = message.welcomeOverlayName())
            row.welcomeName = name->replace(QStringLiteral("{server}"), inputs.serverName);
    if (const auto found = inputs.reactions.constFind(message.id); found != inputs.reactions.constEnd())
        row.reactions = *found;
    if (row.kind == ChatListRow::Kind::welcome && message.welcomeUserId && inputs.personOf)
        row.welcomeTips = welcomeTipsOf(inputs, inputs.tips.value(message.id));
    if (message.replyToId && !message.replyToId->isEmpty()) {
        // A loaded message is preferred to the cached copy. The index is tested at both ends
        // because indexOf may be the caller's own; in a full build it gives -1 for an id that is
        // not loaded, which leads to the cache.
        if (const qsizetype loaded = indexOf(*message.replyToId); loaded >= 0 && loaded < messages.size())
            row.replyTo = std::make_shared<const ChatMessage>(messages[loaded]);
        else if (inputs.replyTargetOf)
            if (std::optional<ChatMessage> cached = inputs.replyTargetOf(*message.replyToId))
                row.replyTo = std::make_shared<const ChatMessage>(std::move(*cached));
        if (row.replyTo)
            row.replyAuthorName = inputs.authorName ? inputs.authorName(*row.replyTo) : row.replyTo->authorId;
    }
    // Stamped last, once the fields are set; the early return for blocked authors and the spinner
    // row do the same.
    row.stampLayout();
    return row;
}

} // namespace

ChatListRow loadingOlderRow() {
    ChatListRow spinner;
    spinner.kind = ChatListRow::Kind::loadingOlder;
    spinner.key = QString::fromLatin1(ChatListRow::kLoadingOlderKey);
    spinner.stampLayout();
    return spinner;
}

NewestFirstRows buildChatRows(const ChatRowInputs& inputs) {
    const QList<ChatMessage>& messages = inputs.messages;
    const AttachmentGroups groups = groupAttachments(messages);
    QHash<QString, qsizetype> indexById;
    indexById.reserve(messages.size());
    // For a repeated id the later message wins, as insert replaces the earlier index.
    for (qsizetype i = 0; i < messages.size(); ++i)
        indexById.insert(messages[i].id, i);
    const std::function<qsizetype(const QString&)> indexOf = [&](const QString& id) { return indexById.value(id, -1); };
    // Built in the order the list stores them, so that it need not turn them round.
    QList<ChatListRow> rows;
    rows.reserve(messages.size() + 1);
    // The spinner goes in first because the rows are oldest first: with three messages the order
    // is spinner, 0, 1, 2, so newest first the spinner ends as row 3.
    if (inputs.loadingOlder)
        rows.append(loadingOlderRow());
    LocalDayFinder days;
    for (qsizetype i = 0; i < messages.size(); ++i)
        rows.append(rowOf(inputs, i, groups.grouped[i], groups.hiddenInGroup[i], indexOf, days));
    return NewestFirstRows::fromOldestFirst(std::move(rows));
}

// Keeps a reference to the inputs, not a copy, so they must outlive the builder, and indexOf must
// give indices into those same messages.
ChatRowBuilder::ChatRowBuilder(const ChatRowInputs& inputs, std::function<qsizetype(const QString& id)> indexOf)
    : _inputs(inputs), _indexOf(std::move(indexOf)) {}

// Both neighbours are taken in before widening: the one before may group this message under
// itself, and the one after compares its author, time and day with it. Index 4 starts as 3 to 5
// and grows while an edge lies inside a run of attachments.
MessageSpan ChatRowBuilder::spanAround(qsizetype index) const {
    return attachmentGroupBounds(_inputs.messages, index - 1, index + 1);
}

QList<ChatListRow> ChatRowBuilder::rowsOf(MessageSpan span) const {
    const AttachmentGroups groups = groupAttachments(_inputs.messages, span);
    QList<ChatListRow> rows;
    rows.reserve(groups.grouped.size());
    LocalDayFinder days;
    // Groups count from the start of the span, messages from the start of the list: for the span 5
    // to 7, grouped[0] belongs to messages[5]. rowOf gets the list index so that it can still look
    // at message 4.
    for (qsizetype i = 0; i < groups.grouped.size(); ++i)
        rows.append(rowOf(_inputs, span.first + i, groups.grouped[i], groups.hiddenInGroup[i], _indexOf, days));
    return rows;
}

} // namespace belmiq
