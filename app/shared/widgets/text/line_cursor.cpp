/*
 * Converts between text positions and x coordinates on one laid-out line, in both directions, with
 * the arithmetic of Qt's own text layout. From a position, it chooses the piece that holds the
 * cursor, sums the placed advances up to it and applies a share of the cluster the position
 * divides. From an x, it walks the pieces in visual order in fixed point, picks a cluster by its
 * edge and then a place inside that cluster. Queries change nothing, but the line, runs and
 * boundaries are held by reference and have to outlive the cursor.
 */
#include "shared/widgets/text/line_cursor.h"

#include "shared/widgets/text/fixed_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace belmiq {

namespace {

bool isRightToLeft(const LineRuns& runs, const LinePiece& piece) {
    return runs.shaped(piece.text).run.rightToLeft();
}

// Scripts whose clusters of several characters (ligatures) a position at an x divides between
// their characters; in others a cluster is one place.
bool dividesClusters(QChar::Script script) {
    // A script not listed, Arabic for one, keeps its clusters whole: positionInCluster then
    // answers with the cluster's first unit whatever the x.
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Greek:
    case QChar::Script_Latin:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Han:
        return true;
    default:
        return false;
    }
}

} // namespace

LineCursor::LineCursor(const LaidOutLine& line, const LineRuns& runs, const TextBoundaries& boundaries,
                       bool rightToLeft, bool lastLine)
    : _line(line)
    , _runs(runs)
    , _boundaries(boundaries)
    , _rightToLeft(rightToLeft)
    , _lastLine(lastLine) {}

// The line's end belongs to no piece, so it is looked up through the unit before it. Where
// directions meet, one position has two places on the line: with [0, 5) left-to-right and [5, 9)
// right-to-left in a left-to-right paragraph, position 5 is found in the second piece, but the
// first is returned because its bidi level differs. Null when no piece holds the unit, as on a
// line without pieces.
const LinePiece* LineCursor::pieceAt(int position) const {
    const int end = _line.start + _line.length;
    const int at = position == end ? end - 1 : position;
    const auto holds = [&](const LinePiece& piece) { return piece.from <= at && at < piece.to; };
    const auto found = std::find_if(_line.pieces.begin(), _line.pieces.end(), holds);
    if (found == _line.pieces.end())
        return nullptr;
    if (isRightToLeft(_runs, *found) == _rightToLeft)
        return &*found;
    // Between two pieces of different directions the one of the paragraph's direction holds the
    // cursor.
    const int neighbourAt = found->from == position ? position - 1 : found->to == position ? position : -1;
    const auto neighbour =
        std::find_if(_line.pieces.begin(), _line.pieces.end(), [&](const LinePiece& piece) {
            return piece.from <= neighbourAt && neighbourAt < piece.to;
        });
    if (neighbour != _line.pieces.end() &&
        _runs.shaped(neighbour->text).run.bidiLevel != _runs.shaped(found->text).run.bidiLevel)
        return &*neighbour;
    return &*found;
}

double LineCursor::offsetInCluster(const LinePiece& piece, int position, int glyph) const {
    // Qt interpolates within the cluster's first glyph by the units before the position.
    const TextRun& run = _runs.shaped(piece.text).run;
    // Past the piece's last glyph there is no cluster to divide, and walkedAdvance would index
    // beyond the piece's advances.
    if (glyph >= piece.glyphTo)
        return 0;
    int before = 0;
    // Units that map to the same glyph form one cluster, so counting back from the position tells
    // how many of them precede it. None means that the position starts a cluster and needs no
    // share.
    for (int at = position - 1; at >= run.start && _runs.glyphAt(at) == glyph; --at)
        ++before;
    if (before == 0)
        return 0;
    int length = 0;
    for (int at = position - before; at < piece.to && _runs.glyphAt(at) == glyph; ++at)
        ++length;
    const qint64 advance = walkedAdvance(piece, glyph);
    // Multiplied before it is divided, so that the integer division loses less: one unit into a
    // three-unit cluster 600 fixed units wide gives 600 * 1 / 3 = 200.
    return length > 0 ? fromFixed(advance * before / length) : 0;
}

