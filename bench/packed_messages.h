#pragma once

// Messages a sender packed with as many runs as the markup allows, or with what is dearest to
// shape, as the layout benchmarks build them.

#include "core/utils/text/styled_run.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <array>
#include <memory>

namespace belmiq::bench {

struct Packed {
    const char* name;
    const char* piece;
};

inline constexpr std::array kPacked{
    Packed{"bold_toggles", "**a**b"},
    Packed{"mentions", "@ada @grace "},
    Packed{"custom_emoji", "<:blob:1f00a1f0>"},
    Packed{"mixed", "**a**@ada*i*~~s~~`c`||x||"},
    // Zero-width joiner sequences, flags and a variation selector, each a colour glyph.
    Packed{"emoji", "\U0001F600\U0001F469\u200D\U0001F4BB\U0001F1E9\U0001F1EA\u2764\uFE0F"},
    // Left-to-right and right-to-left scripts, each with a fallback font of its own.
    Packed{"mixed_scripts", "a \u0645\u0631\u062D\u0628\u0627 \u4F60\u597D \u05E9\u05DC\u05D5\u05DD "
                            "\u0928\u092E\u0938\u094D\u0924\u0947 \u041F\u0440\u0438 \U0001F600 "},
    Packed{"styled_scripts", "**a**\u0628*\u4F60*~~\u05E9~~`\u0928`\U0001F600"},
    Packed{"rolls", "::roll:2d6+1:[3,4]:8:: "},
    // Han, Kana and Hangul, all in one of the app's own families.
    Packed{"cjk", "\u4F60\u597D \u3053\u3093\u306B\u3061\u306F \uC548\uB155\uD558\uC138\uC694 "},
    // Plain prose, as most messages are: one run, and many distinct characters.
    Packed{"prose", "Thanks, Ada! The build's green again: 42 tests passed in 3.5 s (was 9). "
                    "Shall we ship it on Friday? Quick, lazy wolves jump over 7 boxes & vex Zoe. "},
};

// `piece` again and again up to `length` characters (code points, as the message limit counts).
QString repeatedTo(const QString& piece, int length);

// The runs the markup parser makes of `text`, with "ada" and "grace" as members to mention.
std::shared_ptr<const Paragraph> parsed(const QString& text);

// The text of a packed message's one flow as the paragraph layout hands it to TextFlow and
// TextFlow to its paragraph engine: runs past the bound as their plain source, inline objects as their
// widened slot text, emoji as widened spaces, and no range that only restates the font's size.
struct FlowText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

FlowText flowTextOf(const QString& source, const QFont& font);

} // namespace belmiq::bench
