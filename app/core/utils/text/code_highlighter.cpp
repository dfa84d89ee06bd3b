/*
 * Splits source code into classified tokens and turns them into styled runs. CodeLexer walks the
 * text once, asks tokenAt for a token at each position and gathers the characters that start none
 * into plain tokens, so the ranges cover the code without gaps or overlaps. Words are looked up in
 * a table built at compile time and indexed by first letter. highlightSyntax joins the steps:
 * tokenize, prepare one style per token class, then make one run per token.
 */
#include "core/utils/text/code_highlighter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace belmiq {

namespace {

struct CodeWord {
    std::u16string_view word;
    CodeTokenClass tokenClass;
};

// Keywords and type names of several languages in one table, sorted so that the words of one first
// letter stand together; looked up by that letter, without hashing.
constexpr auto kCodeWords = [] {
    // Case counts in the lookup: "map" is a keyword here while "Map" is a type name below. A word
    // may stand in only one of the two lists, or the assertion after the table stops the build.
    constexpr std::u16string_view kKeywords[]{
        u"if",      u"else",     u"for",    u"while",      u"do",         u"switch",    u"case",
        u"break",   u"continue", u"return", u"try",        u"catch",      u"finally",   u"throw",
        u"new",     u"delete",   u"typeof", u"instanceof", u"in",         u"of",        u"with",
        u"as",      u"is",       u"var",    u"let",        u"const",      u"function",  u"async",
        u"await",   u"yield",    u"class",  u"extends",    u"implements", u"import",    u"export",
        u"from",    u"default",  u"static", u"final",      u"abstract",   u"interface", u"enum",
        u"super",   u"this",     u"void",   u"null",       u"true",       u"false",     u"undefined",
        u"package", u"required", u"late",   u"override",   u"dynamic",    u"def",       u"lambda",
        u"pass",    u"raise",    u"global", u"nonlocal",   u"assert",     u"elif",      u"except",
        u"None",    u"True",     u"False",  u"and",        u"or",         u"not",       u"print",
        u"self",    u"cls",      u"func",   u"go",         u"defer",      u"chan",      u"select",
        u"range",   u"map",      u"make",   u"type",       u"struct",     u"fn",        u"mut",
        u"pub",     u"impl",     u"trait",  u"mod",        u"use",        u"crate",     u"match",
        u"loop",    u"ref",      u"move",   u"where",
    };
    // "void" is a keyword, so it is not listed again here.
    constexpr std::u16string_view kTypeNames[]{
        u"int",       u"double",  u"float",  u"String",    u"string", u"bool",         u"boolean", u"List",
        u"Map",       u"Set",     u"Array",  u"Object",    u"number", u"any",          u"Future",  u"Stream",
        u"Promise",   u"Error",   u"Exception", u"int8",   u"int16",  u"int32",        u"int64",   u"uint",
        u"byte",      u"rune",    u"Widget", u"State",     u"BuildContext", u"Key",    u"Color",   u"TextStyle",
        u"i32",       u"i64",     u"u32",    u"u64",       u"f32",    u"f64",          u"usize",   u"isize",
        u"Vec",       u"Option",  u"Result", u"Box",
    };
    std::array<CodeWord, std::size(kKeywords) + std::size(kTypeNames)> table{};
    auto out = table.begin();
    for (std::u16string_view word : kKeywords)
        *out++ = {word, CodeTokenClass::keyword};
    for (std::u16string_view word : kTypeNames)
        *out++ = {word, CodeTokenClass::type};
    // Ordered by UTF-16 code unit, so capitals come before lower-case letters. Both the index by
    // first letter and the duplicate check rely on this order.
    std::sort(table.begin(), table.end(), [](const CodeWord& a, const CodeWord& b) { return a.word < b.word; });
    return table;
}();

// Comparing neighbours is enough because sorting puts equal words side by side.
static_assert(std::adjacent_find(kCodeWords.begin(), kCodeWords.end(), [](const CodeWord& a, const CodeWord& b) {
                  return a.word == b.word;
              }) == kCodeWords.end(),
              "a word has one class");

// Where the words of each ASCII first letter start in the table; the next letter's entry ends them.
constexpr auto kCodeWordsByLetter = [] {
    // 129 entries for 128 letters, so that the entry after the last letter can be read as well.
    // "Array" is entry 0, "Box" and "BuildContext" are 1 and 2, "Color" is 3: 'B' starts at 1 and
    // 'C' at 3, which bounds the words in B. No word starts with 'D', so 'D' and 'E' both hold 4
    // and the range for 'D' is empty.
    std::array<unsigned char, 129> starts{};
    size_t entry = 0;
    for (size_t letter = 0; letter <= 128; ++letter) {
        while (entry < kCodeWords.size() && kCodeWords[entry].word.front() < letter)
            ++entry;
        starts[letter] = static_cast<unsigned char>(entry);
    }
    return starts;
}();
// The offsets are stored as unsigned char, and the last one equals the table's size; a larger
// table would wrap around without notice.
static_assert(kCodeWords.size() < 256, "table offsets fit a byte");

// The word must not be empty, since its first character is read unchecked. For "Box" only entries
// 1 and 2 are compared. A first character outside ASCII returns early because the index has no
// entry for it.
CodeTokenClass codeWordClass(QStringView word) {
    const char16_t first = word.front().unicode();
    if (first >= 128)
        return CodeTokenClass::plain;
    const std::u16string_view text(word.utf16(), size_t(word.size()));
    for (size_t i = kCodeWordsByLetter[first]; i < kCodeWordsByLetter[first + 1]; ++i) {
        if (kCodeWords[i].word == text)
            return kCodeWords[i].tokenClass;
    }
    return CodeTokenClass::plain;
}

// What each ASCII character can start or continue, looked up once per character.
enum AsciiClass : unsigned char { kWordChar = 1, kDigit = 2, kPunctuation = 4 };

// Characters left at 0, such as spaces, quotes, the backslash and "$", belong to no class. Digits
// carry two bits, because they can continue a word as well as start a number.
constexpr auto kAsciiClasses = [] {
    std::array<unsigned char, 128> classes{};
    for (char16_t c = u'a'; c <= u'z'; ++c)
        classes[c] = kWordChar;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        classes[c] = kWordChar;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        classes[c] = kWordChar | kDigit;
    classes[u'_'] = kWordChar;
    for (char16_t c : std::u16string_view(u"{}()[];:,.<>+-*/%=!&|^~?@#"))
        classes[c] = kPunctuation;
    return classes;
}();

bool hasAsciiClass(QChar c, AsciiClass asciiClass) {
    // The size test has to come first: it keeps characters beyond ASCII from reading past the
    // table, and they get no class.
    return c.unicode() < kAsciiClasses.size() && (kAsciiClasses[c.unicode()] & asciiClass);
}

bool isAsciiWordChar(QChar c) {
    return hasAsciiClass(c, kWordChar);
}

bool isAsciiDigit(QChar c) {
    return hasAsciiClass(c, kDigit);
}

// Used for the character after a backslash in a string: an escaped line end makes the string fail,
// while a bare line end is ordinary string content.
bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

bool isPunctuation(QChar c) {
    return hasAsciiClass(c, kPunctuation);
}

// The token grammar, tried in this order at each position: line comments ("//", "#"), block
// comments, single, double and backtick strings (over several lines, backslash escapes), numbers,
// words, one punctuation character. Written as a scanner rather than one expression so that
// unclosed comments and strings cost linear time: each failed search is remembered.
class CodeLexer {
public:
    // Keeps only a view, so the text has to outlive the lexer.
    explicit CodeLexer(QStringView code)
        : code_(code) {}

