/*
 * Finds the formatting, links, mentions, emoji and roll markers in one line of text.
 * CandidateCollector first notes which trigger characters the line holds, then runs just the
 * patterns those characters allow, each adding its matches to one shared candidate list. survivors
 * then sorts that list and keeps the matches that do not overlap an earlier winner. Offsets stay
 * relative to the line throughout, so the caller has to add the line's own position.
 */
#include "core/utils/text/inline_markup.h"

#include "core/utils/text/dice_roller.h"
#include "core/utils/text/ecma_regex.h"
#include "core/utils/text/text_chars.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace belmiq {

namespace {

using ecma_regex::compile;

// Characters whose presence lets a kind of construct occur in a line; most lines skip most patterns.
enum Trigger : unsigned {
    kLessThan = 1u << 0,
    kBacktick = 1u << 1,
    kBracket = 1u << 2,
    kAsterisk = 1u << 3,
    kUnderscore = 1u << 4,
    kTilde = 1u << 5,
    kPipe = 1u << 6,
    kColon = 1u << 7,
    kAt = 1u << 8,
};

// Built at compile time. Characters without an entry map to 0 and so set no trigger.
constexpr std::array<unsigned, 128> kTriggerOfAscii = [] {
    std::array<unsigned, 128> table{};
    table['<'] = kLessThan;
    table['`'] = kBacktick;
    table['['] = kBracket;
    table['*'] = kAsterisk;
    table['_'] = kUnderscore;
    table['~'] = kTilde;
    table['|'] = kPipe;
    table[':'] = kColon;
    table['@'] = kAt;
    return table;
}();

// ORs the bits of all characters together. The size check keeps characters beyond ASCII from
// indexing past the table.
unsigned triggersOf(QStringView line) {
    unsigned triggers = 0;
    for (QChar c : line) {
        if (c.unicode() < kTriggerOfAscii.size())
            triggers |= kTriggerOfAscii[c.unicode()];
    }
    return triggers;
}

// The same delimiter opens and closes the span, and callers pass it already escaped for the regex.
// The lazy inner part needs at least one character and ends at the first closing delimiter it can:
// "**a**b**" matches just "**a**".
QString spanPattern(QStringView delimiter) {
    return QStringLiteral("%1(%2+?)%1").arg(delimiter, ecma_regex::kAnyInLine);
}

// Case-insensitive in ECMAScript; written with explicit ASCII classes because PCRE2's caseless
// matching would also let "ſ" stand for "s" and the Kelvin sign for "k".
const QRegularExpression& customEmojiRe() {
    static const QRegularExpression re =
        compile(QStringLiteral("<([aA])?:([a-zA-Z0-9_]{2,32}):([a-fA-F0-9-]{8,})(?:@([a-fA-F0-9-]{8,}))?>"));
    return re;
}

const QRegularExpression& inlineCodeRe() {
    static const QRegularExpression re = compile(QStringLiteral("`([^`]+)`"));
    return re;
}

// The label's limit of 200 counts UTF-16 code units; PCRE2 counts code points, so the bound here
// only caps the search and the caller checks the length.
constexpr qsizetype kMaxLinkLabel = 200;
const QRegularExpression& maskedLinkRe() {
    static const QRegularExpression re = compile(
        QStringLiteral("\\[([^\\[\\]\\n]{1,200})\\]\\((https?://[^%1()]+)\\)").arg(ecma_regex::kSpaceClass));
    return re;
}

const QRegularExpression& boldRe() {
    static const QRegularExpression re = compile(spanPattern(u"\\*\\*"));
    return re;
}

// The lookarounds reject an asterisk that touches another one, so "**a**" gives no italic match
// beside the bold one.
const QRegularExpression& asteriskItalicRe() {
    static const QRegularExpression re = compile(QStringLiteral("(?<!\\*)\\*([^*]+)\\*(?!\\*)"));
    return re;
}

const QRegularExpression& underlineRe() {
    static const QRegularExpression re = compile(QStringLiteral("(?<!_)__([^_\\n]+)__(?!_)"));
    return re;
}

// Underscores inside a word ("snake_case_name") make no italic.
const QRegularExpression& underscoreItalicRe() {
    static const QRegularExpression re =
        compile(QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}_])_([^_\\n]+)_(?![\\p{L}\\p{M}\\p{N}_])"), true);
    return re;
}

const QRegularExpression& strikethroughRe() {
    static const QRegularExpression re = compile(spanPattern(u"~~"));
    return re;
}

