#pragma once

#include "shared/widgets/text/laid_out_line.h"
#include "shared/widgets/text/line_runs.h"
#include "shared/widgets/text/text_boundaries.h"

#include <QString>
#include <QTextOption>
#include <optional>

namespace belmiq {

// Breaks one shaped paragraph into lines, one at a time and each at a width and wrap mode of its
// own, where the text layout breaks them: at line break opportunities, a word too long for its
// line anywhere between graphemes (or every line anywhere), after a line separator; spaces at a
// line's end hang past it. Each line holds pieces of the runs it covers in visual order, placed
// by the paragraph's alignment. Holds on to `text`, `runs` and `boundaries`.
class LineBreaker {
public:
    LineBreaker(QStringView text, const LineRuns& runs, const TextBoundaries& boundaries,
                Qt::LayoutDirection direction, Qt::Alignment alignment);

    // No line is left: the text's end was reached (after a line that ended in a separator, one
    // empty line more, as the text layout gives).
    bool atEnd() const;
    LaidOutLine nextLine(double width,
                         QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere);

private:
    // Where a line ends, before it is placed.
    struct Extent {
        int length = 0;         // of its text, without the spaces hanging at its end
        int trailingSpaces = 0; // after that text
        double advance = 0;     // of its text
        double overhang = 0;    // of its last glyph past its advance
        double ascent = 0;
        double descent = 0;
    };

    Extent extentFrom(int start, double width, bool anywhere) const;
    double overhangBefore(int at) const;
    LaidOutLine placed(int start, const Extent& extent, double width) const;

    QStringView _text;
    const LineRuns& _runs;
    const TextBoundaries& _boundaries;
    bool _rightToLeft;
    Qt::Alignment _alignment;
    int _next = 0;
    int _lines = 0;
    bool _lastEndedInSeparator = false;
};

} // namespace belmiq
