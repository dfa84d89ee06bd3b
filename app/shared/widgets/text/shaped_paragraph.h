#pragma once

// Our own paragraph engine, which shapes each distinct run once for the whole process instead of
// once per layout, breaks lines itself and paints its own glyph runs, so that a long message full
// of short runs (a change of script or format at every character) lays out in a small part of
// what one QTextLayout costs for it. TextFlow lays its text out through it. Each piece gives what
// the text layout gives for the same text:
// - FontChooser / ScriptFonts: the font the text layout draws each character with, learned once
//   per font, script and character from the layout itself (or known to be the first family for
//   a common character that family has), named by a FontId;
// - itemise(): runs of one font, script, embedding level (bidiLevels, by ICU) and format, cut
//   where the layout cuts its items;
// - RunShaper: each run shaped through HarfBuzz from the raw font's own tables, at its pixel size
//   and with its advances, kept in a bounded cache of shaped runs (ShapedRunCache);
// - shapeParagraph(): the three together for one paragraph;
// - LineRuns, LetterSpacing, TextBoundaries and LineBreaker: lines broken one at a time where the
//   layout breaks them, with letter spacing, tab stops and hanging spaces, their pieces in visual
//   order (visualOrder);
// - LineCursor: the x of a cursor position on a line and the position at an x;
// - paintLines(): glyph runs, backgrounds, underline and strike-out, selections.
//
// Not yet as the layout does it: kerning is always on and ligatures stay on in a letter-spaced
// run; soft hyphens, Korean's breaking at spaces only and explicit tab positions are not read;
// spaces that end a line inside a run of the other direction are drawn where the cursor stands.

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