    // Characters without a token stay in a gap that begins at gapStart and is written out before
    // the next token. "a  b" gives the word 0-1, a plain gap 1-3 and the word 3-4. Plain words and
    // gaps next to each other are not merged.
    QList<CodeToken> tokens() {
        QList<CodeToken> tokens;
        qsizetype gapStart = 0;
        for (qsizetype pos = 0; pos < code_.size();) {
            const std::optional<CodeToken> token = tokenAt(pos);
            if (!token) {
                ++pos;
                continue;
            }
            if (gapStart < pos)
                tokens << CodeToken{{gapStart, pos}, CodeTokenClass::plain};
            tokens << *token;
            pos = gapStart = token->range.end;
        }
        // Empty code still yields one token, plain and with the range 0-0, so callers get at least
        // one.
        if (gapStart < code_.size() || tokens.isEmpty())
            tokens << CodeToken{{gapStart, code_.size()}, CodeTokenClass::plain};
        return tokens;
    }

private:
    // The last string of one quote kind that never closed: where it opened and where the search
    // gave up.
    struct FailedString {
        qsizetype opener = -1;
        qsizetype stop = -1;
    };

    // Returns the token that starts exactly at `pos`, or nothing when the character belongs to the
    // surrounding plain gap. A returned token is at least one character long, which keeps the loop
    // in tokens() moving.
    std::optional<CodeToken> tokenAt(qsizetype pos) {
        const QChar c = code_[pos];
        const QChar next = pos + 1 < code_.size() ? code_[pos + 1] : QChar();
        if ((c == u'/' && next == u'/') || c == u'#')
            return CodeToken{{pos, lineEnd(pos)}, CodeTokenClass::comment};
        if (c == u'/' && next == u'*') {
            const qsizetype close = blockCommentClose(pos + 2);
            if (close >= 0)
                return CodeToken{{pos, close + 2}, CodeTokenClass::comment};
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            if (const qsizetype end = stringEnd(pos); end >= 0)
                return CodeToken{{pos, end}, CodeTokenClass::string};
            // An unclosed quote alone becomes plain text; the characters after it are scanned as
            // normal code.
            return std::nullopt;
        }
        // Needed after a rejected number: "12ab" is no number, and without this test the scan
        // would go on to find a word "ab" inside it. As it is, all four characters stay plain.
        const bool wordStart = pos == 0 || !isAsciiWordChar(code_[pos - 1]);
        if (isAsciiWordChar(c)) {
            if (!wordStart)
                return std::nullopt;
            if (isAsciiDigit(c)) {
                if (const qsizetype end = numberEnd(pos); end >= 0)
                    return CodeToken{{pos, end}, CodeTokenClass::number};
                return std::nullopt;
            }
            qsizetype end = pos + 1;
            // The whole word is taken before the lookup, so "format" is not mistaken for the
            // keyword "for".
            while (end < code_.size() && isAsciiWordChar(code_[end]))
                ++end;
            return CodeToken{{pos, end}, codeWordClass(code_.sliced(pos, end - pos))};
        }
        if (isPunctuation(c))
            return CodeToken{{pos, pos + 1}, CodeTokenClass::punctuation};
        return std::nullopt;
    }

