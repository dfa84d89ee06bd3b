#pragma once

#include "core/utils/text/dice_result.h"
#include "core/utils/text/mention_names.h"
#include "core/utils/text/styled_run.h"

#include <QList>
#include <QStringView>
#include <variant>

namespace belmiq {

enum class InlineKind {
    mention,
    url,
    maskedLink,
    bold,
    italic,
    underline,
    strikethrough,
    inlineCode,
    spoiler,
    customEmoji,
    rollMarker,
};

struct EmojiToken {
    TextRange name;
    TextRange id;
    std::optional<TextRange> serverId;
    bool animated = false;
};

inline constexpr QStringView kEveryoneMention = u"@everyone";

// One inline construct of a line. Offsets are into the line.
struct InlineMatch {
    TextRange range;
    InlineKind kind = InlineKind::bold;
    // What the run shows: the inside of a formatting span, a link's label, the URL without
    // trailing punctuation, or the whole match.
    TextRange shown;
    // maskedLink: its target; customEmoji: its token; rollMarker: the roll; otherwise nothing.
    std::variant<std::monostate, TextRange, EmojiToken, DiceResult> detail;
};

// The inline constructs of one line that win, left to right. Constructs never nest: candidates
// are collected kind by kind, ordered by start (earlier kinds first on a tie), and each one that
// starts inside the previous winner is dropped. `line` must hold no unpaired surrogates.
QList<InlineMatch> findInlineMarkup(QStringView line, const MentionNames& names);

} // namespace belmiq
