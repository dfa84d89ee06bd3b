/*
 * Decides what a row can drag and where that drag may land. A row first becomes a ChannelRowDrag;
 * with it, channelRowDropAt turns each row under the pointer into a drop or a refusal. Nothing is
 * kept between calls, so the answer can be worked out anew for each pointer position. Places are
 * counted as if the dragged row were already taken out of the list.
 */
#include "features/channels/widgets/channel_row_drag.h"

#include <functional>

namespace belmiq {

std::optional<ChannelRowDrag> ChannelRowDrag::from(const ChannelListRow& row) {
    ChannelRowDrag drag;
    drag.sourceKey = row.key;
    // People are tested first because their right to move is memberDraggable; the managed flag
    // below is not consulted for them.
    if (row.kind == ChannelListRow::Kind::voiceMember) {
        if (!row.memberDraggable)
            return std::nullopt;
        drag.kind = Kind::voiceMember;
        drag.title = row.title;
        drag.member = {row.channel.id, row.menuUserId};
        return drag;
    }
    if (!row.managed)
        return std::nullopt;
    drag.title = row.kind == ChannelListRow::Kind::sectionHeader ? row.channel.name : row.title;
    if (row.kind == ChannelListRow::Kind::channel) {
        drag.kind = Kind::channel;
        drag.channel = row.channel;
        return drag;
    }
    // Relies on a category header carrying a category id, which is dereferenced here. Other
    // managed rows, such as the header over uncategorised channels, drag nothing.
    if (row.isCategoryHeader()) {
        drag.kind = Kind::category;
        drag.categoryId = *row.channel.categoryId;
        return drag;
    }
    return std::nullopt;
}

namespace {

// Where `key` stands among the rows that `counted` keeps, leaving out the dragged one.
int placeAmong(const QList<ChannelListRow>& rows, const QString& key, const QString& draggedKey,
               const std::function<bool(const ChannelListRow&)>& counted) {
    int place = 0;
    for (const ChannelListRow& each : rows) {
        if (each.key == key)
            return place;
        if (each.key != draggedKey && counted(each))
            ++place;
    }
    // A key that is not in the list gives the place after the last counted row.
    return place;
}

std::optional<ChannelRowDrop> channelDropAt(const QList<ChannelListRow>& rows, const ChannelRowDrag& drag,
                                            const ChannelListRow& target, bool below) {
    ChannelRowDrop drop;
    drop.kind = ChannelRowDrop::Kind::channel;
    drop.targetKey = target.key;
    // The look stays highlight and the index 0, whichever half of the header the pointer is in.
    if (target.kind == ChannelListRow::Kind::sectionHeader) {
        // The top of that category, or of the channels outside every category.
        drop.categoryId = target.channel.categoryId;
        return drop;
    }
    if (target.kind != ChannelListRow::Kind::channel || target.key == drag.sourceKey)
        return std::nullopt;
    drop.look = below ? ChannelRowDrop::Look::barBelow : ChannelRowDrop::Look::barAbove;
    drop.categoryId = target.channel.categoryId;
    // With A, B, C in one category and A dragged over C, only B is counted, giving 1 for the upper
    // half and 2 for the lower: before or after C once A has left.
    drop.index = placeAmong(rows, target.key, drag.sourceKey, [&](const ChannelListRow& each) {
                     return each.kind == ChannelListRow::Kind::channel && each.channel.categoryId == target.channel.categoryId;
                 }) + (below ? 1 : 0);
    return drop;
}

} // namespace

std::optional<ChannelRowDrop> channelRowDropAt(const QList<ChannelListRow>& rows, const ChannelRowDrag& drag, int row,
                                               bool below) {
    // The view passes -1 when the pointer is over no row.
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    const ChannelListRow& target = rows[row];
    switch (drag.kind) {
    case ChannelRowDrag::Kind::channel:
        return target.managed ? channelDropAt(rows, drag, target, below) : std::nullopt;
    case ChannelRowDrag::Kind::category: {
        if (!target.isCategoryHeader() || !target.managed || target.key == drag.sourceKey)
            return std::nullopt;
        ChannelRowDrop drop;
        drop.kind = ChannelRowDrop::Kind::category;
        drop.look = below ? ChannelRowDrop::Look::barBelow : ChannelRowDrop::Look::barAbove;
        drop.targetKey = target.key;
        // Only category headers count, so the channel rows between them do not shift the place.
        drop.index = placeAmong(rows, target.key, drag.sourceKey, [](const ChannelListRow& each) {
                         return each.isCategoryHeader();
                     }) + (below ? 1 : 0);
        return drop;
    }
    case ChannelRowDrag::Kind::voiceMember: {
        // Another voice channel takes the person.
        if (target.kind != ChannelListRow::Kind::channel || !target.voice || target.channel.id == drag.member.fromChannelId)
            return std::nullopt;
        ChannelRowDrop drop;
        drop.kind = ChannelRowDrop::Kind::voiceMember;
        drop.look = ChannelRowDrop::Look::frame;
        drop.targetKey = target.key;
        drop.targetChannel = target.channel;
        return drop;
    }
    }
    return std::nullopt;
}

} // namespace belmiq