    qsizetype lineEnd(qsizetype pos) const {
        // The newline itself is left out of the comment and goes into the plain gap that follows.
        const qsizetype newline = code_.indexOf(u'\n', pos);
        return newline < 0 ? code_.size() : newline;
    }

    // The nearest "*/" at or after `from`, or -1. Searches only move forward.
    qsizetype blockCommentClose(qsizetype from) {
        if (closeSearchedFrom_ < 0 || closeSearchedFrom_ > from || (closeFound_ >= 0 && closeFound_ < from)) {
            closeSearchedFrom_ = from;
            closeFound_ = code_.indexOf(u"*/", from);
        }
        return closeFound_;
    }

    // End of the string opened at `opener`, or -1 when it never closes. Every quote inside a failed
    // string is escaped, so a string opened there fails at the same place.
    qsizetype stringEnd(qsizetype opener) {
        const QChar quote = code_[opener];
        // One record per quote kind, since a different quote inside a failed string is not escaped
        // and may open a string that does close.
        FailedString& failed = failedStrings_[quote == u'\'' ? 0 : quote == u'"' ? 1 : 2];
        // In "a\"b with no closing quote, the string opened at 0 fails with stop 5. The escaped
        // quote at 3 lies between the two and is turned down without another scan.
        if (opener > failed.opener && opener < failed.stop)
            return -1;
        qsizetype pos = opener + 1;
        while (pos < code_.size()) {
            const QChar c = code_[pos];
            if (c == quote)
                return pos + 1;
            if (c == u'\\') {
                if (pos + 1 >= code_.size() || isLineTerminator(code_[pos + 1]))
                    break;
                // Steps over the escaped character too, so an escaped quote does not end the
                // string and an escaped backslash does not escape what follows it.
                pos += 2;
            } else {
                ++pos;
            }
        }
        failed = {opener, pos};
        return -1;
    }

