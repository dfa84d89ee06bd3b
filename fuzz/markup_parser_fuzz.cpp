// Feeds arbitrary texts to the message text parsers and aborts when a result breaks its contract:
// every run inside the text and in order, unstyled runs showing exactly their source, highlighter
// tokens covering the code, dice results adding up, slugs made of slug characters.

#include "core/utils/text/blank_lines.h"
#include "core/utils/text/code_highlighter.h"
#include "core/utils/text/dice_roller.h"
#include "core/utils/text/jumbomoji.h"
#include "core/utils/text/markup_parser.h"
#include "core/utils/text/tag_slug.h"

#include "fuzz/fuzz_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace belmiq;

namespace {

[[noreturn]] void fail(const char* what, const QString& text) {
    belmiq::fuzz::fail("markup", what, text);
}

void check(bool holds, const char* what, const QString& text) {
    if (!holds)
        fail(what, text);
}

const MentionNames& names() {
    static const MentionNames n({QStringLiteral("john smith"), QStringLiteral("\u0130pek"),
                                 QStringLiteral("a"), QString(), QStringLiteral("@"),
                                 QStringLiteral("\U0001F600 x")},
                                {{QStringLiteral("mods"), QColor(200, 0, 0)}});
    return n;
}

// Bit 0 of the mode has already chosen the encoding, so bits 1 and 2 vary the options
// independently of it: mode 6 is UTF-8 text with spoilers revealed and both tap handlers set.
void checkParagraph(const QString& text, uint8_t mode) {
    QStringList detected;
    MarkupOptions options;
    // The parser fills this local list through the pointer, so it is read only after the parse
    // below.
    options.detectedUrls = &detected;
    options.mentionNames = names();
    options.spoilersRevealed = mode & 2;
    if (mode & 4) {
        options.onUrlTap = [](const QString&) {};
        options.onSpoilerTap = [] {};
    }
    const Paragraph runs = parseMentionsAndLinks(text, MarkupPalette{}, options);
    check(!runs.empty(), "no runs", text);
    qsizetype previousEnd = 0;
    for (const ParagraphRun& run : runs) {
        const TextRange& range = sourceOf(run);
        // Gaps between runs are allowed, overlaps are not: ranges 0 to 3 and 5 to 8 pass, while 0
        // to 3 and 2 to 5 fail because the second starts before the first has ended.
        check(range.start >= previousEnd && range.start <= range.end && range.end <= text.size(),
              "run range outside the text or out of order", text);
        previousEnd = range.end;
        const auto* styled = std::get_if<StyledRun>(&run);
        // A run without style must equal its slice of the source, except one ending in a bullet
        // and two spaces, whose text may differ from what was typed.
        if (styled && styled->style.isEmpty() && !styled->text.endsWith(QStringLiteral("\u2022  ")))
            check(styled->text == QStringView(text).sliced(range.start, range.end - range.start),
                  "unstyled run does not show its source", text);
        if (const auto* embedded = std::get_if<EmbeddedRun>(&run)) {
            if (const DiceResult* roll = embedded->roll())
                check(roll->rolls.size() == roll->spec.count, "roll chip with a wrong number of rolls", text);
            else
                check(!embedded->customEmoji()->emojiName.isEmpty(), "custom emoji without a name", text);
        }
    }
    for (const QString& url : detected)
        check(text.contains(url), "detected URL not in the text", text);
    const int jumbo = jumbomojiCount(text);
    check(jumbo >= 0 && jumbo <= 3, "jumbomoji count out of range", text);
}

// The tokens have to tile the code without gap or overlap. For three characters, 0 to 1 and 1 to 3
// pass, but 0 to 1 and 2 to 3 fail. Empty text passes with no tokens, since the end stays at 0.
void checkHighlighter(const QString& text) {
    qsizetype end = 0;
    for (const CodeToken& token : tokenizeCode(text)) {
        check(token.range.start == end && token.range.end >= token.range.start, "tokens leave a gap", text);
        end = token.range.end;
    }
    check(end == text.size(), "tokens do not reach the end", text);
}

void checkDice(const QString& text) {
    const auto spec = DiceRoller::parse(text);
    // Exactly one of the two must answer: a parsed notation has no failure key, and a refused one
    // has to have a key.
    check(spec.has_value() == !DiceRoller::parseFailureKey(text).has_value(),
          "parse and failure key disagree", text);
    if (spec) {
        check(spec->count >= 1 && spec->count <= 100 && spec->sides >= 2 && spec->sides <= 1000 &&
                  spec->modifier >= -1000 && spec->modifier <= 1000,
              "accepted notation outside the limits", text);
        // A constant in place of a random source keeps the run repeatable, so a saved input fails
        // the same way again.
        const DiceResult roll = DiceRoller::roll(*spec, [] { return 0x9E3779B9u; });
        const auto back = DiceRoller::parseMarker(roll.toMarker());
        check(back && *back == roll, "roll marker does not read back", text);
    }
    // The text itself is also tried as a marker, since one that was not written by toMarker must
    // still list as many rolls as its count says.
    if (const auto marker = DiceRoller::parseMarker(text))
        check(marker->rolls.size() == marker->spec.count, "marker with a wrong number of rolls", text);
}

void checkHelpers(const QString& text) {
    const QString collapsed = collapseBlankLines(text);
    check(!collapsed.contains(u'\r'), "collapsed text keeps a carriage return", text);
    const QString tag = normalizeTag(text);
    // An empty slug means the text gave no usable tag. Otherwise "ab" is the shortest that passes,
    // while "a" and "-ab" fail.
    check(tag.isEmpty() ||
              (tag.size() >= 2 && tag.size() <= 24 && !tag.startsWith(u'-') && !tag.endsWith(u'-')),
          "tag slug of a wrong shape", text);
    for (QChar c : tag)
        check((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-', "tag slug character", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QString text = belmiq::fuzz::textOf(data + 1, size - 1, mode);
    checkParagraph(text, mode);
    checkHighlighter(text);
    checkDice(text);
    checkHelpers(text);
    return 0;
}