const QRegularExpression& spoilerRe() {
    static const QRegularExpression re = compile(spanPattern(u"\\|\\|"));
    return re;
}

const QRegularExpression& bareUrlRe() {
    static const QRegularExpression re =
        compile(QStringLiteral("[hH][tT][tT][pP][sS]?://[^%1<>\\[\\]{}\"]+").arg(ecma_regex::kSpaceClass));
    return re;
}

TextRange capturedRange(const QRegularExpressionMatch& match, int group) {
    return {match.capturedStart(group), match.capturedEnd(group)};
}

TextRange wholeRange(const QRegularExpressionMatch& match) {
    return capturedRange(match, 0);
}

// Trailing . , ; : ! ? never belong to a URL; a closing ) ] } does only while it has an opening
// partner left in the URL.
qsizetype urlLengthWithoutTrailingPunctuation(QStringView url) {
    static constexpr QStringView kClosers = u")]}";
    static constexpr QStringView kOpeners = u"([{";
    // Closers minus openers for each bracket kind. The index found in one string is used for both,
    // so kClosers and kOpeners must list the kinds in the same order.
    qsizetype unmatched[3] = {0, 0, 0};
    for (QChar c : url) {
        if (const qsizetype i = kClosers.indexOf(c); i >= 0)
            ++unmatched[i];
        else if (const qsizetype j = kOpeners.indexOf(c); j >= 0)
            --unmatched[j];
    }
    qsizetype length = url.size();
    while (length > 0) {
        const QChar last = url[length - 1];
        if (QStringView(u".,;:!?").contains(last)) {
            --length;
            continue;
        }
        const qsizetype closer = kClosers.indexOf(last);
        if (closer < 0 || unmatched[closer] <= 0)
            break;
        --unmatched[closer];
        --length;
    }
    return length;
}

// Made for a single call of survivors, which moves the winners out of the candidate list. It keeps
// a view of the line and a reference to the names, so both must outlive it.
class CandidateCollector {
public:
    CandidateCollector(QStringView line, const MentionNames& names)
        : line_(line)
        , names_(names) {}

    QList<InlineMatch> survivors() {
        collect();
        // The sort has to be stable: candidates with the same start keep the order in which
        // collect added them, and that order is their priority.
        std::stable_sort(
            candidates_.begin(), candidates_.end(),
            [](const InlineMatch& a, const InlineMatch& b) { return a.range.start < b.range.start; });
        QList<InlineMatch> kept;
        kept.reserve(candidates_.size());
        qsizetype lastEnd = 0;
        for (InlineMatch& candidate : candidates_) {
            // In "**a `b` c**" bold covers 0 to 11, so the code span starting at 4 is dropped. A
            // candidate that starts exactly at lastEnd stays.
            if (candidate.range.start < lastEnd)
                continue;
            lastEnd = candidate.range.end;
            kept << std::move(candidate);
        }
        return kept;
    }

private:
    // The order of these calls decides ties, so moving one can change which construct wins. A bit
    // may guard a pattern only if no match is possible without that character; a new kind needs
    // such a character in the trigger table.
    void collect() {
        const unsigned triggers = triggersOf(line_);
        if (triggers & kLessThan)
            addCustomEmoji();
        if (triggers & kBacktick)
            addSpans(inlineCodeRe(), InlineKind::inlineCode);
        if (triggers & kBracket)
            addMaskedLinks();
        if (triggers & kAsterisk) {
            addSpans(boldRe(), InlineKind::bold);
            addSpans(asteriskItalicRe(), InlineKind::italic);
        }
        if (triggers & kUnderscore) {
            addSpans(underlineRe(), InlineKind::underline);
            addSpans(underscoreItalicRe(), InlineKind::italic);
        }
        if (triggers & kTilde)
            addSpans(strikethroughRe(), InlineKind::strikethrough);
        if (triggers & kPipe)
            addSpans(spoilerRe(), InlineKind::spoiler);
        if (triggers & kColon)
            addRollMarkers();
        if (triggers & kAt)
            addMentions();
        if (triggers & kColon)
            addBareUrls();
    }