    // The number grammar is \b\d+\.?\d*\b with backtracking, resolved here without it.
    qsizetype numberEnd(qsizetype start) const {
        const qsizetype n = code_.size();
        const auto digitsEnd = [&](qsizetype pos) {
            while (pos < n && isAsciiDigit(code_[pos]))
                ++pos;
            return pos;
        };
        const auto boundaryAfterWord = [&](qsizetype pos) {
            return pos == n || !isAsciiWordChar(code_[pos]);
        };
        const qsizetype intEnd = digitsEnd(start);
        if (intEnd < n && code_[intEnd] == u'.') {
            const qsizetype fractionEnd = digitsEnd(intEnd + 1);
            // "3.14" followed by a semicolon ends after the 4. In "1.2x" the fraction runs into a
            // letter, so the match falls back to "1." and "2x" is then scanned on its own and
            // stays plain.
            if (fractionEnd > intEnd + 1)
                return boundaryAfterWord(fractionEnd) ? fractionEnd : intEnd + 1;
            // "1." keeps its dot only when a word follows, else the dot is punctuation.
            return boundaryAfterWord(intEnd + 1) ? intEnd : intEnd + 1;
        }
        // Digits that run straight into a letter or underscore are no number: "0xFF" returns -1
        // here.
        return boundaryAfterWord(intEnd) ? intEnd : -1;
    }

    QStringView code_;
    qsizetype closeSearchedFrom_ = -1;
    qsizetype closeFound_ = -1;
    FailedString failedStrings_[3];
};

} // namespace

// The ranges are offsets into `code`; no text is copied.
QList<CodeToken> tokenizeCode(QStringView code) {
    return CodeLexer(code).tokens();
}

// Sets only what sets a class apart: a colour for each, italics for comments and a heavier weight
// for keywords. The other fields keep their defaults, so the result can be laid over a base style.
// Keywords and type names take their colours from the palette itself, the other classes pick from
// a fixed pair.
RunStyle codeTokenStyle(CodeTokenClass tokenClass, const MarkupPalette& palette) {
    RunStyle style;
    switch (tokenClass) {
    case CodeTokenClass::comment:
        style.color = palette.pick(QColor::fromRgba(0xFF5C6370), QColor::fromRgba(0xFF696C77));
        style.italic = true;
        break;
    case CodeTokenClass::string:
        style.color = palette.pick(QColor::fromRgba(0xFF98C379), QColor::fromRgba(0xFF3F7F3E));
        break;
    case CodeTokenClass::number:
        style.color = palette.pick(QColor::fromRgba(0xFFD19A66), QColor::fromRgba(0xFF986801));
        break;
    case CodeTokenClass::keyword:
        style.color = palette.primary;
        style.fontWeight = 600;
        break;
    case CodeTokenClass::type:
        style.color = palette.primaryLight;
        break;
    case CodeTokenClass::punctuation:
        style.color = palette.pick(QColor::fromRgba(0xFF7A7F88), QColor::fromRgba(0xFF4F525D));
        break;
    case CodeTokenClass::plain:
        style.color = palette.pick(QColor::fromRgba(0xFFABB2BF), QColor::fromRgba(0xFF383A42));
        break;
    }
    return style;
}

CodeTokenStyles::CodeTokenStyles(const MarkupPalette& palette, const RunStyle& base) {
    // The index doubles as the enum value, so the classes have to be numbered from 0 without gaps.
    // Working the styles out here, once per class, saves doing it for each token.
    for (size_t i = 0; i < _styles.size(); ++i)
        _styles[i] = codeTokenStyle(CodeTokenClass(i), palette).over(base);
}

// `code` has to be the text the token was made from, or the range would not fit it. The run gets
// its own copy of the characters and so does not depend on the view, and it keeps the range to
// lead back to the source.
StyledRun codeTokenRun(QStringView code, const CodeToken& token, const CodeTokenStyles& styles) {
    const QStringView text = code.sliced(token.range.start, token.range.end - token.range.start);
    return StyledRun{text.toString(), styles.of(token.tokenClass), {}, token.range};
}

std::vector<StyledRun> highlightSyntax(QStringView code, const MarkupPalette& palette) {
    const QList<CodeToken> tokens = tokenizeCode(code);
    const CodeTokenStyles styles(palette);
    std::vector<StyledRun> runs;
    runs.reserve(tokens.size());
    // The runs keep the order of the tokens, so their texts joined together give back the code
    // exactly.
    for (const CodeToken& token : tokens)
        runs.push_back(codeTokenRun(code, token, styles));
    return runs;
}

} // namespace belmiq
