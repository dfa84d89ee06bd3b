// Cost of opening the emoji picker with the whole Unicode catalogue: making the widget, its
// sections and its first frame at the anchored size, and of one search over the catalogue.
// "catalogue_ms" is the one parse of the catalogue, "warm_up_ms" the composer's warm-up (the
// colour emoji font's first glyphs and a first picker drawn off screen) and "first_open_ms"
// the first open after both, when this suite runs first in the process
// (--benchmark_filter=EmojiPicker).

#include "core/utils/preferences.h"
#include "features/emojis/models/unicode_emoji_catalogue.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"

#include "percentiles.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr QSize kAnchoredSize(440, 400);

// A picker opened in a window and painted once.
std::unique_ptr<QWidget> openPicker(CustomEmojiPickerDialog*& picker) {
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    picker = new CustomEmojiPickerDialog({}, [](const QString&) {}, [] {}, window.get());
    picker->setGeometry(QRect(QPoint(400, 300), kAnchoredSize));
    benchmark::DoNotOptimize(picker->grab());
    return window;
}

void BM_OpenEmojiPicker(benchmark::State& state) {
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    Preferences::setInstance(&preferences);
    CustomEmojiPickerDialog* picker = nullptr;
    // The catalogue is parsed once per process.
    static const double catalogueMs = [] {
        QElapsedTimer parse;
        parse.start();
        benchmark::DoNotOptimize(UnicodeEmojiCatalogue::instance().size());
        return double(parse.nsecsElapsed()) / 1e6;
    }();
    state.counters["catalogue_ms"] = catalogueMs;
    // What the composer's warm-up takes off the first open.
    static const double warmUpMs = [] {
        QElapsedTimer warming;
        warming.start();
        CustomEmojiPickerDialog::warmUp();
        return double(warming.nsecsElapsed()) / 1e6;
    }();
    static const double firstOpenMs = [&picker] {
        QElapsedTimer first;
        first.start();
        openPicker(picker);
        return double(first.nsecsElapsed()) / 1e6;
    }();
    state.counters["first_open_ms"] = firstOpenMs;
    state.counters["warm_up_ms"] = warmUpMs;
    Percentiles times;
    for (auto _ : state) {
        times.start();
        auto window = openPicker(picker);
        times.stop();
    }
    times.report(state);
    Preferences::setInstance(nullptr);
}

void BM_SearchEmojiPicker(benchmark::State& state) {
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    Preferences::setInstance(&preferences);
    CustomEmojiPickerDialog* picker = nullptr;
    auto window = openPicker(picker);
    Percentiles times;
    for (auto _ : state) {
        times.start();
        picker->searchField()->setText(QStringLiteral("cat"));
        benchmark::DoNotOptimize(picker->grab());
        times.stop();
        picker->searchField()->clear();
    }
    times.report(state);
    Preferences::setInstance(nullptr);
}

} // namespace

BENCHMARK(BM_OpenEmojiPicker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEmojiPicker)->Unit(benchmark::kMillisecond);
