/*
 * Replaces a finished shortcode or emoticon just before the caret with its emoji, as pure
 * functions over a text and a caret position. Both rewrites are triggered by the white space that
 * ends the word, look backwards from it and return nothing unless the whole pattern matches. A
 * match goes through rewrittenWith(), which keeps that white space and the text after the caret
 * and works out the new caret.
 */
#include "features/chat/widgets/composer/composer_text_rewriter.h"

#include "features/emojis/models/standard_emoji.h"

#include <QHash>

namespace belmiq::composer_rewrite {

namespace {

// Plus and minus are allowed so that names such as "+1" can be read.
bool isShortcodeNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-');
}

// Emoticons end at a space or a line break only; a tab does not finish one.
bool endsTextEmoticon(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\n');
}

// Replaces the range from `from` to the caret. In "hi :) " with from 3 and caret 6, the emoji
// takes two UTF-16 units and the space one, so the new caret is 3 + 3 = 6.
RewrittenText rewrittenWith(QStringView text, int from, int caret, const QString& emoji, QChar whitespace) {
    const QString inserted = emoji + whitespace;
    QString result = text.left(from).toString() + inserted + text.mid(caret).toString();
    return {result, from + int(inserted.size())};
}

} // namespace

// The table is built on the first call and then reused. Lookup is case-sensitive, so each accepted
// spelling needs its own row: "XD" and "xD" are there, "Xd" is not.
std::optional<QString> emojiForEmoticon(QStringView emoticon) {
    static const QHash<QString, QString> table = [] {
        const QString heart = QStringLiteral("\u2764\uFE0F");
        const std::initializer_list<std::pair<const char*, QString>> rows = {
            {":)", QStringLiteral("\U0001F60A")},   {":-)", QStringLiteral("\U0001F60A")},
            {":(", QStringLiteral("\U0001F61E")},   {":-(", QStringLiteral("\U0001F61E")},
            {":D", QStringLiteral("\U0001F603")},   {":-D", QStringLiteral("\U0001F603")},
            {":P", QStringLiteral("\U0001F61B")},   {":-P", QStringLiteral("\U0001F61B")},
            {":p", QStringLiteral("\U0001F61B")},   {":-p", QStringLiteral("\U0001F61B")},
            {";)", QStringLiteral("\U0001F609")},   {";-)", QStringLiteral("\U0001F609")},
            {":O", QStringLiteral("\U0001F62E")},   {":-O", QStringLiteral("\U0001F62E")},
            {":o", QStringLiteral("\U0001F62E")},   {":-o", QStringLiteral("\U0001F62E")},
            {"B)", QStringLiteral("\U0001F60E")},   {"B-)", QStringLiteral("\U0001F60E")},
            {"<3", heart},                          {"</3", QStringLiteral("\U0001F494")},
            {":*", QStringLiteral("\U0001F618")},   {":-*", QStringLiteral("\U0001F618")},
            {":'(", QStringLiteral("\U0001F622")},  {":'-)", QStringLiteral("\U0001F602")},
            {"XD", QStringLiteral("\U0001F606")},   {"xD", QStringLiteral("\U0001F606")},
            {">:(", QStringLiteral("\U0001F620")},  {">:-(", QStringLiteral("\U0001F620")},
            {"o/", QStringLiteral("\U0001F44B")},   {"O:)", QStringLiteral("\U0001F607")},
            {"3:)", QStringLiteral("\U0001F608")},  {":|", QStringLiteral("\U0001F610")},
            {":-|", QStringLiteral("\U0001F610")},  {":/", QStringLiteral("\U0001F615")},
            {":-/", QStringLiteral("\U0001F615")},
        };
        QHash<QString, QString> map;
        for (const auto& [emoticon, emoji] : rows)
            map.insert(QString::fromLatin1(emoticon), emoji);
        return map;
    }();
    const auto found = table.constFind(emoticon.toString());
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

// For ":cat: " with the caret at 6, closing is 4, the scan back stops at opening 0 and the name is
// "cat". The text before the opening colon is not checked, so a shortcode may follow a word
// directly.
std::optional<RewrittenText> inlineShortcode(QStringView text, int caret) {
    if (caret < 1 || caret > text.size())
        return std::nullopt;
    const QChar whitespace = text[caret - 1];
    if (!whitespace.isSpace())
        return std::nullopt;
    const int closing = caret - 2;
    if (closing < 0 || text[closing] != QLatin1Char(':'))
        return std::nullopt;
    int opening = closing - 1;
    while (opening >= 0 && isShortcodeNameChar(text[opening]))
        --opening;
    // Names need at least two characters, which leaves text like "12:5: " alone.
    if (opening < 0 || text[opening] != QLatin1Char(':') || closing - opening - 1 < 2)
        return std::nullopt;
    const QString name = text.mid(opening + 1, closing - opening - 1).toString().toLower();
    const std::optional<QString> emoji = standardEmojiFor(name);
    if (!emoji)
        return std::nullopt;
    return rewrittenWith(text, opening, caret, *emoji, whitespace);
}

std::optional<RewrittenText> textEmoticon(QStringView text, int caret) {
    // The shortest emoticon has two characters, and the ending takes a third.
    if (caret < 3 || caret > text.size())
        return std::nullopt;
    const QChar ending = text[caret - 1];
    if (!endsTextEmoticon(ending))
        return std::nullopt;
    const QStringView head = text.left(caret - 1);
    // The keys in the table are 2 to 4 characters long; a longer one would need a higher start
    // here. For "ok >:(" length 4 starts right after the "k" and is rejected, then length 3 starts
    // after the space and matches.
    for (int length = 4; length >= 2; --length) {
        if (length > head.size())
            continue;
        const int start = int(head.size()) - length;
        if (start > 0 && !endsTextEmoticon(head[start - 1]))
            continue; // glued to the word before it
        if (const std::optional<QString> emoji = emojiForEmoticon(head.mid(start)))
            return rewrittenWith(text, start, caret, *emoji, ending);
    }
    return std::nullopt;
}

// The two cannot compete for the same text: a shortcode ends in a colon, and no emoticon in the
// table does.
std::optional<RewrittenText> whileTyping(QStringView text, int caret) {
    if (auto rewritten = inlineShortcode(text, caret))
        return rewritten;
    return textEmoticon(text, caret);
}

} // namespace belmiq::composer_rewrite
