// Cost of breaking a packed message of 4,000 characters into lines at a bubble's 600 px through
// our own paragraph engine, once its runs are shaped (a warm cache of shaped runs, as a running
// app has after meeting such runs once): the line breaking alone, from the shaped paragraph to
// every line with its pieces placed, and with the warm shaping in front of it, which is what
// laying the message out costs the engine before painting.

#include "core/theme/app_fonts.h"
#include "core/utils/text/emoji_ranges.h"
#include "core/utils/text/markup_parser.h"
#include "percentiles.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/line_breaker.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "shared/widgets/text_flow.h"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>

// A named namespace: the benchmarks' sources share unity batches, and the layout benchmark's
// helpers of the same names sit in its anonymous one.
namespace belmiq::bench::lines {

struct Packed {
    const char* name;
    const char* piece;
};

// The packed messages of the layout benchmark, the same pieces repeated.
constexpr std::array kPacked{
    Packed{"bold_toggles", "**a**b"},
    Packed{"mentions", "@ada @grace "},
    Packed{"custom_emoji", "<:blob:1f00a1f0>"},
    Packed{"mixed", "**a**@ada*i*~~s~~`c`||x||"},
    Packed{"emoji", "\U0001F600\U0001F469\u200D\U0001F4BB\U0001F1E9\U0001F1EA\u2764\uFE0F"},
    Packed{"mixed_scripts", "a \u0645\u0631\u062D\u0628\u0627 \u4F60\u597D \u05E9\u05DC\u05D5\u05DD "
                            "\u0928\u092E\u0938\u094D\u0924\u0947 \u041F\u0440\u0438 \U0001F600 "},
    Packed{"styled_scripts", "**a**\u0628*\u4F60*~~\u05E9~~`\u0928`\U0001F600"},
    Packed{"rolls", "::roll:2d6+1:[3,4]:8:: "},
    Packed{"cjk", "\u4F60\u597D \u3053\u3093\u306B\u3061\u306F \uC548\uB155\uD558\uC138\uC694 "},
};

QString repeatedTo(const QString& piece, int length) {
    const QList<uint> characters = piece.toUcs4();
    QList<uint> repeated;
    repeated.reserve(length);
    for (int i = 0; i < length; ++i)
        repeated.append(characters[i % characters.size()]);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(repeated.constData()), repeated.size());
}

struct FlowText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// The text and formats TextFlow hands its layout for a message, as the layout benchmark builds
// them: inline objects as widened slots, emoji as widened no-break spaces.
FlowText flowTextOf(const QString& source, const QFont& font) {
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada"), QStringLiteral("grace")}, {});
    options.onUrlTap = [](const QString&) {};
    options.onSpoilerTap = [] {};
    const Paragraph runs = parseMentionsAndLinks(source, MarkupPalette{}, options);
    constexpr double kFontSize = 15;
    QTextCharFormat slotSpace;
    slotSpace.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    slotSpace.setFontLetterSpacing(16);
    FlowText flow;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ParagraphRun& run = runs[i];
        const TextRange& range = sourceOf(run);
        if (i == ParagraphLayout::kMaxFormattedRuns || range.end > ParagraphLayout::kMaxLaidOutLength) {
            const QString tail =
                source.sliced(range.start)
                    .first(std::min(source.size(), ParagraphLayout::kMaxLaidOutLength) - range.start);
            appendStyledText(flow.text, flow.formats, tail, charFormatOf(RunStyle{}, kFontSize));
            break;
        }
        if (const auto* styled = std::get_if<StyledRun>(&run)) {
            appendStyledText(flow.text, flow.formats, styled->text, charFormatOf(styled->style, kFontSize));
        } else {
            flow.formats.append({int(flow.text.size()) + TextFlow::kSlotOffset, 1, slotSpace});
            flow.text += TextFlow::slotText();
        }
    }
    flow.formats.removeIf([&](const QTextLayout::FormatRange& range) {
        return range.format.propertyCount() == 1 && range.format.hasProperty(QTextFormat::FontPointSize) &&
               range.format.fontPointSize() == font.pointSizeF();
    });
    QTextCharFormat widened;
    widened.setFontLetterSpacingType(QFont::PercentageSpacing);
    widened.setFontLetterSpacing(300);
    for (const TextRange& emoji : emojiRanges(flow.text)) {
        flow.text[emoji.start] = QChar::Nbsp;
        for (qsizetype i = emoji.start + 1; i < emoji.end; ++i)
            flow.text[i] = QChar(0x200B);
        flow.formats.append({int(emoji.start), int(emoji.end - emoji.start), widened});
    }
    return flow;
}

constexpr double kBubbleWidth = 600;

std::size_t breakIntoLines(const QString& text, const std::vector<ShapedText>& shaped, const QFont& font,
                           Qt::LayoutDirection direction) {
    const LineRuns runs(text, shaped, font);
    const TextBoundaries boundaries(text);
    LineBreaker breaker(text, runs, boundaries, direction, Qt::AlignLeft);
    std::size_t lines = 0;
    for (; !breaker.atEnd(); ++lines)
        benchmark::DoNotOptimize(breaker.nextLine(kBubbleWidth));
    return lines;
}

// `shaping` 0: the line breaking of a shaped paragraph; 1: the warm shaping and the breaking.
void BM_BreakPackedMessage(benchmark::State& state) {
    const Packed& packed = kPacked[std::size_t(state.range(0))];
    const bool shaping = state.range(1) == 1;
    const QFont font = appFont(15);
    const FlowText flow = flowTextOf(repeatedTo(QString::fromUtf8(packed.piece), 4000), font);
    const Qt::LayoutDirection direction = flow.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    RunShaper shaper;
    const std::vector<ShapedText> shaped = shapeParagraph(flow.text, font, flow.formats, direction, shaper);
    std::size_t lines = 0;
    Percentiles times;
    for (auto _ : state) {
        times.start();
        if (shaping) {
            const std::vector<ShapedText> again =
                shapeParagraph(flow.text, font, flow.formats, direction, shaper);
            lines = breakIntoLines(flow.text, again, font, direction);
        } else {
            lines = breakIntoLines(flow.text, shaped, font, direction);
        }
        times.stop();
    }
    times.report(state);
    state.SetLabel(packed.name);
    state.counters["lines"] = double(lines);
    state.counters["runs"] = double(shaped.size());
}

BENCHMARK(BM_BreakPackedMessage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPacked.size()) - 1, 1), {0, 1}})
    ->ArgNames({"kind", "shaping"})
    ->Unit(benchmark::kMillisecond);

} // namespace belmiq::bench::lines
