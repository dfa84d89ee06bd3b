/*
 * Cuts a paragraph into runs that each have one font, script, level and format. itemise() first
 * works out the levels, script stretches and merged formats of the whole text, then walks it once
 * by character and opens a run where one of these or the chosen font changes. Stretches and format
 * pieces are used up in step with that walk, so positions may only grow. All positions and lengths
 * count UTF-16 units.
 */
#include "shared/widgets/text/text_itemiser.h"

#include "shared/widgets/text/bidi_levels.h"
#include "shared/widgets/text/font_chooser.h"

#include <algorithm>
#include <numeric>

namespace belmiq {

namespace {

// Checked only between characters, so a surrogate pair that starts at unit 4095 of an item stays
// whole and makes it 4097 units long.
constexpr int kMaxItemLength = 4096;

struct ScriptStretch {
    int start = 0;
    QChar::Script script = QChar::Script_Common;
    char32_t witness = 0; // the character that gave the stretch its script
};

// A lone surrogate is returned as it is, and unitsOf() counts it as one unit, so a walk gets past
// malformed text.
char32_t codePointAt(QStringView text, int at) {
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

int unitsOf(char32_t c) {
    return QChar::requiresSurrogates(c) ? 2 : 1;
}

bool isMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// The stretches of one script, as the text layout finds them.
std::vector<ScriptStretch> scriptStretches(QStringView text) {
    std::vector<ScriptStretch> stretches;
    ScriptStretch current;
    for (int at = 0; at < text.size();) {
        const char32_t c = codePointAt(text, at);
        const QChar::Script script = QChar::script(c);
        // Common, inherited and unknown characters never end a stretch; they join the one they
        // stand in.
        if (script > QChar::Script_Common && script != current.script) {
            // Neutral characters at the start take the first real script. "1 a" followed by a
            // Greek letter gives a Latin stretch at 0, with 'a' as witness, and a Greek one at 3.
            if (current.script <= QChar::Script_Common) {
                current.script = script;
                current.witness = c;
            } else if (!isMark(QChar::category(c))) {
                stretches.push_back(current);
                current = {at, script, c};
            }
        }
        at += unitsOf(c);
    }
    // The last stretch is still open here. A text of neutral characters alone gives one common
    // stretch with witness 0, so the result is never empty.
    stretches.push_back(current);
    return stretches;
}

// How the layout sets a character apart from its neighbours.
enum class Separation { none, lineSeparator, alone };

// Neighbouring separators share an item, while each tab gets its own.
Separation separationOf(char32_t c) {
    if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
        return Separation::lineSeparator;
    if (c == QChar::Tabulation)
        return Separation::alone;
    return Separation::none;
}

// The stretches between the formats' edges, in order, each with the ranges that cover it merged.
class FormatPieces {
public:
    // Sweeps over the sorted edges, keeping the ranges that cover the current one. Ranges 0 to 6
    // and 4 to 9 give pieces at 0 (first), 4 (both merged), 6 (second) and 9 (an empty format,
    // which returns the text to the paragraph's font).
    FormatPieces(const QList<QTextLayout::FormatRange>& formats, int length) {
        std::vector<int> edges;
        for (const QTextLayout::FormatRange& range : formats) {
            edges.push_back(std::clamp(range.start, 0, length));
            edges.push_back(std::clamp(range.start + range.length, 0, length));
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::vector<int> byStart(std::size_t(formats.size()));
        std::iota(byStart.begin(), byStart.end(), 0);
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&](int a, int b) { return formats[a].start < formats[b].start; });
        // The ranges covering the piece being made, in their given order, for later ones to win.
        std::vector<int> covering;
        auto next = byStart.begin();
        for (const int edge : edges) {
            std::erase_if(covering, [&](int i) { return formats[i].start + formats[i].length <= edge; });
            for (; next != byStart.end() && formats[*next].start <= edge; ++next) {
                // Leaves out empty ranges, which would cover nothing.
                if (formats[*next].start + formats[*next].length > edge)
                    covering.insert(std::upper_bound(covering.begin(), covering.end(), *next), *next);
            }
            QTextCharFormat merged;
            for (const int i : covering)
                merged.merge(formats[i].format);
            _pieces.push_back({edge, merged});
        }
    }

    // The format of the piece starting at `at` when one does (asked in increasing order).
    const QTextCharFormat* pieceAt(int at) {
        // Moves only forward, so a piece that has been passed cannot be found again.
        while (_next < _pieces.size() && _pieces[_next].first < at)
            ++_next;
        return _next < _pieces.size() && _pieces[_next].first == at ? &_pieces[_next].second : nullptr;
    }

private:
    std::vector<std::pair<int, QTextCharFormat>> _pieces;
    std::size_t _next = 0;
};

} // namespace

std::vector<TextRun> itemise(QStringView text, const QFont& font,
                             const QList<QTextLayout::FormatRange>& formats, Qt::LayoutDirection direction) {
    std::vector<TextRun> runs;
    if (text.isEmpty())
        return runs;
    const std::vector<quint8> levels = bidiLevels(text, direction);
    const std::vector<ScriptStretch> stretches = scriptStretches(text);
    FormatPieces pieces(formats, int(text.size()));
    auto stretch = stretches.begin();
    ScriptFonts* fonts = nullptr;
    QTextCharFormat format;
    QFont runFont = font;
    int itemStart = 0; // of the layout's item, which a format edge does not end
    FontId previousFont = -1;
    Separation separation = Separation::none;
    for (int at = 0; at < text.size();) {
        const char32_t c = codePointAt(text, at);
        const Separation own = separationOf(c);
        // The test for 0 comes first because the next one reads the level before `at`.
        bool newItem = at == 0 || levels[std::size_t(at)] != levels[std::size_t(at) - 1] ||
                       own != separation || own == Separation::alone || at - itemStart >= kMaxItemLength;
        if (std::next(stretch) != stretches.end() && std::next(stretch)->start == at) {
            ++stretch;
            newItem = true;
        }
        if (newItem)
            itemStart = at;
        const QTextCharFormat* piece = pieces.pieceAt(at);
        const bool formatEdge = piece != nullptr;
        if (newItem || formatEdge) {
            if (formatEdge) {
                // Stays in force until the next edge, across any items that start in between.
                format = *piece;
                runFont = format.font().resolve(font);
            }
            fonts = &FontChooser::instance().fontsFor(runFont, stretch->script, stretch->witness);
            // The first character of an item or format piece is given its font without regard to
            // the one before it.
            previousFont = -1;
        }
        const FontId ownFont = fonts->fontOf(c, previousFont);
        // The first character always opens an item, so `runs` has a last element when its length
        // grows below. Level and script change only with a new item, so each run has one of each.
        if (newItem || formatEdge || ownFont != previousFont)
            runs.push_back({at, 0, ownFont, stretch->script, levels[std::size_t(at)], format});
        previousFont = ownFont;
        separation = own;
        const int units = unitsOf(c);
        runs.back().length += units;
        at += units;
    }
    return runs;
}

} // namespace belmiq
