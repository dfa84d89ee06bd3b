// Lays arbitrary message texts out as the chat bubbles do and aborts when one takes longer than
// a bound far above what a message of the fuzzer's largest size needs: a cost that grows faster
// than the text (one layout pass per run) shows as such an input.

#include "core/theme/app_fonts.h"
#include "core/utils/text/markup_parser.h"
#include "shared/widgets/paragraph_layout.h"

#include "fuzz/fuzz_text.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

using namespace belmiq;

namespace {

// Laying out and painting 8 KiB of the worst runs takes a few milliseconds in an optimised build
// and some ten times that under the sanitizers; the quadratic layout took seconds.
constexpr qint64 kMaxLayoutMs = 400;

const MarkupOptions& options() {
    static const MarkupOptions o = [] {
        MarkupOptions built;
        built.mentionNames = MentionNames({QStringLiteral("ada"), QStringLiteral("john smith")},
                                          {{QStringLiteral("mods"), QColor(200, 0, 0)}});
        built.onUrlTap = [](const QString&) {};
        built.onSpoilerTap = [] {};
        return built;
    }();
    return o;
}

void layOut(const QString& text, double width) {
    const auto runs = std::make_shared<const Paragraph>(parseMentionsAndLinks(text, MarkupPalette{}, options()));
    ParagraphStyle style;
    style.textColor = Qt::white;
    ParagraphLayout layout(runs, text, style);
    layout.layout(width);
    QImage frame(320, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    painter.setClipRect(frame.rect());
    layout.paint(painter, QPointF(0, 0));
}

} // namespace

// Qt's per-thread font cache keeps fontconfig's patterns until its thread ends, which the main
// thread never does before the leak check at exit. Only that library's allocations are let go.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    loadAppFonts();
    // The first layout loads the fonts; it is not what the bound is about.
    layOut(QStringLiteral("**warm** @ada `up`"), 300);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QString text = belmiq::fuzz::textOf(data + 1, size - 1, mode);
    const double width = 40 + (mode >> 1) * 4;
    // A script's first character loads its fallback font, which takes far longer than any layout;
    // only an input that is slow again once its fonts are loaded counts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        layOut(text, width);
        if (timer.elapsed() <= kMaxLayoutMs)
            return 0;
    }
    belmiq::fuzz::fail("paragraph layout", "layout took longer than its bound", text);
    return 0;
}
