#include "shared/widgets/unbreakable_stretches.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace belmiq {

namespace {

// What ends a run: a blank a line may break at (a no-break space is not one), a zero-width space
// and a line break.
bool endsUnbrokenRun(QChar c) {
    // No blank comes after the ideographic space, so Han, Kana and Hangul are told at once.
    if (c.unicode() > 0x3000)
        return false;
    return c == QChar(0x200B) || c == QChar::LineSeparator ||
           (c.isSpace() && c.decompositionTag() != QChar::NoBreak);
}

// How much text on either side of a place decides whether a line may break there.
constexpr int kBreakRuleContext = 8;

template <typename Ranges> auto rangeHolding(Ranges& ranges, int position) {
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), position,
                                        [](int at, const auto& range) { return at < range.start; });
    return after == ranges.begin() || position >= std::prev(after)->end ? ranges.end() : std::prev(after);
}

} // namespace

UnbreakableStretches::UnbreakableStretches(QString text)
    : _text(std::move(text)) {
    const QStringView shown(_text);
    int start = 0;
    for (int at = 0; at <= shown.size(); ++at) {
        if (at < shown.size() && !endsUnbrokenRun(shown[at]))
            continue;
        if (at - start > kLong)
            _runs.push_back({start, at});
        start = at + 1;
    }
    _searched.assign(_runs.size(), false);
}

int UnbreakableStretches::endOfStretchAt(int position) const {
    const auto stretch = rangeHolding(_stretches, position);
    return stretch == _stretches.end() || stretch->end - position <= kLong ? -1 : stretch->end;
}

void UnbreakableStretches::lineEndedAt(int position) {
    const auto run = rangeHolding(_runs, position);
    if (run == _runs.end() || position == run->start)
        return;
    const auto searched = _searched.begin() + (run - _runs.begin());
    if (*searched || isPlaceToBreak(*run, position))
        return;
    search(*run);
    *searched = true;
}

bool UnbreakableStretches::isPlaceToBreak(const Range& run, int position) const {
    // A look at the place and a little text around it, which is all a line break rule reads.
    const int from = std::max(run.start, position - kBreakRuleContext);
    const int to = std::min(run.end, position + kBreakRuleContext);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, QStringView(_text).sliced(from, to - from));
    finder.setPosition(position - from);
    return finder.isAtBoundary();
}

void UnbreakableStretches::search(const Range& run) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line,
                               QStringView(_text).sliced(run.start, run.end - run.start));
    std::vector<Range> found;
    int start = run.start;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        const int at = run.start + int(next);
        if (at - start > kLong)
            found.push_back({start, at});
        start = at;
    }
    const auto after = std::upper_bound(_stretches.begin(), _stretches.end(), run.start,
                                        [](int at, const Range& range) { return at < range.start; });
    _stretches.insert(after, found.begin(), found.end());
}

} // namespace belmiq
