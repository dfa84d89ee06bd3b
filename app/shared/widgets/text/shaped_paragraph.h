#pragma once

// Our own paragraph engine, which shapes each distinct run once for the whole process instead of
// once per layout, breaks lines itself and paints its own glyph runs, so that a long message full
// of short runs (a change of script or format at every character) lays out in a small part of
// what one QTextLayout costs for it.
//
// Done so far, each piece drawing exactly what the text layout draws:
// - FontChooser / ScriptFonts: the font the text layout draws each character with, learned once
//   per font, script and character from the layout itself (or known to be the first family for
//   a common character that family has), named by a FontId;
// - itemise(): runs of one font, script, embedding level (bidiLevels, by ICU) and format, cut
//   where the layout cuts its items;
// - RunShaper: each run shaped through HarfBuzz from the raw font's own tables, at its pixel size
//   and with its advances, kept in a bounded cache of shaped runs (ShapedRunCache);
// - shapeParagraph(): the three together for one paragraph.
//
// Still to come, in this order: line breaking (QTextBoundaryFinder's line breaks, a word too long
// for a line broken anywhere as TextFlow::breakLine does, letter spacing of the runs that ask for
// it), visual reordering of each line's runs by their levels, hit testing by clusters (the x of a
// position and back), painting (QPainter::drawGlyphRun, underline and strike-out, backgrounds,
// selection), and then TextFlow laid out through this engine with its tests unchanged. On the
// way: a run's kerning and ligatures as its format asks (kerning is always on now, and the text
// layout turns ligatures off in a letter-spaced run of most scripts), and shaping a long stretch
// word by word where the font joins nothing across a space, since the cache holds whole runs and a
// long stretch of prose met once costs HarfBuzz's full price (about half a microsecond a character
// in Inter).

#include "shared/widgets/text/run_shaper.h"
#include "shared/widgets/text/text_itemiser.h"

#include <memory>
#include <vector>

namespace belmiq {

struct ShapedText {
    TextRun run;
    std::shared_ptr<const ShapedRun> glyphs;
};

// One paragraph itemised and each of its runs shaped, in logical order.
std::vector<ShapedText> shapeParagraph(QStringView text, const QFont& font,
                                       const QList<QTextLayout::FormatRange>& formats,
                                       Qt::LayoutDirection direction,
                                       RunShaper& shaper = RunShaper::instance());

} // namespace belmiq
