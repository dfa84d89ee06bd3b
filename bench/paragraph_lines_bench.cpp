// Cost of breaking a packed message of 4,000 characters into lines at a bubble's 600 px through
// our own paragraph engine, once its runs are shaped (a warm cache of shaped runs, as a running
// app has after meeting such runs once): the line breaking alone, from the shaped paragraph to
// every line with its pieces placed, and with the warm shaping in front of it, which is what
// laying the message out costs the engine before painting.

#include "core/theme/app_fonts.h"
#include "packed_messages.h"
#include "percentiles.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/line_breaker.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "shared/widgets/text_flow.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace belmiq::bench {
namespace {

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

} // namespace
} // namespace belmiq::bench
