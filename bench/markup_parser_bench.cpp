// Parse cost of chat message texts on the chat view's hot path, over a generated mix that looks
// like a busy community channel.

#include "core/utils/text/jumbomoji.h"
#include "core/utils/text/markup_parser.h"

#include "message_mix.h"
#include "percentiles.h"

#include <benchmark/benchmark.h>
#include <functional>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

// A multiple of 20, the cycle length of MessageMix::kindOf, so the shares come out exact: 6,000
// plain, 2,000 markup, 500 code and 1,500 mentions messages.
constexpr int kMessages = 10000;

// messages[i] and kinds[i] belong to the same text, so the two lists must grow together.
struct Corpus {
    QList<QString> messages;
    QList<Kind> kinds;
    MarkupOptions options;
    MarkupPalette palette;
};

// Built on the first call and shared from then on. Callers fetch it before their timed loop, which
// keeps the generation out of the measurement.
const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus built;
        MessageMix mix(20240314);
        for (int i = 0; i < kMessages; ++i) {
            built.kinds << mix.kindOf(i);
            // The texts draw from one random sequence, so changing the kind or order of one
            // message changes the texts after it as well.
            built.messages << mix.message(built.kinds.last());
        }
        built.options.mentionNames =
            MentionNames(mix.members(), {{QStringLiteral("mods"), QColor(0xE0, 0x40, 0x40)}});
        built.options.onUrlTap = [](const QString&) {};
        built.options.onSpoilerTap = [] {};
        built.palette.primary = QColor(0x58, 0x65, 0xF2);
        built.palette.primaryLight = QColor(0x8E, 0x99, 0xF7);
        built.palette.deepBackground = QColor(0x10, 0x11, 0x14);
        built.palette.divider = QColor(0x3A, 0x3C, 0x42);
        built.palette.textSecondary = QColor(0xB5, 0xBA, 0xC1);
        return built;
    }();
    return c;
}

void reportPerMessage(benchmark::State& state, qint64 messages, qint64 bytes) {
    state.SetItemsProcessed(state.iterations() * messages);
    state.SetBytesProcessed(state.iterations() * bytes);
    // The inverted rate reads as time per message: a pass over 10,000 messages that takes 20 ms
    // gives 2 microseconds.
    state.counters["per_message"] = benchmark::Counter(
        double(messages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void parseKinds(benchmark::State& state, const std::function<bool(Kind)>& selected) {
    const Corpus& c = corpus();
    qint64 messages = 0;
    qint64 bytes = 0;
    // Counted ahead of the timed loop with the same filter, so the totals match what one iteration
    // parses. Sizes are UTF-16 units of two bytes.
    for (int i = 0; i < c.messages.size(); ++i) {
        if (selected(c.kinds[i])) {
            ++messages;
            bytes += c.messages[i].size() * qint64(sizeof(QChar));
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < c.messages.size(); ++i) {
            // Skipped messages still cost a filter call inside the timing: the code block run
            // walks 10,000 kinds to parse 500 texts.
            if (!selected(c.kinds[i]))
                continue;
            Paragraph runs = parseMentionsAndLinks(c.messages[i], c.palette, c.options);
            benchmark::DoNotOptimize(runs);
        }
    }
    reportPerMessage(state, messages, bytes);
}

void BM_ParseMix(benchmark::State& state) {
    parseKinds(state, [](Kind) { return true; });
}

void BM_ParsePlain(benchmark::State& state) {
    parseKinds(state, [](Kind k) { return k == Kind::plain; });
}

void BM_ParseMarkupHeavy(benchmark::State& state) {
    parseKinds(state, [](Kind k) { return k == Kind::markup; });
}

void BM_ParseCodeBlocks(benchmark::State& state) {
    parseKinds(state, [](Kind k) { return k == Kind::code; });
}

void BM_ParseMentionsAndEmoji(benchmark::State& state) {
    parseKinds(state, [](Kind k) { return k == Kind::mentions; });
}

// One fenced block of 4,096 characters of code, parsed on its own, per parse.
void BM_ParseOneLongCodeBlock(benchmark::State& state) {
    const Corpus& c = corpus();
    QString code;
    // No bound on i is needed: 500 code messages of at least 40 lines, each at least 2 characters
    // with its newline, offer 40,000 characters or more.
    for (int i = 0; code.size() < 4096; ++i) {
        if (c.kinds[i] != Kind::code)
            continue;
        const QString& message = c.messages[i];
        // First and last fence enclose the whole block, since the mix puts no triple backtick in
        // its sentences or code lines. The rust tag stays at the start of each piece.
        const qsizetype open = message.indexOf(QStringLiteral("```")) + 3;
        code += message.mid(open, message.lastIndexOf(QStringLiteral("```")) - open);
    }
    code.truncate(4096);
    const QString text = QStringLiteral("```") + code + QStringLiteral("```");
    Percentiles times;
    for (auto _ : state) {
        times.start();
        Paragraph runs = parseMentionsAndLinks(text, c.palette, c.options);
        benchmark::DoNotOptimize(runs);
        // Stops before runs is destroyed, so the percentiles leave out freeing the result.
        times.stop();
    }
    times.report(state);
}

// kindOf never yields emojiOnly, so only a mentions message that happened to draw nothing but
// emoji parts is emoji alone here.
void BM_JumbomojiMix(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        for (const QString& message : c.messages)
            benchmark::DoNotOptimize(jumbomojiCount(message));
    }
    reportPerMessage(state, c.messages.size(), 0);
}

} // namespace

BENCHMARK(BM_ParseMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMarkupHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCodeBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMentionsAndEmoji)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOneLongCodeBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumbomojiMix)->Unit(benchmark::kMillisecond);
