/*
 * Finds the places to cut a text once and keeps them as bits of one byte per position, so that
 * later questions only read an array.
 */
#include "shared/widgets/text/text_boundaries.h"

#include <QTextBoundaryFinder>

namespace belmiq {

TextBoundaries::TextBoundaries(QStringView text)
    : _flags(std::size_t(text.size()) + 1, 0) {
    const auto mark = [&](QTextBoundaryFinder::BoundaryType type, quint8 flag) {
        QTextBoundaryFinder finder(type, text.data(), int(text.size()));
        // The loop starts with the boundary after 0, so the start is asked about separately.
        _flags[0] |= finder.isAtBoundary() ? flag : 0;
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
            _flags[std::size_t(at)] |= flag;
    };
    mark(QTextBoundaryFinder::Grapheme, kGrapheme);
    mark(QTextBoundaryFinder::Line, kLineBreak);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // Set at the space itself, while the break it allows is flagged one position later.
        if (c.isSpace() && c.decompositionTag() != QChar::NoBreak)
            _flags[std::size_t(at)] |= kBreakableSpace;
    }
}

int TextBoundaries::previousGraphemeBoundary(int at) const {
    if (at <= 0)
        return 0;
    for (--at; at > 0 && !isGraphemeBoundary(at); --at) {
    }
    return at;
}

} // namespace belmiq
