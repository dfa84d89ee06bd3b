#include "shared/widgets/emoji_text_line.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <vector>

namespace belmiq {

namespace {

// Wide enough that a line never wraps: its natural width is what it needs.
constexpr double kUnbounded = 1e6;
const QString kEllipsis = QStringLiteral("\u2026");

// Where the text may be cut: between its grapheme clusters, so no emoji or letter is split.
std::vector<qsizetype> cutsOf(const QString& text) {
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        cuts.push_back(at);
    return cuts;
}

} // namespace

EmojiTextLine::EmojiTextLine(QString text, QFont font, int maxLines)
    : _text(std::move(text))
    , _font(std::move(font))
    , _maxLines(std::max(1, maxLines)) {}

std::unique_ptr<TextFlow> EmojiTextLine::laidOut(QString text) const {
    // A flow breaks its lines at U+2028 alone.
    text.replace(QLatin1Char('\n'), QChar(0x2028));
    // The text's own direction, given rather than left to the flow, so that right-to-left text
    // stands against the right end of its room (a flow aligns only a given direction).
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    auto flow = std::make_unique<TextFlow>(text, _font, QList<QTextLayout::FormatRange>{},
                                           std::vector<TextFlow::Slot>{}, 1.0, direction);
    flow->layout(_flowWidth, {});
    return flow;
}

bool EmojiTextLine::fits(const TextFlow& flow, double width) const {
    return flow.lineCount() <= _maxLines && flow.naturalWidth() <= width;
}

double EmojiTextLine::layout(double width) {
    if (_flow && width == _laidOutAt)
        return _width;
    _laidOutAt = width;
    _flowWidth = _maxLines == 1 ? kUnbounded : std::max(1.0, width);
    _shown = _text;
    _flow = laidOut(_text);
    if (!fits(*_flow, width)) {
        // The longest start of the text that fits with its ellipsis.
        const std::vector<qsizetype> cuts = cutsOf(_text);
        std::size_t fitting = 0; // cuts[0, fitting) fit
        std::size_t low = 0;
        std::size_t high = cuts.size();
        std::unique_ptr<TextFlow> best = laidOut(kEllipsis);
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            auto candidate = laidOut(_text.first(cuts[middle]) + kEllipsis);
            if (fits(*candidate, width)) {
                fitting = middle + 1;
                best = std::move(candidate);
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        _shown = (fitting > 0 ? _text.first(cuts[fitting - 1]) : QString()) + kEllipsis;
        _flow = std::move(best);
    }
    _width = _flow->naturalWidth();
    return _width;
}

bool EmojiTextLine::paint(QPainter& painter, const QRectF& box, const QColor& color,
                          Qt::LayoutDirection direction) const {
    if (!_flow)
        return true;
    // The flow lays right-to-left text out against the right end of its room.
    const double lineStart = _shown.isRightToLeft() ? _flowWidth - _width : 0;
    const double left = direction == Qt::RightToLeft ? box.right() - _width : box.left();
    painter.save();
    painter.setPen(color);
    const bool allPictures =
        _flow->paint(painter, QPointF(left - lineStart, box.center().y() - height() / 2), 0, 0, QColor(), {});
    painter.restore();
    return allPictures;
}

} // namespace belmiq
