// Cost of laying out one message whose sender packed it with as many runs as the markup allows
// (bold toggles, mentions, custom emoji, rolls) or with what is dearest to shape (emoji sequences,
// a change of script every few characters, styled or not), at the message limit of 4,000
// characters and at four times that, as a server may still send it, and of painting it once into
// a frame; of painting a message of emoji just under and just past the laid-out length; and of a
// message with a code block of 40 to 200 lines, as a channel shows them.

#include "core/utils/text/markup_parser.h"
#include "shared/widgets/paragraph_layout.h"

#include "message_mix.h"
#include "percentiles.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <array>
#include <functional>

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
