// Cost of laying out one message whose sender packed it with as many runs as the markup allows
// (bold toggles, mentions, custom emoji), at the message limit of 4,000 characters and at four
// times that, as a server may still send it; and of a message with a code block of 40 to 200
// lines, as a channel shows them.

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
    Packed{"custom_emoji", "<:blob:1f00a>"},
    Packed{"mixed", "**a**@ada*i*~~s~~`c`||x||"},
};

QString repeatedTo(const QString& piece, int length) {
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

std::shared_ptr<const Paragraph> parsed(const QString& text) {
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada"), QStringLiteral("grace")}, {});
    options.onUrlTap = [](const QString&) {};
    options.onSpoilerTap = [] {};
    return std::make_shared<const Paragraph>(parseMentionsAndLinks(text, MarkupPalette{}, options));
}

// Lays each text out at a bubble's width and paints it into a frame, per iteration.
void layOutAndPaint(benchmark::State& state, const std::function<QString(int iteration)>& textOf) {
    ParagraphStyle style;
    style.textColor = Qt::white;
    QImage frame(600, 900, QImage::Format_ARGB32_Premultiplied);
    Percentiles times;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString text = textOf(iteration++);
        const auto runs = parsed(text);
        state.ResumeTiming();
        times.start();
        ParagraphLayout layout(runs, text, style);
        benchmark::DoNotOptimize(layout.layout(560));
        QPainter painter(&frame);
        painter.setClipRect(frame.rect());
        layout.paint(painter, QPointF(0, 0));
        times.stop();
    }
    times.report(state);
}

void BM_LayOutPackedMessage(benchmark::State& state) {
    const Packed& packed = kPacked[std::size_t(state.range(0))];
    const QString text = repeatedTo(QString::fromLatin1(packed.piece), int(state.range(1)));
    layOutAndPaint(state, [&](int) { return text; });
    state.SetLabel(packed.name);
    state.counters["runs"] = double(parsed(text)->size());
}

// The code messages of the channel mix, a different one each time.
void BM_LayOutCodeMessage(benchmark::State& state) {
    MessageMix mix(20240314);
    QStringList messages;
    for (int i = 0; i < 50; ++i)
        messages << mix.message(Kind::code);
    layOutAndPaint(state, [&](int iteration) { return messages[iteration % messages.size()]; });
}

} // namespace

BENCHMARK(BM_LayOutPackedMessage)
    ->ArgsProduct({{0, 1, 2, 3}, {4000, 16000}})
    ->ArgNames({"kind", "chars"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutCodeMessage)->Unit(benchmark::kMillisecond);
