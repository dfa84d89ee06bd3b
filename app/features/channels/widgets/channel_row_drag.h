#pragma once

#include "core/models/channel.h"
#include "features/channels/widgets/channel_list_rows.h"

#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// A person under a voice channel, dragged by a moderator to another voice channel.
struct VoiceMemberDrag {
    QString fromChannelId;
    QString userId;
};

// What is being dragged over the channel column.
struct ChannelRowDrag {
    enum class Kind { channel, category, voiceMember };

    Kind kind = Kind::channel;
    QString sourceKey; // the row that started it, drawn faded meanwhile
    QString title;     // the chip's text
    Channel channel;   // a channel drag: the channel
    QString categoryId; // a category drag: the category
    VoiceMemberDrag member;

    static std::optional<ChannelRowDrag> from(const ChannelListRow& row);
};

// Where a drop over one row lands, and how that row shows it meanwhile.
struct ChannelRowDrop {
    enum class Kind { channel, category, voiceMember };
    enum class Look { barAbove, barBelow, highlight, frame };

    Kind kind = Kind::channel;
    Look look = Look::highlight;
    QString targetKey;
    // Channel drops: the category (none: outside every category) and the place among its other
    // channels. Category drops: the place among the other categories.
    std::optional<QString> categoryId;
    int index = 0;
    Channel targetChannel; // voice member drops: the voice channel
};

// The drop of `drag` over rows[row], the pointer in its lower half when `below`; none when the
// row refuses it (a channel on itself, a category on a channel, a member on a text channel...).
std::optional<ChannelRowDrop> channelRowDropAt(const QList<ChannelListRow>& rows, const ChannelRowDrag& drag, int row,
                                               bool below);

} // namespace belmiq
