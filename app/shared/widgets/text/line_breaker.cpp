#include "shared/widgets/text/line_breaker.h"

#include "shared/widgets/text/fixed_pixels.h"
#include "shared/widgets/text/visual_order.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// Tab stops stand this far apart from a line's start, as the text layout sets them by default.
constexpr double kTabStopDistance = 80;

// The room a tab at `x` on its line takes: up to the next stop, in the layout's 1/64 px.
double tabAdvanceAt(double x) {
    const qint64 stop = toFixed(kTabStopDistance);
    const qint64 at = toFixed(x);
    return fromFixed((at / stop + 1) * stop - at);
}

// A stretch of text measured but not yet on the line.
struct Pending {
    int length = 0;
    double advance = 0;
};

} // namespace

LineBreaker::LineBreaker(QStringView text, const LineRuns& runs, const TextBoundaries& boundaries,
                         Qt::LayoutDirection direction, Qt::Alignment alignment)
    : _text(text)
    , _runs(runs)
    , _boundaries(boundaries)
    , _rightToLeft(direction == Qt::RightToLeft ||
                   (direction == Qt::LayoutDirectionAuto && text.isRightToLeft()))
    , _alignment(alignment) {}

bool LineBreaker::atEnd() const {
    return _lines > 0 && _next >= _text.size() && !_lastEndedInSeparator;
}

LaidOutLine LineBreaker::nextLine(double width, QTextOption::WrapMode wrap) {
    width = toFixedPixels(width);
    const int start = _next;
    Extent extent = extentFrom(start, width, wrap == QTextOption::WrapAnywhere);
    // A line that starts with a word too long for it breaks that word anywhere.
    if (wrap == QTextOption::WrapAtWordBoundaryOrAnywhere && extent.advance + extent.overhang > width)
        extent = extentFrom(start, width, true);
    LaidOutLine line = placed(start, extent, width);
    _next = start + line.length;
    _lastEndedInSeparator = line.length > 0 && _text[_next - 1] == QChar::LineSeparator;
    ++_lines;
    return line;
}

double LineBreaker::overhangBefore(int at) const {
    if (at <= 0)
        return 0;
    const std::size_t run = _runs.runAt(at - 1);
    return _runs.overhang(run, _runs.glyphAt(at - 1));
}

LineBreaker::Extent LineBreaker::extentFrom(int start, double width, bool anywhere) const {
    Extent line;
    if (start >= _text.size() || _runs.size() == 0) {
        line.ascent = _runs.defaultAscent();
        line.descent = _runs.defaultDescent();
        return line;
    }
    Pending word;
    Pending spaces;
    // The fonts of every run met so far, which a line takes on with the next stretch it takes.
    double pendingAscent = 0;
    double pendingDescent = 0;
    std::optional<double> overhang; // of the last glyph taken or about to be
    bool endsInSpace = false;
    int previousEnd = start; // where the stretch before the one being measured ended
    const auto take = [&] {
        line.length += word.length + spaces.length;
        line.advance += word.advance + spaces.advance;
        line.ascent = std::max(line.ascent, pendingAscent);
        line.descent = std::max(line.descent, pendingDescent);
        word = spaces = {};
    };
    // Takes what is pending unless the line holds something already and it would not fit.
    const auto takeIfItFits = [&] {
        if (line.length > 0 && line.advance + word.advance + spaces.advance + overhang.value_or(0) > width)
            return false;
        take();
        return true;
    };
    int at = start;
    const auto addCluster = [&](std::size_t run, Pending& into) {
        if (_text[at] == QChar::Tabulation) {
            into.advance += tabAdvanceAt(line.advance + word.advance + spaces.advance);
            ++at;
            ++into.length;
            return;
        }
        const TextRun& text = _runs.shaped(run).run;
        const int end = text.start + text.length;
        const int glyph = _runs.glyphAt(at);
        do {
            ++at;
            ++into.length;
        } while (at < end && _runs.glyphAt(at) == glyph);
        const std::span<const double> advances = _runs.advances(run);
        const int glyphEnd = _runs.glyphEndingAt(run, at);
        for (int g = glyph; g < glyphEnd; ++g)
            into.advance += advances[std::size_t(g)];
    };
    bool full = false; // the line ended before the paragraph did
    for (std::size_t run = _runs.runAt(start); run < _runs.size() && !full;) {
        overhang.reset();
        const TextRun& text = _runs.shaped(run).run;
        const int end = text.start + text.length;
        at = std::max(at, text.start);
        pendingAscent = std::max(pendingAscent, _runs.ascent(run));
        pendingDescent = std::max(pendingDescent, _runs.descent(run));
        if (_text[at] == QChar::LineSeparator) {
            endsInSpace = true;
            if (line.length == 0 && word.length == 0) {
                line.ascent = std::max(line.ascent, _runs.defaultAscent());
                line.descent = std::max(line.descent, _runs.defaultDescent());
            }
            ++word.length;
            overhang = overhangBefore(previousEnd);
            // Spaces before the separator still hang.
            line.length += word.length;
            line.advance += word.advance;
            line.ascent = std::max(line.ascent, pendingAscent);
            line.descent = std::max(line.descent, pendingDescent);
            word = {};
            full = true;
            continue;
        }
        if (_boundaries.isBreakableSpace(at)) {
            endsInSpace = true;
            while (at < end && _boundaries.isBreakableSpace(at))
                addCluster(run, spaces);
            // Spaces wider than the line end it, hanging.
            if (spaces.advance > width) {
                spaces.advance = width;
                full = true;
                continue;
            }
        } else {
            endsInSpace = false;
            const int wordStart = at;
            bool atOpportunity = false;
            do {
                addCluster(run, word);
                if (at >= _text.size() || _boundaries.isBreakableSpace(at) || _boundaries.isLineBreak(at)) {
                    atOpportunity = true;
                    break;
                }
                if (anywhere && _boundaries.isGraphemeBoundary(at))
                    break;
                // A word already wider than the line's room ends the line before it, or breaks
                // anywhere when it starts the line: the rest of it changes neither, and measuring a
                // long stretch to its end for every line it fills would cost its length each time.
                if (line.advance + word.advance + spaces.advance > width) {
                    atOpportunity = true;
                    break;
                }
            } while (at < end);
            if (atOpportunity || anywhere) {
                // The last glyph's overhang counts only where it could reach past the line.
                if (line.advance + word.advance + spaces.advance + _runs.largestOverhang(run) > width)
                    overhang = overhangBefore(at);
                if (!takeIfItFits()) {
                    overhang = overhangBefore(wordStart);
                    full = true;
                    continue;
                }
            }
            previousEnd = at;
        }
        if (at == end)
            ++run;
    }
    if (!full)
        takeIfItFits();
    if (!overhang && !endsInSpace)
        overhang = overhangBefore(at);
    line.overhang = overhang.value_or(0);
    if (line.length == 0) {
        line.length = word.length;
        line.advance += word.advance;
        line.ascent = std::max(line.ascent, pendingAscent);
        line.descent = std::max(line.descent, pendingDescent);
    }
    line.trailingSpaces = spaces.length;
    return line;
}

