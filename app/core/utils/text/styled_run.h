#pragma once

#include "core/utils/text/dice_result.h"

#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace belmiq {

// A stretch [start, end) of the source text, in UTF-16 code units.
struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const TextRange&) const = default;
};

enum class TextDecoration { underline, lineThrough };

// What a run stands for, so a painted view can hit-test it without calling its tap action.
enum class RunRole { text, link, mention, spoiler };

// Every field left unset inherits from the paragraph's style.
struct RunStyle {
    std::optional<QColor> color;
    std::optional<QColor> backgroundColor;
    std::optional<double> fontSize;
    std::optional<int> fontWeight;
    std::optional<bool> italic;
    std::optional<TextDecoration> decoration;
    std::optional<QColor> decorationColor;
    std::optional<QString> fontFamily;

    bool isEmpty() const { return *this == RunStyle{}; }
    // This style with the fields it leaves unset taken from `overlay`.
    RunStyle over(const RunStyle& overlay) const;

    bool operator==(const RunStyle&) const = default;
};

struct StyledRun {
    QString text;
    RunStyle style;
    // Empty when the run does nothing on tap; only runs with an action show the pointing hand.
    std::function<void()> onTap;
    // The part of the source text the run stands for; decorations the parser adds (bullet,
    // quote bar, code block breaks) cover the markup they replace.
    TextRange source;
    RunRole role = RunRole::text;
    // link: the URL it opens; mention: the name as typed, with its "@".
    QString target = {};
};

// A custom emoji shown inline: the view resolves the id through the owning community when one is
// named, else through the default source.
struct CustomEmojiEmbed {
    QString emojiId;
    QString emojiName;
    std::optional<QString> serverId;
    bool animated = false;
    double size = 0;

    bool operator==(const CustomEmojiEmbed&) const = default;
};

// An inline view placed in the text line, centred vertically: a custom emoji or a roll chip.
struct EmbeddedRun {
    enum class Kind { customEmoji, rollChip };

    std::variant<CustomEmojiEmbed, DiceResult> content;
    TextRange source;

    Kind kind() const { return content.index() == 0 ? Kind::customEmoji : Kind::rollChip; }
    const CustomEmojiEmbed* customEmoji() const { return std::get_if<CustomEmojiEmbed>(&content); }
    const DiceResult* roll() const { return std::get_if<DiceResult>(&content); }
};

// One tokenizer for every code block: no language is detected; the word sets mix the keywords and
// type names of several common languages.
enum class CodeTokenClass { plain, comment, string, number, keyword, type, punctuation };
inline constexpr std::size_t kCodeTokenClassCount = std::size_t(CodeTokenClass::punctuation) + 1;

struct CodeToken {
    TextRange range;
    CodeTokenClass tokenClass = CodeTokenClass::plain;
};

// A fenced code block, shown framed in monospace. Its tokens point into the parsed text rather
// than each carrying a copy and a style, so a long block costs one list.
struct CodeBlockRun {
    TextRange source; // the whole block, fences included
    TextRange code;   // what shows: the text between the fences, trimmed
    QList<CodeToken> tokens; // in the parsed text's positions, covering `code` in order
    std::array<RunStyle, kCodeTokenClassCount> styles; // by token class

    const RunStyle& styleOf(CodeTokenClass tokenClass) const { return styles[std::size_t(tokenClass)]; }
};

using ParagraphRun = std::variant<StyledRun, EmbeddedRun, CodeBlockRun>;
// The runs of one message text, laid out as one paragraph in order.
using Paragraph = std::vector<ParagraphRun>;

const TextRange& sourceOf(const ParagraphRun& run);

} // namespace belmiq
