#pragma once

#include <QString>
#include <vector>

namespace belmiq {

// Where one paragraph may be cut, at each UTF-16 position, as the text layout's line breaking
// reads it: grapheme boundaries (where a cursor stands, and where a word too long for its line
// breaks), the line break opportunities of QTextBoundaryFinder, and the spaces a line breaks
// after (every space but the no-break ones).
class TextBoundaries {
public:
    explicit TextBoundaries(QStringView text);

    bool isGraphemeBoundary(int at) const { return (_flags[std::size_t(at)] & kGrapheme) != 0; }
    // Whether a line may break before `at`.
    bool isLineBreak(int at) const { return (_flags[std::size_t(at)] & kLineBreak) != 0; }
    bool isBreakableSpace(int at) const { return (_flags[std::size_t(at)] & kBreakableSpace) != 0; }
    // The grapheme boundary before `at` (0 at most).
    int previousGraphemeBoundary(int at) const;

private:
    static constexpr quint8 kGrapheme = 1;
    static constexpr quint8 kLineBreak = 2;
    static constexpr quint8 kBreakableSpace = 4;

    std::vector<quint8> _flags; // one more than the text's units: its end is a boundary too
};

} // namespace belmiq
