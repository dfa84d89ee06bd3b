#include "core/utils/text/emoji_ranges.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace belmiq {

namespace {

constexpr char32_t kVariationEmoji = 0xFE0F;
constexpr char32_t kKeycap = 0x20E3;
constexpr char32_t kZeroWidthJoiner = 0x200D;

using CodeRange = std::pair<char32_t, char32_t>;

// Characters shown as emoji without asking (their default presentation), outside the planes of
// pictographs below.
constexpr CodeRange kEmojiByDefault[]{
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
};

// The planes of pictographs, every one drawn as emoji: flags' letters, symbols and pictographs,
// emoticons, transport, the coloured shapes and the supplemental and extended pictographs.
constexpr CodeRange kPictographPlanes[]{
    {0x1F1E6, 0x1F1FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
};

template <std::size_t N>
bool within(char32_t c, const CodeRange (&ranges)[N]) {
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const CodeRange& r) { return c >= r.first && c <= r.second; });
}

bool isSkinTone(char32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

bool isTag(char32_t c) {
    return c >= 0xE0020 && c <= 0xE007F;
}

bool isFlagLetter(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool isKeycapBase(char32_t c) {
    return (c >= u'0' && c <= u'9') || c == u'#' || c == u'*';
}

// A character that may follow a zero-width joiner inside one emoji (♀, ⚕, ❤, ➡ are symbols of
// the BMP that sequences use without their own U+FE0F).
bool joinsAfterJoiner(char32_t c) {
    return within(c, kPictographPlanes) || within(c, kEmojiByDefault) || (c >= 0x2190 && c <= 0x2BFF);
}

class Scanner {
public:
    explicit Scanner(QStringView text) : _text(text) {}

    char32_t at(qsizetype pos) const {
        if (pos >= _text.size())
            return 0;
        const QChar c = _text[pos];
        if (c.isHighSurrogate() && pos + 1 < _text.size() && _text[pos + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(c, _text[pos + 1]);
        return c.unicode();
    }
    static qsizetype width(char32_t c) { return c > 0xFFFF ? 2 : 1; }

    // Where an emoji starting at `pos` ends, or `pos` when none starts there.
    qsizetype emojiEnd(qsizetype pos) const {
        const char32_t first = at(pos);
        qsizetype end = pos + width(first);
        const char32_t next = at(end);
        const bool asked = next == kVariationEmoji || next == kKeycap;
        if (isKeycapBase(first) ? !(asked && (next == kKeycap || at(end + 1) == kKeycap))
                                : !(asked || within(first, kEmojiByDefault) || within(first, kPictographPlanes)))
            return pos;
        for (;;) {
            const char32_t c = at(end);
            if (c == kVariationEmoji || c == kKeycap || isSkinTone(c) || isTag(c)) {
                end += width(c);
            } else if (c == kZeroWidthJoiner && joinsAfterJoiner(at(end + 1))) {
                end += 1 + width(at(end + 1));
            } else if (isFlagLetter(first) && isFlagLetter(c) && end == pos + 2) {
                end += 2; // the second letter of a flag
            } else {
                return end;
            }
        }
    }

private:
    QStringView _text;
};

} // namespace

std::vector<TextRange> emojiRanges(QStringView text) {
    std::vector<TextRange> ranges;
    const Scanner scanner(text);
    for (qsizetype pos = 0; pos < text.size();) {
        // Below U+2000 only the keycap bases, © and ® start an emoji, and only with a mark after them.
        const char16_t unit = text[pos].unicode();
        if (unit < 0x2000 && !isKeycapBase(unit) && unit != 0xA9 && unit != 0xAE) {
            ++pos;
            continue;
        }
        const qsizetype end = scanner.emojiEnd(pos);
        if (end == pos) {
            pos += Scanner::width(scanner.at(pos));
            continue;
        }
        ranges.push_back({pos, end});
        pos = end;
    }
    return ranges;
}

} // namespace belmiq