    void addCustomEmoji() {
        ecma_regex::forEachMatch(customEmojiRe(), line_, [&](const QRegularExpressionMatch& m) {
            // The pattern also accepts "<A:", but just a lower-case "a" marks the token as
            // animated.
            EmojiToken token{capturedRange(m, 2), capturedRange(m, 3), std::nullopt,
                             m.capturedView(1) == u"a"};
            if (m.hasCaptured(4))
                token.serverId = capturedRange(m, 4);
            candidates_ << InlineMatch{wholeRange(m), InlineKind::customEmoji, wholeRange(m), token};
        });
    }

    void addSpans(const QRegularExpression& re, InlineKind kind) {
        ecma_regex::forEachMatch(re, line_, [&](const QRegularExpressionMatch& m) {
            candidates_ << InlineMatch{wholeRange(m), kind, capturedRange(m, 1), {}};
        });
    }

    void addMaskedLinks() {
        qsizetype from = 0;
        for (;;) {
            const auto m = ecma_regex::matchFrom(maskedLinkRe(), line_, from);
            if (!m.hasMatch())
                return;
            // 150 emoji of two code units each pass the pattern's bound of 200 but measure 300
            // here. The search then resumes one past the rejected bracket, so a later link in the
            // line is still found.
            if (m.capturedLength(1) > kMaxLinkLabel) {
                from = m.capturedStart(0) + 1;
                continue;
            }
            candidates_ << InlineMatch{wholeRange(m), InlineKind::maskedLink, capturedRange(m, 1),
                                       capturedRange(m, 2)};
            from = m.capturedEnd(0);
        }
    }

    void addRollMarkers() {
        ecma_regex::forEachMatch(DiceRoller::markerRe(), line_, [&](const QRegularExpressionMatch& m) {
            // A marker that parseMarker refuses adds no candidate.
            if (auto roll = DiceRoller::parseMarker(m.capturedView(0)))
                candidates_ << InlineMatch{wholeRange(m), InlineKind::rollMarker, wholeRange(m),
                                           std::move(*roll)};
        });
    }

    // Positions come from a lower-cased copy of the same length, so they hold in the line itself.
    void addMentions() {
        const QString folded = text_chars::foldCaseKeepingLength(line_);
        for (qsizetype at = folded.indexOf(u'@'); at >= 0;) {
            // An end equal to `at` means that no mention starts here.
            const qsizetype end = mentionEnd(folded, at);
            if (end > at)
                candidates_ << InlineMatch{{at, end}, InlineKind::mention, {at, end}, {}};
            // Going on from the end of an accepted mention keeps an "@" inside a name from
            // starting a second one. After a lone "@" the search moves on by one.
            at = folded.indexOf(u'@', end > at ? end : at + 1);
        }
    }

    // "@everyone" in any case, else the longest known name, else "@" and one word.
    qsizetype mentionEnd(const QString& folded, qsizetype at) const {
        // Just the prefix is compared, so whatever follows the nine characters stays outside the
        // mention.
        if (QStringView(folded).sliced(at).startsWith(kEveryoneMention))
            return at + kEveryoneMention.size();
        // nameLengthAt does not count the "@", hence the extra 1: a name of 7 characters after an
        // "@" at 0 ends the mention at 8.
        if (const qsizetype nameLength = names_.nameLengthAt(line_, folded, at); nameLength > 0)
            return at + 1 + nameLength;
        // Advances by whole code points so that a surrogate pair is not split. In "a@bob!" the "@"
        // is at 1 and the mention ends at 5; what stands before the "@" plays no part.
        qsizetype end = at + 1;
        while (end < line_.size() && text_chars::isWordCodePoint(text_chars::codePointAt(line_, end)))
            end += text_chars::codePointLength(line_, end);
        return end > at + 1 ? end : at;
    }

    void addBareUrls() {
        ecma_regex::forEachMatch(bareUrlRe(), line_, [&](const QRegularExpressionMatch& m) {
            const qsizetype start = m.capturedStart(0);
            // Both ranges end before the trimmed punctuation, which therefore remains plain text
            // for the caller.
            const TextRange shown{start, start + urlLengthWithoutTrailingPunctuation(m.capturedView(0))};
            candidates_ << InlineMatch{shown, InlineKind::url, shown, {}};
        });
    }

    QStringView line_;
    const MentionNames& names_;
    // Filled by collect in order of priority, then reordered by start in survivors.
    QList<InlineMatch> candidates_;
};

} // namespace

// The matches refer to their text by offsets, so the caller needs the line itself to read them.
QList<InlineMatch> findInlineMarkup(QStringView line, const MentionNames& names) {
    return CandidateCollector(line, names).survivors();
}

} // namespace belmiq
