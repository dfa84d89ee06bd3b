// Cost of laying out one message whose sender packed it with as many runs as the markup allows
// (bold toggles, mentions, custom emoji, rolls) or with what is dearest to shape (emoji sequences,
// a change of script every few characters, styled or not), or of plain prose, at the message
// limit of 4,000 characters and at four times that, as a server may still send it, and of
// painting it once into a frame; of painting a message of emoji just under and just past the laid-out length;
// and of a message with a code block of 40 to 200 lines, as a channel shows them. And, for the paragraph
// engine of our own that is to replace the text layout, the cost of itemising and shaping the same
// packed messages with an empty cache of shaped runs and with a warm one.

#include "core/theme/app_fonts.h"
#include "core/utils/text/emoji_ranges.h"
#include "core/utils/text/markup_parser.h"
#include "message_mix.h"
#include "percentiles.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "shared/widgets/text_flow.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <array>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

struct Packed {
    const char* name;
    const char* piece;
};

constexpr std::array kPacked{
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
QString repeatedTo(const QString& piece, int length) {
    const QList<uint> characters = piece.toUcs4();
    QList<uint> repeated;
    repeated.reserve(length);
    for (int i = 0; i < length; ++i)
        repeated.append(characters[i % characters.size()]);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(repeated.constData()), repeated.size());
}

std::shared_ptr<const Paragraph> parsed(const QString& text) {
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada"), QStringLiteral("grace")}, {});
    options.onUrlTap = [](const QString&) {};
    options.onSpoilerTap = [] {};
    return std::make_shared<const Paragraph>(parseMentionsAndLinks(text, MarkupPalette{}, options));
}

enum class Timed { layout, paint };

// Lays each text out at a bubble's width and paints it into a frame, per iteration, timing the
// layout (building it included) or the paint: a paint costs what the frame shows, a layout what
// the message holds.
void layOutAndPaint(benchmark::State& state, Timed timed, const std::function<QString(int iteration)>& textOf) {
    ParagraphStyle style;
    style.textColor = Qt::white;
    QImage frame(600, 900, QImage::Format_ARGB32_Premultiplied);
    Percentiles times;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = textOf(iteration++);
        const auto runs = parsed(text);
        if (timed == Timed::layout) {
            state.ResumeTiming();
            times.start();
        }
        ParagraphLayout layout(runs, text, style);
        benchmark::DoNotOptimize(layout.layout(560));
        if (timed == Timed::layout) {
            times.stop();
            state.PauseTiming();
        } else {
            state.ResumeTiming();
            times.start();
        }
        QPainter painter(&frame);
        painter.setClipRect(frame.rect());
        layout.paint(painter, QPointF(0, 0));
        painter.end();
        if (timed == Timed::paint)
            times.stop();
        else
            state.ResumeTiming();
    }
    times.report(state);
}

void packed(benchmark::State& state, Timed timed) {
    const Packed& packed = kPacked[std::size_t(state.range(0))];
    const QString text = repeatedTo(QString::fromUtf8(packed.piece), int(state.range(1)));
    layOutAndPaint(state, timed, [&](int) { return text; });
    state.SetLabel(packed.name);
    state.counters["runs"] = double(parsed(text)->size());
}

void BM_LayOutPackedMessage(benchmark::State& state) {
    packed(state, Timed::layout);
}

void BM_PaintPackedMessage(benchmark::State& state) {
    packed(state, Timed::paint);
}

// One emoji again and again up to a length in UTF-16 units on either side of the laid-out
// length's cut: past it the text is laid out as its plain source, and the bubble paints it again
// on every hover, scroll and live event.
void BM_PaintEmojiAroundTheCut(benchmark::State& state) {
    const QString text = QStringLiteral("\U0001F600").repeated(state.range(0) / 2);
    layOutAndPaint(state, Timed::paint, [&](int) { return text; });
}

// The text of a packed message's one flow as the paragraph layout hands it to TextFlow and
// TextFlow to its text layout: runs past the bound as their plain source, inline objects as their
// widened slot text, emoji as widened spaces, and no range that only restates the font's size.
struct FlowText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

