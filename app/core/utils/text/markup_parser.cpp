/*
 * Turns message text into a flat list of styled, code block and embedded runs. The parser works
 * from the outside in: it cuts out fenced code, splits what lies between into lines, recognises
 * one line construct, and passes the remaining text to findInlineMarkup. The levels share the list
 * runs_ and append to it strictly from left to right, so the order of the calls is the order on
 * screen. Positions are offsets into the whole message, except those from findInlineMarkup and
 * tokenizeCode, which are shifted before they are stored.
 */
#include "core/utils/text/markup_parser.h"

#include "core/utils/text/code_highlighter.h"
#include "core/utils/text/ecma_regex.h"
#include "core/utils/text/inline_markup.h"
#include "core/utils/text/text_chars.h"

#include <algorithm>

namespace belmiq {

namespace {

constexpr double kCodeFontSize = 13;
constexpr QStringView kFence = u"```";
constexpr QStringView kQuoteBar = u"\u258E  ";
constexpr QStringView kBullet = u"\u2022  ";

// Opacity runs from 0 to 1 and is rounded to an alpha of 0 to 255: 0.15 gives 38.
QColor withOpacity(QColor color, double opacity) {
    color.setAlpha(qRound(opacity * 255));
    return color;
}

bool isBlankOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

// Returns line.size() when nothing but blanks is left, so the result can be sliced from but not
// always read at.
qsizetype skipBlanks(QStringView line, qsizetype pos) {
    while (pos < line.size() && isBlankOrTab(line[pos]))
        ++pos;
    return pos;
}

// Line constructs match whole lines without line terminators; a line holding "\r" is plain.
bool hasLineTerminator(QStringView line) {
    for (QChar c : line) {
        if (c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    }
    return false;
}

// Where the next fence starts at or after `from`, or -1: found by its first backtick, which the
// single-character search finds far faster than a search for all three.
qsizetype fenceAt(QStringView text, qsizetype from) {
    // In "`a` ```" the backticks at 0 and 2 fail the check and 4 is returned.
    for (qsizetype at = text.indexOf(u'`', from); at >= 0; at = text.indexOf(u'`', at + 1)) {
        if (text.sliced(at).startsWith(kFence))
            return at;
    }
    return -1;
}

// Serves one call of parse, which moves the runs out. Text, palette and options are held by
// reference and must outlive the parser.
class MarkupParser {
public:
    MarkupParser(const QString& text, const MarkupPalette& palette, const MarkupOptions& options)
        : text_(text)
        , subject_(text)
        , palette_(palette)
        , options_(options) {}

    Paragraph parse() {
        parseCodeBlocks();
        // Besides empty text, a lone heading mark such as "# " produces no run. The text is then
        // shown as typed, so a paragraph has at least one run.
        if (runs_.empty())
            runs_.push_back(StyledRun{text_, {}, {}, {0, text_.size()}});
        // runs_ is a member, so without the move the whole list would be copied.
        return std::move(runs_);
    }

private:
    QStringView source(qsizetype start, qsizetype end) const {
        return QStringView(text_).sliced(start, end - start);
    }

    // In "a```b```c" the fences are at 1 and 5, so the block covers 1 to 8 and parsing goes on at
    // 8. A fence without a partner ends the loop, and its backticks are parsed as ordinary lines.
    void parseCodeBlocks() {
        qsizetype textStart = 0;
        for (;;) {
            const qsizetype open = fenceAt(text_, textStart);
            const qsizetype close = open < 0 ? -1 : fenceAt(text_, open + kFence.size());
            if (close < 0)
                break;
            parseBlock(textStart, open);
            appendCodeBlock(open, close + kFence.size());
            textStart = close + kFence.size();
        }
        parseBlock(textStart, text_.size());
    }

    void appendCodeBlock(qsizetype start, qsizetype end) {
        const QStringView inside = source(start + kFence.size(), end - kFence.size());
        const QStringView code = text_chars::trimmed(inside);
        // The trimmed view points into the same buffer as `inside`, so the pointer difference is
        // the number of characters cut from the front. For "```\nx\n```" it is 1, which puts the
        // code at 4. This holds only as long as trimming returns a view and not a copy.
        const qsizetype codeStart = start + kFence.size() + (code.data() - inside.data());
        RunStyle codeStyle;
        codeStyle.backgroundColor = palette_.deepBackground;
        codeStyle.fontSize = kCodeFontSize;
        codeStyle.fontFamily = QStringLiteral("monospace");
        CodeBlockRun block{{start, end}, {codeStart, codeStart + code.size()}, tokenizeCode(code),
                           CodeTokenStyles(palette_, codeStyle).all()};
        // tokenizeCode sees the trimmed code alone and counts from its start; adding codeStart
        // turns its ranges into message offsets.
        for (CodeToken& token : block.tokens)
            token.range = {codeStart + token.range.start, codeStart + token.range.end};
        runs_.push_back(std::move(block));
    }

    void parseBlock(qsizetype start, qsizetype end) {
        for (qsizetype lineStart = start;;) {
            const qsizetype newline = source(lineStart, end).indexOf(u'\n');
            const qsizetype lineEnd = newline < 0 ? end : lineStart + newline;
            parseLine(lineStart, lineEnd);
            if (lineEnd == end)
                return;
            // The line break gets a run of its own with its one-character range, outside the style
            // of a heading or quote. The last line adds none.
            runs_.push_back(StyledRun{QStringLiteral("\n"), {}, {}, {lineEnd, lineEnd + 1}});
            lineStart = lineEnd + 1;
        }
    }

    // One level of line construct: heading, quote or bullet; the rest of the line is inline text.
    void parseLine(qsizetype start, qsizetype end) {
        const QStringView line = source(start, end);
        // The emptiness check must come first, since parseQuote reads line[0]. Each line parser
        // appends nothing before it returns false, so the next one, or parseInline, can still take
        // the whole line.
        if (line.isEmpty() || hasLineTerminator(line) ||
            !(parseHeading(start, end) || parseQuote(start, end) || parseBullet(start, end)))
            parseInline(start, end, {});
    }

    // "#" to "###", blanks, then the heading text.
    bool parseHeading(qsizetype start, qsizetype end) {
        static constexpr double kHeadingScale[] = {1.5, 1.25, 1.1};
        const QStringView line = source(start, end);
        qsizetype hashes = 0;
        while (hashes < line.size() && line[hashes] == u'#')
            ++hashes;
        // This bound also protects the index into kHeadingScale. "#tag" and "#### a" are no
        // headings.
        if (hashes < 1 || hashes > 3 || hashes == line.size() || !isBlankOrTab(line[hashes]))
            return false;
        RunStyle heading;
        // With a base size of 16, "## a" becomes 16 * 1.25 = 20.
        heading.fontSize = options_.baseFontSize * kHeadingScale[hashes - 1];
        heading.fontWeight = 700;
        parseInline(start + skipBlanks(line, hashes), end, heading);
        return true;
    }

    // ">", an optional blank, then the quoted text.
    bool parseQuote(qsizetype start, qsizetype end) {
        const QStringView line = source(start, end);
        if (line[0] != u'>')
            return false;
        RunStyle bar;
        bar.color = palette_.divider;
        // Just one blank belongs to the marker; further blanks stay in the quoted text.
        const qsizetype contentStart = line.size() > 1 && isBlankOrTab(line[1]) ? 2 : 1;
        // The bar's text has three characters while its range covers the one or two typed, so a
        // run's text length can't stand in for its source length.
        runs_.push_back(StyledRun{kQuoteBar.toString(), bar, {}, {start, start + contentStart}});
        RunStyle quoted;
        quoted.color = palette_.textSecondary;
        parseInline(start + contentStart, end, quoted);
        return true;
    }

    // Indentation as typed, "-" or "*", blanks, then the item text.
    bool parseBullet(qsizetype start, qsizetype end) {
        const QStringView line = source(start, end);
        const qsizetype marker = skipBlanks(line, 0);
        // A character must follow the marker, and it must be a blank: "*a*" is left to the inline
        // italic and a lone "-" stays text.
        if (marker + 1 >= line.size() || (line[marker] != u'-' && line[marker] != u'*') ||
            !isBlankOrTab(line[marker + 1]))
            return false;
        const qsizetype contentStart = skipBlanks(line, marker + 1);
        // For "  - a" the marker is at 2 and the content at 4: the run shows two blanks and the
        // bullet, and its range covers the four typed characters.
        const QString bullet = line.first(marker).toString() + kBullet.toString();
        runs_.push_back(StyledRun{bullet, {}, {}, {start, start + contentStart}});
        parseInline(start + contentStart, end, {});
        return true;
    }

    void parseInline(qsizetype start, qsizetype end, const RunStyle& overlay) {
        // The search reads subject_, but the runs' text is cut from text_ at the offsets found, so
        // the two must agree position by position.
        const QStringView line = subject_.view().sliced(start, end - start);
        const QList<InlineMatch> matches = findInlineMarkup(line, options_.mentionNames);
        // Each match adds one run and at most one plain run before it, and one plain run may close
        // the line: 3 matches need up to 7.
        reserveRuns(2 * matches.size() + 1);
        qsizetype plainStart = start;
        // Relies on matches being sorted and free of overlap. In "a **b** c" it appends plain 0 to
        // 2, bold 2 to 7 and plain 7 to 9.
        for (const InlineMatch& match : matches) {
            const TextRange range{start + match.range.start, start + match.range.end};
            appendPlain(plainStart, range.start, overlay);
            appendMatch(match, start, range, overlay);
            plainStart = range.end;
        }
        appendPlain(plainStart, end, overlay);
    }

    // Runs are large: the list grows once per line or code block, with room for the few runs that
    // usually follow, instead of doubling right after a long line.
    void reserveRuns(qsizetype more) {
        const size_t needed = runs_.size() + size_t(more);
        // With 100 runs needed and a capacity of 60 this reserves max(100 + 12 + 16, 90) = 128.
        // The second term keeps growth proportional, so many short lines don't each cause a
        // reallocation.
        if (needed > runs_.capacity())
            runs_.reserve(std::max(needed + needed / 8 + 16, runs_.capacity() + runs_.capacity() / 2));
    }

    void appendPlain(qsizetype start, qsizetype end, const RunStyle& overlay) {
        // Without this check, matches that touch would leave empty runs between them.
        if (start < end)
            runs_.push_back(StyledRun{source(start, end).toString(), overlay, {}, {start, end}});
    }

    void appendStyled(QString text, const RunStyle& style, std::function<void()> onTap, TextRange range,
                      const RunStyle& overlay, RunRole role = RunRole::text, QString target = {}) {
        runs_.push_back(StyledRun{std::move(text), style.over(overlay), std::move(onTap), range, role,
                                  std::move(target)});
    }

    void appendMatch(const InlineMatch& match, qsizetype lineStart, TextRange range,
                     const RunStyle& overlay) {
        // Match offsets count from the line, source counts from the message; lineStart bridges the
        // two.
        const auto slice = [&](TextRange r) {
            return source(lineStart + r.start, lineStart + r.end).toString();
        };
        const QString shown = slice(match.shown);
        RunStyle style;
        switch (match.kind) {
        case InlineKind::mention:
            appendMention(shown, range, overlay);
            return;
        case InlineKind::url:
            // Just bare URLs are reported, not the targets of masked links. A null pointer means
            // that the caller wants no list.
            if (options_.detectedUrls)
                options_.detectedUrls->append(shown);
            appendStyled(shown, linkStyle(), linkTap(shown), range, overlay, RunRole::link, shown);
            return;
        case InlineKind::maskedLink: {
            // The kind tells which alternative `detail` holds. If the collector paired them
            // differently, std::get would throw.
            const QString target = slice(std::get<TextRange>(match.detail));
            appendStyled(shown, linkStyle(), linkTap(target), range, overlay, RunRole::link, target);
            return;
        }
        case InlineKind::bold:
            style.fontWeight = 700;
            break;
        case InlineKind::italic:
            style.italic = true;
            break;
        case InlineKind::underline:
            style.decoration = TextDecoration::underline;
            break;
        case InlineKind::strikethrough:
            style.decoration = TextDecoration::lineThrough;
            break;
        case InlineKind::inlineCode:
            style.color = palette_.primary;
            style.backgroundColor = palette_.deepBackground;
            style.fontSize = kCodeFontSize;
            style.fontFamily = QStringLiteral("monospace");
            // The added blanks are padding for display and not part of the message.
            appendStyled(u' ' + shown + u' ', style, {}, range, overlay);
            return;
        case InlineKind::spoiler:
            appendSpoiler(shown, range, overlay);
            return;
        case InlineKind::customEmoji: {
            const auto& token = std::get<EmojiToken>(match.detail);
            CustomEmojiEmbed emoji{slice(token.id), slice(token.name), std::nullopt, token.animated,
                                   options_.customEmojiSize};
            if (token.serverId)
                emoji.serverId = slice(*token.serverId);
            // Embedded runs take no overlay, so an emoji in a heading keeps the size from the
            // options.
            runs_.push_back(EmbeddedRun{std::move(emoji), range});
            return;
        }
        case InlineKind::rollMarker:
            runs_.push_back(EmbeddedRun{std::get<DiceResult>(match.detail), range});
            return;
        }
        // Reached by bold, italic, underline and strikethrough, which just set the style; the
        // other kinds have returned.
        appendStyled(shown, style, {}, range, overlay);
    }

    void appendMention(const QString& typed, TextRange range, const RunStyle& overlay) {
        const QString folded = text_chars::foldCaseKeepingLength(typed);
        // "@Everyone" is shown as "@everyone", while the run's target keeps the spelling as typed.
        // Names are shown as typed.
        const QString text = folded == kEveryoneMention ? folded : typed;
        RunStyle style;
        style.fontWeight = 600;
        // The role is looked up by its lower-cased name without the "@".
        if (const auto role = options_.mentionNames.roleColor(folded.sliced(1))) {
            style.color = palette_.readableRoleText(*role);
            style.backgroundColor = withOpacity(*role, 0.3);
        } else {
            style.color = palette_.pick(QColor::fromRgba(0xFFC9CDFB), QColor::fromRgba(0xFF3C45B8));
            style.backgroundColor = withOpacity(QColor::fromRgba(0xFF5865F2), palette_.isLight ? 0.15 : 0.3);
        }
        appendStyled(text, style, {}, range, overlay, RunRole::mention, typed);
    }

    void appendSpoiler(const QString& text, TextRange range, const RunStyle& overlay) {
        RunStyle style;
        style.backgroundColor = palette_.divider;
        std::function<void()> onTap;
        if (!options_.spoilersRevealed) {
            // Text and background share one colour, which hides the words, though the run still
            // carries them. Once revealed, the spoiler keeps its background but loses the tap
            // handler.
            style.color = palette_.divider;
            onTap = options_.onSpoilerTap;
        }
        appendStyled(text, style, std::move(onTap), range, overlay, RunRole::spoiler);
    }

    RunStyle linkStyle() const {
        RunStyle style;
        style.color = palette_.pick(QColor::fromRgba(0xFF58A6FF), QColor::fromRgba(0xFF0550AE));
        style.decoration = TextDecoration::underline;
        style.decorationColor = style.color;
        return style;
    }

    std::function<void()> linkTap(const QString& url) const {
        if (!options_.onUrlTap)
            return {};
        // Callback and URL are captured by value because the run outlives this parser and may
        // outlive the options.
        return [onUrlTap = options_.onUrlTap, url] { onUrlTap(url); };
    }

    const QString& text_;
    const ecma_regex::Subject subject_;
    const MarkupPalette& palette_;
    const MarkupOptions& options_;
    Paragraph runs_;
};

} // namespace

// Ranges in the result are offsets into `text` but need not cover all of it: the marks and blanks
// that open a heading belong to no run.
Paragraph parseMentionsAndLinks(const QString& text, const MarkupPalette& palette,
                                const MarkupOptions& options) {
    return MarkupParser(text, palette, options).parse();
}

} // namespace belmiq
