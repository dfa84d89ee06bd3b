#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace belmiq {

// A field's text with its caret (UTF-16 code units) after a rewrite.
struct RewrittenText {
    QString text;
    int caret = 0;

    bool operator==(const RewrittenText&) const = default;
};

// The rewrites made while the user types; each looks only at the text before the caret and
// answers nothing when it leaves the text alone.
namespace composer_rewrite {

// ":name:" and one white space right before the caret, where name is a standard emoji short
// name in any case, becomes that emoji and the same white space.
std::optional<RewrittenText> inlineShortcode(QStringView text, int caret);

// A text emoticon standing on its own (at the start or after a space or line break) and a
// following space or line break right before the caret becomes its emoji and that character.
std::optional<RewrittenText> textEmoticon(QStringView text, int caret);

// The first of the two that rewrites.
std::optional<RewrittenText> whileTyping(QStringView text, int caret);

// The emoji of an exact emoticon (":)", "<3"), if it is one.
std::optional<QString> emojiForEmoticon(QStringView emoticon);

} // namespace composer_rewrite

} // namespace belmiq