FlowText flowTextOf(const QString& source, const QFont& font) {
    const auto runs = parsed(source);
    constexpr double kFontSize = 15;
    // An inline object's space is widened to the object's width.
    QTextCharFormat slotSpace;
    slotSpace.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    slotSpace.setFontLetterSpacing(16);
    FlowText flow;
    for (std::size_t i = 0; i < runs->size(); ++i) {
        const ParagraphRun& run = (*runs)[i];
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
        QTextLayout::FormatRange* last = flow.formats.isEmpty() ? nullptr : &flow.formats.last();
        if (last && last->format == widened && last->start + last->length == emoji.start)
            last->length += int(emoji.end - emoji.start);
        else
            flow.formats.append({int(emoji.start), int(emoji.end - emoji.start), widened});
    }
    return flow;
}

// Itemises and shapes a packed message's text as our own paragraph engine does, with a fresh
// cache of shaped runs for every iteration (`warm` 0: every distinct run shaped) or one kept from
// a first shaping (1: what a message costs once its runs were met before). The fonts each
// character is drawn with are learned before timing starts, as a running app has learned them.
void BM_ItemiseAndShapePackedMessage(benchmark::State& state) {
    const Packed& packed = kPacked[std::size_t(state.range(0))];
    const bool warm = state.range(2) == 1;
    const QString source = repeatedTo(QString::fromUtf8(packed.piece), int(state.range(1)));
    const QFont font = appFont(15);
    const FlowText flow = flowTextOf(source, font);
    const Qt::LayoutDirection direction = flow.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    auto shaper = std::make_unique<RunShaper>();
    // The process's first shaping of a kind also learns the fonts of characters not met before
    // and opens their fonts for HarfBuzz: what the first such message costs (run one kind alone;
    // the benchmark runs this function more than once). The window has drawn text in the
    // message's font before any message comes, so the font database is read and that font loaded
    // by then, which no message pays for in the running app.
    benchmark::DoNotOptimize(QFontMetricsF(font).height());
    static std::map<std::int64_t, double> firstMs;
    QElapsedTimer first;
    first.start();
    const std::size_t runs = shapeParagraph(flow.text, font, flow.formats, direction, *shaper).size();
    state.counters["first_ms"] =
        firstMs.try_emplace(state.range(0), double(first.nsecsElapsed()) / 1e6).first->second;
    const quint64 distinct = shaper->harfBuzzShapings();
    Percentiles times;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            shaper = std::make_unique<RunShaper>();
            state.ResumeTiming();
        }
        times.start();
        benchmark::DoNotOptimize(shapeParagraph(flow.text, font, flow.formats, direction, *shaper));
        times.stop();
    }
    times.report(state);
    state.SetLabel(packed.name);
    state.counters["text_runs"] = double(runs);
    state.counters["distinct_runs"] = double(distinct);
}

// The code messages of the channel mix, a different one each time.
void BM_LayOutCodeMessage(benchmark::State& state) {
    MessageMix mix(20240314);
    QStringList messages;
    for (int i = 0; i < 50; ++i)
        messages << mix.message(Kind::code);
    layOutAndPaint(state, Timed::layout, [&](int iteration) { return messages[iteration % messages.size()]; });
}

} // namespace

BENCHMARK(BM_LayOutPackedMessage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPacked.size()) - 1, 1), {4000, 16000}})
    ->ArgNames({"kind", "chars"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemiseAndShapePackedMessage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPacked.size()) - 1, 1), {4000}, {0, 1}})
    ->ArgNames({"kind", "chars", "warm"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPackedMessage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPacked.size()) - 1, 1), {4000}})
    ->ArgNames({"kind", "chars"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintEmojiAroundTheCut)
    ->Arg(ParagraphLayout::kMaxLaidOutLength - 2)
    ->Arg(ParagraphLayout::kMaxLaidOutLength + 2)
    ->ArgName("units")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutCodeMessage)->Unit(benchmark::kMillisecond);
