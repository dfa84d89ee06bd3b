/*
 * Holds the rules of message search as free functions: which channels to ask, which stretches of a
 * hit to mark, and how its group and time read. They share no state and can be called in any
 * order.
 */
#include "features/chat/utils/message_search.h"

#include "core/utils/text/message_time.h"

namespace belmiq {

namespace {

template <typename T> const T* firstWithId(const QList<T>& items, const QString& id) {
    for (const T& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

} // namespace

QStringList searchableChannelIds(const QList<Channel>& channels) {
    QStringList ids;
    for (const Channel& channel : channels)
        if (channel.isText() && channel.hasAccess.value_or(true))
            ids << channel.id;
    return ids;
}

QList<TextRange> searchMatches(const QString& text, const QString& needle) {
    QList<TextRange> spans;
    // An empty needle is found at any position with length zero, so `from` would never advance and
    // the loop would not end.
    if (needle.isEmpty())
        return spans;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        spans.append({at, at + needle.size()});
        // Going on after the match keeps the spans apart: "aa" in "aaa" gives just [0, 2).
        from = at + needle.size();
    }
    return spans;
}

QString searchGroupLabel(const QString& channelId, const QList<Channel>& channels,
                         const QList<Category>& categories) {
    const Channel* channel = firstWithId(channels, channelId);
    if (!channel)
        return {};
    const Category* category = channel->categoryId ? firstWithId(categories, *channel->categoryId) : nullptr;
    if (!category || category->name.isEmpty())
        return channel->name;
    return channel->name + QStringLiteral("  ·  ") + category->name;
}

QString searchHitTime(const QString& createdAt, const QDateTime& now) {
    const QDateTime written = parseTimestamp(createdAt);
    if (!written.isValid())
        return {};
    const QDateTime local = written.toLocalTime();
    // Both dates are compared in local time, so a message from before midnight UTC can still count
    // as today.
    return local.date() == now.toLocalTime().date() ? local.toString(QStringLiteral("HH:mm"))
                                                    : local.toString(QStringLiteral("dd.MM.yy"));
}

} // namespace belmiq
