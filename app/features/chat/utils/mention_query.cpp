/*
 * Finds the mention being typed before the caret and ranks the candidates for it. The query from
 * mentionQueryBefore keeps its case; both functions lower it, and the names, only to compare.
 */
#include "features/chat/utils/mention_query.h"

#include <algorithm>
#include <tuple>

namespace belmiq {

namespace {

bool isMentionWordChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

std::optional<QString> mentionQueryBefore(const QString& head, const QList<MentionSuggestion>& candidates) {
    const qsizetype at = head.lastIndexOf(u'@');
    // The last "@" alone is looked at, and it must not follow other text: "a@b" is no mention.
    if (at < 0 || (at > 0 && !head[at - 1].isSpace()))
        return std::nullopt;
    const QString query = head.mid(at + 1);
    if (query.contains(u'\n'))
        return std::nullopt;
    // A lone "@" gives an empty query, since all_of holds for no characters, and an empty query
    // matches every candidate.
    if (!query.contains(u' '))
        return std::all_of(query.cbegin(), query.cend(), isMentionWordChar) ? std::optional(query) : std::nullopt;
    // With the candidate "Anna Lee", "@Anna" is a query, "@Anna " is none, and "@Anna L" is one
    // again.
    if (query.endsWith(u' '))
        return std::nullopt;
    const QString lowered = query.toLower();
    const bool typesAName = std::any_of(candidates.cbegin(), candidates.cend(), [&](const MentionSuggestion& candidate) {
        return candidate.name.toLower().startsWith(lowered);
    });
    return typesAName ? std::optional(query) : std::nullopt;
}

QList<MentionSuggestion> matchMentionSuggestions(const QList<MentionSuggestion>& candidates, const QString& query) {
    const QString lowered = query.toLower();
    struct Ranked {
        bool prefix;
        MentionSuggestion suggestion;
    };
    QList<Ranked> ranked;
    for (const MentionSuggestion& candidate : candidates) {
        const QString name = candidate.name.toLower();
        if (name.contains(lowered))
            ranked.append({name.startsWith(lowered), candidate});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        // Code-unit order, as QString's operator< compares.
        return std::make_tuple(!a.prefix, a.suggestion.isRole, a.suggestion.name) <
               std::make_tuple(!b.prefix, b.suggestion.isRole, b.suggestion.name);
    });
    QList<MentionSuggestion> matches;
    // The limit applies after sorting, so the best matches are kept and not the first ones found.
    for (qsizetype i = 0; i < ranked.size() && i < kMaxMentionMatches; ++i)
        matches.append(ranked[i].suggestion);
    return matches;
}

} // namespace belmiq
