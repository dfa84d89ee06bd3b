/*
 * Cuts a paragraph into runs and has each one shaped, keeping their order; an empty text gives no
 * pieces.
 */
#include "shared/widgets/text/shaped_paragraph.h"

namespace belmiq {

std::vector<ShapedText> shapeParagraph(QStringView text, const QFont& font,
                                       const QList<QTextLayout::FormatRange>& formats,
                                       Qt::LayoutDirection direction, RunShaper& shaper) {
    std::vector<ShapedText> shaped;
    for (TextRun& run : itemise(text, font, formats, direction)) {
        // Shaped from its own slice, so clusters count from the run's start.
        auto glyphs =
            shaper.shape(run.font, run.script, run.rightToLeft(), text.sliced(run.start, run.length));
        shaped.push_back({std::move(run), std::move(glyphs)});
    }
    return shaped;
}

} // namespace belmiq
