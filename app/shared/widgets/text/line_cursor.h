#pragma once

#include "shared/widgets/text/laid_out_line.h"
#include "shared/widgets/text/line_runs.h"
#include "shared/widgets/text/text_boundaries.h"

#include <QTextLine>

namespace belmiq {

// Cursor positions on one laid-out line as the text layout's line gives them: the x a position
// stands at (a position inside a cluster of several units takes its share of the cluster's first
// glyph) and the position at an x, between characters or on one. Holds on to what it is given.
class LineCursor {
public:
    // `lastLine`: the paragraph's last, past whose end a cursor may stand.
    LineCursor(const LaidOutLine& line, const LineRuns& runs, const TextBoundaries& boundaries,
               bool rightToLeft, bool lastLine);

    // From the paragraph's left edge, as the line's x is.
    double xOf(int position) const;
    int positionAt(double x, QTextLine::CursorPosition mode) const;

private:
    // What the layout walks for a glyph when it looks for a position: a hanging space at its full
    // advance, a tab at the room up to its stop.
    qint64 walkedAdvance(const LinePiece& piece, int glyph) const;
    const LinePiece* pieceAt(int position) const;
    double hangingWidth() const;
    double offsetInCluster(const LinePiece& piece, int position, int glyph) const;
    int positionInCluster(const LinePiece& piece, qint64 x, qint64 edge, int glyph, bool onCharacter) const;

    const LaidOutLine& _line;
    const LineRuns& _runs;
    const TextBoundaries& _boundaries;
    bool _rightToLeft;
    bool _lastLine;
};

} // namespace belmiq
