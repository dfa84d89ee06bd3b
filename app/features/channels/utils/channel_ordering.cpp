/*
 * Works out new orders and visible presence lists as pure functions: they take the current lists,
 * return new ones and neither store nor send anything. A move takes the item out of its group,
 * inserts it again at a clamped index and renumbers the group from 0, noting the items whose
 * stored place differs. The incoming list order counts as the present order; nothing is sorted by
 * position here.
 */
#include "features/channels/utils/channel_ordering.h"

#include <QSet>

#include <algorithm>

namespace belmiq {

namespace {

QList<Channel> channelsInCategoryExcept(const QList<Channel>& channels, const std::optional<QString>& categoryId,
                                        const QString& movedId) {
    QList<Channel> result;
    for (const Channel& channel : channels)
        if (channel.categoryId == categoryId && channel.id != movedId)
            result.append(channel);
    return result;
}

// Appends the whole group to the result but a placement only where something differs. The moved
// channel still carries its old category here, so going from place 0 of one category to place 0 of
// another yields a placement too.
void renumberChannels(const QList<Channel>& group, const std::optional<QString>& categoryId, ChannelMove& move) {
    for (qsizetype i = 0; i < group.size(); ++i) {
        const Channel& channel = group[i];
        if (channel.position != i || channel.categoryId != categoryId)
            move.placements.append({channel.id, categoryId, qint64(i)});
        move.channels.append(channel.copyWith(categoryId, i));
    }
}

} // namespace

ChannelMove moveChannel(const QList<Channel>& channels, const QString& channelId,
                        const std::optional<QString>& toCategoryId, int toIndex) {
    const auto moved = std::find_if(channels.begin(), channels.end(),
                                    [&](const Channel& channel) { return channel.id == channelId; });
    if (moved == channels.end())
        return {channels, {}};
    const std::optional<QString> fromCategoryId = moved->categoryId;

    QList<Channel> target = channelsInCategoryExcept(channels, toCategoryId, channelId);
    // With a, b, c at 0, 1, 2, moving a to index 2 leaves b, c, inserts a at the end and places b
    // at 0, c at 1 and a at 2. Index 9 gives the same result.
    target.insert(std::clamp<qsizetype>(toIndex, 0, target.size()), *moved);
    // Empty for a move within one category, otherwise its channels would enter the result twice.
    const QList<Channel> source = fromCategoryId == toCategoryId
                                      ? QList<Channel>()
                                      : channelsInCategoryExcept(channels, fromCategoryId, channelId);

    ChannelMove move;
    for (const Channel& channel : channels)
        if (channel.categoryId != toCategoryId && channel.categoryId != fromCategoryId)
            move.channels.append(channel);
    renumberChannels(target, toCategoryId, move);
    renumberChannels(source, fromCategoryId, move);
    return move;
}

CategoryMove moveCategory(const QList<Category>& categories, const QString& categoryId, int toIndex) {
    const auto moved = std::find_if(categories.begin(), categories.end(),
                                    [&](const Category& category) { return category.id == categoryId; });
    if (moved == categories.end())
        return {categories, {}};
    QList<Category> order;
    for (const Category& category : categories)
        if (category.id != categoryId)
            order.append(category);
    order.insert(std::clamp<qsizetype>(toIndex, 0, order.size()), *moved);

    CategoryMove move;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // Positions 0, 2, 5 kept in the same order still give 1 and 2 for the last two.
        if (order[i].position != i)
            move.positions.append({order[i].id, qint64(i)});
        move.categories.append(order[i].copyWith(i));
    }
    return move;
}

QList<Json> voicePresenceToShow(const QString& channelId, const std::optional<QString>& connectedVoiceChannelId,
                                const QStringList& liveIdentities, const QList<Json>& presence) {
    if (!connectedVoiceChannelId || *connectedVoiceChannelId == channelId)
        return presence;
    const QSet<QString> live(liveIdentities.begin(), liveIdentities.end());
    if (live.isEmpty())
        return presence;
    QList<Json> shown;
    for (const Json& entry : presence) {
        const bool hasUser = entry.is_object() && entry.contains("user_id") && !entry["user_id"].is_null();
        // An entry without a user id can't be matched, so it stays.
        if (!hasUser || !live.contains(jsonTextForm(entry["user_id"])))
            shown.append(entry);
    }
    return shown;
}

} // namespace belmiq
