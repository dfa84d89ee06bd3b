#pragma once

#include "features/chat/models/mention_suggestion.h"

#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

inline constexpr int kMaxMentionMatches = 8;

// The mention being typed at the end of `head` (the text before the caret): what follows an
// "@" at the start or after whitespace, up to the caret. A query with a space counts only
// while it is the start of some candidate's name, so names with spaces can be typed out.
std::optional<QString> mentionQueryBefore(const QString& head, const QList<MentionSuggestion>& candidates);

// The candidates whose name holds the query (ignoring case): names that begin with it first,
// then members before roles, then by name; at most kMaxMentionMatches.
QList<MentionSuggestion> matchMentionSuggestions(const QList<MentionSuggestion>& candidates, const QString& query);

} // namespace belmiq
