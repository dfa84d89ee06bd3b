/*
 * Reads the composer's text up to the caret to tell which suggestion list or hint applies, and
 * ranks the emoji suggestions. Each reader checks the caret against the text length first, since
 * taking the head of the text requires a caret within it. No result means there is nothing to
 * suggest, which differs from an empty query.
 */
#include "features/chat/utils/composer_queries.h"

#include "features/emojis/models/standard_emoji.h"

#include <QRegularExpression>
#include <algorithm>

namespace belmiq::composer_queries {

// "/gi" with the caret at 3 gives "gi". A lone "/" with the caret behind it gives an empty query,
// not none.
std::optional<QString> slashQuery(const QString& text, int caret) {
    if (caret <= 0 || caret > text.size() || !text.startsWith(u'/'))
        return std::nullopt;
    const QStringView head = QStringView(text).first(caret);
    if (head.contains(u' '))
        return std::nullopt;
    return head.sliced(1).toString();
}

std::optional<QString> emojiQuery(const QString& text, int caret) {
    if (caret <= 0 || caret > text.size())
        return std::nullopt;
    // \z matches at the very end only, where $ would also accept a newline after the name. ":Smi"
    // gives "smi", while ":s" is too short.
    static const QRegularExpression pattern(QStringLiteral(":([A-Za-z0-9_+\\-]{2,})\\z"));
    const QRegularExpressionMatch match = pattern.match(QStringView(text).first(caret));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLower();
}

QList<EmojiRow> emojiRows(const QList<CustomEmoji>& custom, const QString& query) {
    QList<CustomEmoji> matching;
    for (const CustomEmoji& emoji : custom)
        if (emoji.name.contains(query))
            matching.append(emoji);
    std::stable_sort(matching.begin(), matching.end(), [&query](const CustomEmoji& a, const CustomEmoji& b) {
        const bool aStarts = a.name.startsWith(query);
        const bool bStarts = b.name.startsWith(query);
        // For the query "cat", "catnap" comes before "bobcat" although it sorts later by name.
        return aStarts != bStarts ? aStarts : a.name < b.name;
    });
    QList<EmojiRow> rows;
    for (const CustomEmoji& emoji : matching)
        rows.append({emoji.name, emoji.toToken()});
    QList<EmojiRow> standardStarting;
    QList<EmojiRow> standardInside;
    for (const StandardEmoji& standard : standardEmojis()) {
        if (standard.name.startsWith(query))
            standardStarting.append({standard.name, standard.emoji});
        else if (standard.name.contains(query))
            standardInside.append({standard.name, standard.emoji});
    }
    // The cut comes after joining, so custom emojis use up the places first: four of them leave
    // room for two standard ones, and six leave none.
    rows << standardStarting << standardInside;
    return rows.first(std::min<qsizetype>(rows.size(), kMaxEmojiRows));
}

namespace {

// "**", "~~" or "||" just typed, closing a span of one or more characters (no line break).
bool closesSpan(const QString& text, const QStringView head, const QString& marker) {
    if (!head.endsWith(marker))
        return false;
    // The markers are made of characters that have a meaning in a pattern, so they are escaped.
    // "**a**" matches, but "****" does not, as something must stand between.
    const QString escaped = QRegularExpression::escape(marker);
    const QRegularExpression span(escaped + QStringLiteral("[^\\n]+") + escaped);
    return span.match(text).hasMatch();
}

} // namespace

bool formattingHintWanted(const QString& text, int caret) {
    if (caret < 0 || caret > text.size())
        return false;
    const QStringView head = QStringView(text).first(caret);
    for (const QString& marker : {QStringLiteral("**"), QStringLiteral("~~"), QStringLiteral("||")})
        if (closesSpan(text, head, marker))
            return true;
    const QString fence = QStringLiteral("```");
    if (!head.endsWith(fence))
        return false;
    // The fence the head ends with is the first of the head; no other may follow it.
    const qsizetype first = text.indexOf(fence);
    // "```" with the caret at 3 passes, as the first fence starts at 0. In "```a```" with the
    // caret at 7 the first fence is at 0, not 4, so the hint stays off.
    return first == caret - fence.size() && text.indexOf(fence, first + fence.size()) < 0;
}

} // namespace belmiq::composer_queries