LaidOutLine LineBreaker::placed(int start, const Extent& extent, double width) const {
    LaidOutLine line;
    line.start = start;
    line.length = extent.length + extent.trailingSpaces;
    line.ascent = extent.ascent;
    line.descent = extent.descent;
    line.naturalWidth = extent.advance + extent.overhang;
    const Qt::Alignment horizontal = _alignment & Qt::AlignHorizontal_Mask;
    double aligned = 0; // the x of the line's text
    if (horizontal & Qt::AlignRight)
        aligned = width - extent.advance;
    else if (horizontal & Qt::AlignHCenter)
        aligned = fromFixed((toFixed(width) - toFixed(extent.advance)) / 2); // halved as the layout halves
    line.x = aligned;
    if (line.length == 0)
        return line;
    // Spaces at the end take what room the line has left on their side, and no more: right of
    // the text in a left-to-right paragraph, left of it in a right-to-left one.
    const int textEnd = start + extent.length;
    double room = _rightToLeft ? aligned : width - aligned - extent.advance;
    double hanging = 0;
    std::vector<quint8> levels;
    std::vector<LinePiece> logical;
    double logicalX = 0; // of the pieces before, in the text's order, where a tab's stop is found
    const int end = start + line.length;
    for (std::size_t run = _runs.runAt(start); run < _runs.size(); ++run) {
        const TextRun& text = _runs.shaped(run).run;
        if (text.start >= end)
            break;
        LinePiece piece;
        piece.text = run;
        piece.from = std::max(start, text.start);
        piece.to = std::min(end, text.start + text.length);
        piece.glyphFrom = _runs.glyphAt(piece.from);
        piece.glyphTo = _runs.glyphEndingAt(run, piece.to);
        const std::span<const double> advances = _runs.advances(run);
        piece.advances.assign(advances.begin() + piece.glyphFrom, advances.begin() + piece.glyphTo);
        if (_text[piece.from] == QChar::Tabulation && piece.advances.size() == 1)
            piece.advances[0] = tabAdvanceAt(logicalX);
        if (piece.to > textEnd) {
            const int hangingFrom = _runs.glyphEndingAt(run, std::max(piece.from, textEnd)) - piece.glyphFrom;
            for (std::size_t g = std::size_t(hangingFrom); g < piece.advances.size(); ++g) {
                piece.advances[g] = std::clamp(piece.advances[g], 0.0, std::max(0.0, room));
                room -= piece.advances[g];
                hanging += piece.advances[g];
            }
        }
        for (const double advance : piece.advances)
            piece.width += advance;
        logicalX += piece.width;
        levels.push_back(text.bidiLevel);
        logical.push_back(std::move(piece));
    }
    if (_rightToLeft)
        line.x = aligned - hanging;
    double x = 0;
    for (const int index : visualOrder(levels)) {
        LinePiece& piece = logical[std::size_t(index)];
        piece.x = x;
        x += piece.width;
        line.pieces.push_back(std::move(piece));
    }
    return line;
}

} // namespace belmiq
