/*
 * Searches a loaded message list in memory and splits a hit's text into marked and unmarked
 * pieces. Both functions trim and lower-case the query the same way, so the snippet marks what the
 * search matched.
 */
#include "features/direct_messages/utils/dm_search.h"

#include <QSet>

namespace belmiq {

QList<DmMessage> searchDmMessages(const QList<DmMessage>& messages, const QString& query) {
    const QString needle = query.trimmed().toLower();
    QList<DmMessage> hits;
    if (needle.isEmpty())
        return hits;
    QSet<QString> seen;
    for (const DmMessage& message : messages) {
        if (message.deletedAt || message.isPending || message.isFailed)
            continue;
        // Only content in plaintext or successfully opened state is compared with the query.
        if (message.encState != EncState::plaintext && message.encState != EncState::ok)
            continue;
        if (seen.contains(message.id))
            continue;
        // Recorded before the text is compared, so the first usable copy of an id decides, even if
        // a later one would match.
        seen.insert(message.id);
        if (message.content.toLower().contains(needle))
            hits.append(message);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const DmMessage& a, const DmMessage& b) {
        const std::optional<QDateTime> at = a.createdAtDt();
        const std::optional<QDateTime> bt = b.createdAtDt();
        if (at && bt)
            return *at > *bt;
        return a.createdAt > b.createdAt;
    });
    return hits;
}

QList<DmSnippetPart> dmSearchSnippet(const QString& text, const QString& query) {
    const QString lower = text.toLower();
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty() || lower.size() != text.size())
        return {{text, false}};
    QList<DmSnippetPart> parts;
    qsizetype from = 0;
    // "Banana" with "an" gives "B", "an" marked, "an" marked, "a". The needle is not empty here,
    // so from advances each round and the loop ends.
    for (qsizetype at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, from)) {
        if (at > from)
            parts.append({text.mid(from, at - from), false});
        parts.append({text.mid(at, needle.size()), true});
        from = at + needle.size();
    }
    if (from < text.size())
        parts.append({text.mid(from), false});
    return parts;
}

} // namespace belmiq
