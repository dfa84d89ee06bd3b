#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace belmiq {

// Where one channel must be placed on the server after a move.
struct ChannelPlacement {
    QString channelId;
    std::optional<QString> categoryId; // none: outside every category
    qint64 position = 0;

    bool operator==(const ChannelPlacement&) const = default;
};

// The whole list after a move, and the placements to send, in sending order.
struct ChannelMove {
    QList<Channel> channels;
    QList<ChannelPlacement> placements;
};

struct CategoryMove {
    QList<Category> categories; // positions 0..n-1
    QList<std::pair<QString, qint64>> positions; // only the categories whose number changed
};

// Drops `channelId` into `toCategoryId` at `toIndex` (counted among the channels that category
// holds besides the moved one, clamped). Only the target and source categories are renumbered
// from 0; their channels come last in the result, target first. The id must be listed.
ChannelMove moveChannel(const QList<Channel>& channels, const QString& channelId,
                        const std::optional<QString>& toCategoryId, int toIndex);
// Every category is renumbered densely, so gaps produce positions even where the order holds.
CategoryMove moveCategory(const QList<Category>& categories, const QString& categoryId, int toIndex);

// The presence entries drawn under `channelId`: someone live in the room the user is connected
// to is drawn only under that room's channel, even while the server still lists them elsewhere.
QList<Json> voicePresenceToShow(const QString& channelId, const std::optional<QString>& connectedVoiceChannelId,
                                const QStringList& liveIdentities, const QList<Json>& presence);

} // namespace belmiq