qint64 LineCursor::walkedAdvance(const LinePiece& piece, int glyph) const {
    // The larger of the two: a space hanging at the line's end is placed narrower than it is, a tab
    // wider, up to its stop.
    return toFixed(std::max(_runs.advances(piece.text)[std::size_t(glyph)],
                            piece.advances[std::size_t(glyph - piece.glyphFrom)]));
}

double LineCursor::xOf(int position) const {
    const int end = _line.start + _line.length;
    int at = std::clamp(position, _line.start, end);
    // A position inside a grapheme moves forward to its end, never back, so a cursor is not placed
    // between a letter and its combining mark.
    while (at < end && !_boundaries.isGraphemeBoundary(at))
        ++at;
    const LinePiece* piece = pieceAt(at);
    if (!piece)
        return _line.x;
    // The piece may be the neighbour that ends just where the position is, so its end is allowed
    // here as well as its start.
    at = std::clamp(at, piece->from, piece->to);
    const int glyph = _runs.glyphEndingAt(piece->text, at);
    double x = _line.x + piece->x;
    // Later glyphs of a right-to-left piece stand further left, so those from the position on are
    // what lies between it and the piece's left edge. With advances 5, 6 and 7, the place before
    // the second glyph is at 6 + 7 = 13, and the share of a cluster is taken off rather than
    // added.
    if (isRightToLeft(_runs, *piece)) {
        for (int g = glyph; g < piece->glyphTo; ++g)
            x += piece->advances[std::size_t(g - piece->glyphFrom)];
        return x - offsetInCluster(*piece, at, glyph);
    }
    for (int g = piece->glyphFrom; g < glyph; ++g)
        x += piece->advances[std::size_t(g - piece->glyphFrom)];
    return x + offsetInCluster(*piece, at, glyph);
}

int LineCursor::positionInCluster(const LinePiece& piece, qint64 x, qint64 edge, int glyph,
                                  bool onCharacter) const {
    const TextRun& run = _runs.shaped(piece.text).run;
    const int end = piece.to;
    if (!dividesClusters(run.script)) {
        for (int at = run.start; at < end; ++at) {
            if (_runs.glyphAt(at) == glyph)
                return at;
        }
        return end;
    }
    // A negative glyph asks for the piece's last cluster. Otherwise an x at or left of the edge
    // lies in the glyph before: with clusters 10 wide, x = 17 is nearest to edge 20, yet it falls
    // in the cluster from 10 to 20.
    if (glyph < 0 && end > run.start)
        glyph = _runs.glyphAt(end - 1);
    else if (x <= edge)
        --glyph;
    int clusterStart = -1;
    int clusterLength = 0;
    for (int at = run.start; at < end; ++at) {
        // Only consecutive units that each start a grapheme are counted, so the cluster's width is
        // shared among places where a cursor may stand.
        if (_runs.glyphAt(at) == glyph && _boundaries.isGraphemeBoundary(at)) {
            clusterStart = clusterStart < 0 ? at : clusterStart;
            ++clusterLength;
        } else if (clusterLength > 0) {
            break;
        }
    }
    if (clusterLength == 0)
        return end;
    const qint64 glyphWidth = walkedAdvance(piece, glyph);
    const qint64 perItem = glyphWidth / clusterLength;
    // Guards the divisions below against a cluster without width, or one too narrow to give each
    // item a whole fixed unit.
    if (perItem <= 0)
        return clusterStart;
    const qint64 left = x > edge ? edge : edge - glyphWidth;
    // Rounds down even when x is left of the cluster, where C++ division would round towards zero;
    // this keeps the distance from 0 up to perItem. With perItem 320 and x 200 past the left, n is
    // 0 and 200 > 160 makes the closest item 1; exactly half stays with the lower one.
    const qint64 n = (x - left) / perItem - ((x - left) % perItem < 0 ? 1 : 0);
    const qint64 distance = x - left - n * perItem;
    qint64 closest = distance > perItem / 2 ? n + 1 : n;
    if (onCharacter && closest > 0)
        --closest;
    int at = clusterStart + int(closest);
    // The place after the last counted item can fall inside a grapheme, so it moves on to the next
    // boundary or the piece's end.
    while (at < end && !_boundaries.isGraphemeBoundary(at))
        ++at;
    return at;
}

