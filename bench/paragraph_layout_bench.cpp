// Cost of laying out one message whose sender packed it with as many runs as the markup allows
// (bold toggles, mentions, custom emoji, rolls) or with what is dearest to shape (emoji sequences,
// a change of script every few characters, styled or not), or of plain prose, at the message
// limit of 4,000 characters and at four times that, as a server may still send it, and of
// painting it once into a frame; of painting a message of emoji just under and just past the laid-out length;
// and of a message with a code block of 40 to 200 lines, as a channel shows them. And the cost of
// itemising and shaping the same packed messages through the paragraph engine with an empty cache
// of shaped runs and with a warm one.

#include "core/theme/app_fonts.h"
#include "message_mix.h"
#include "packed_messages.h"
#include "percentiles.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "shared/widgets/text_flow.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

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

// With `fresh`, each iteration's text ends in a number of its own in place of its last seven
// characters: its last run is new to the process, as in a message never met before, and the runs
// before it are ones met before.
void packed(benchmark::State& state, Timed timed, bool fresh = false) {
    const Packed& packed = kPacked[std::size_t(state.range(0))];
    const int length = int(state.range(1));
    const QString text = repeatedTo(QString::fromUtf8(packed.piece), length);
    const QString start = repeatedTo(QString::fromUtf8(packed.piece), length - 7);
    layOutAndPaint(state, timed, [&](int iteration) {
        return fresh ? start + QString::number(1000000 + iteration) : text;
    });
    state.SetLabel(packed.name);
    state.counters["runs"] = double(parsed(text)->size());
}

void BM_LayOutPackedMessage(benchmark::State& state) {
    packed(state, Timed::layout, state.range(2) == 1);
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
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPacked.size()) - 1, 1), {4000, 16000}, {0}})
    ->ArgNames({"kind", "chars", "fresh"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutPackedMessage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPacked.size()) - 1, 1), {4000}, {1}})
    ->ArgNames({"kind", "chars", "fresh"})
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