double LineCursor::hangingWidth() const {
    const int end = _line.start + _line.length;
    int textEnd = end;
    // Trailing spaces may span several pieces, so their start is found in the text first and each
    // piece then adds its glyphs from there on. On a line of spaces alone this is the whole width.
    while (textEnd > _line.start && _boundaries.isBreakableSpace(textEnd - 1))
        --textEnd;
    double width = 0;
    for (const LinePiece& piece : _line.pieces) {
        const int from = std::max(piece.from, textEnd);
        if (from >= piece.to)
            continue;
        for (int g = _runs.glyphEndingAt(piece.text, from); g < piece.glyphTo; ++g)
            width += piece.advances[std::size_t(g - piece.glyphFrom)];
    }
    return width;
}

int LineCursor::positionAt(double pixels, QTextLine::CursorPosition mode) const {
    if (_line.length == 0 || _line.pieces.empty())
        return _line.start;
    // Qt finds positions from where a right-to-left line's text stands, its hanging spaces
    // left of it counted as if they stood right of that.
    const double left = _rightToLeft ? _line.x + hangingWidth() : _line.x;
    const qint64 x = toFixed(pixels) - toFixed(left);
    const int end = _line.start + _line.length;
    if (x <= 0)
        return _rightToLeft ? end : _line.start;
    const bool onCharacter = mode == QTextLine::CursorOnCharacter;
    if (x < toFixed(_line.naturalWidth)) {
        qint64 pos = 0;
        for (const LinePiece& piece : _line.pieces) {
            // Qt walks the pieces with the spaces that hang at their full width.
            const auto advance = [&](int g) { return walkedAdvance(piece, g); };
            qint64 width = 0;
            for (int g = piece.glyphFrom; g < piece.glyphTo; ++g)
                width += advance(g);
            // The comparison is strict, so an x exactly on the border of two pieces belongs to the
            // left one.
            if (pos + width < x) {
                pos += width;
                continue;
            }
            const bool rightToLeft = isRightToLeft(_runs, piece);
            int glyph = -1;
            qint64 edge = 0;
            if (onCharacter) {
                glyph = piece.glyphFrom;
                if (rightToLeft)
                    pos += width;
                // Right-to-left pieces are walked from their right edge with pos falling, so in
                // both directions the walk follows the text and stops at the first cluster that
                // starts beyond x. The one before it is kept, with the edge it starts at.
                for (int g = piece.glyphFrom; g < piece.glyphTo; ++g) {
                    if (_runs.isClusterStart(piece.text, g)) {
                        if (rightToLeft ? pos < x : pos > x)
                            break;
                        glyph = g;
                        edge = pos;
                    }
                    pos += rightToLeft ? -advance(g) : advance(g);
                }
            } else {
                qint64 distance = std::numeric_limits<qint64>::max();
                if (rightToLeft)
                    pos += width;
                for (int g = piece.glyphFrom; g < piece.glyphTo; ++g) {
                    // Only cluster starts compete, as a cursor has no place between the glyphs of
                    // one cluster. On a tie the earlier one stays.
                    if (_runs.isClusterStart(piece.text, g) && std::llabs(x - pos) < distance) {
                        glyph = g;
                        edge = pos;
                        distance = std::llabs(x - pos);
                    }
                    pos += rightToLeft ? -advance(g) : advance(g);
                }
                // Nearest the piece's far end: its last cluster, divided as any other.
                if (std::llabs(x - pos) < distance)
                    return positionInCluster(piece, x, pos, -1, onCharacter);
            }
            return positionInCluster(piece, x, edge, glyph, onCharacter);
        }
    }
    // Right of the text: its end, or before the space that ends a line the next one follows.
    int at = _rightToLeft ? _line.start : end;
    // Only the paragraph's last line lets the cursor stand past its end. The minimum keeps this
    // step from moving the position forward.
    if (!_lastLine)
        at = std::min(_boundaries.previousGraphemeBoundary(at), at);
    return at;
}

} // namespace belmiq
