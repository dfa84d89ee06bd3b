/*
 * Turns paragraph runs into short strings, so that a test can compare a whole paragraph as a list
 * of lines. The formatter is picked by the alternative a run holds, and styles are recognised by
 * comparing them with the palette passed in, which therefore has to match the one the runs were
 * built with. The range check works apart from that, on source positions, and returns its
 * complaint as text.
 */
#include "tests/core/utils/text/markup_test_support.h"

#include <ostream>

namespace belmiq::testing {

MarkupPalette testPalette(bool isLight) {
    MarkupPalette palette;
    palette.isLight = isLight;
    palette.primary = QColor(0x11, 0x22, 0x33);
    palette.primaryLight = QColor(0x22, 0x33, 0x44);
    palette.deepBackground = QColor(0x01, 0x01, 0x01);
    // describeStyle tells a spoiler or bar by this colour and quoted text by textSecondary, so the
    // two must differ: with equal values a bar would also read as quoted.
    palette.divider = QColor(0x0A, 0x0A, 0x0A);
    palette.textSecondary = QColor(0x77, 0x77, 0x77);
    palette.roleText = [](const QColor& c) { return c.darker(200); };
    return palette;
}

namespace {

QString describeStyle(const RunStyle& style, const MarkupPalette& palette) {
    QStringList tags;
    // Has to come before the weight test below, which looks for this tag so that weight 600 inside
    // code does not read as a mention.
    if (style.fontFamily == QStringLiteral("monospace") || (style.fontSize == 13 && style.backgroundColor))
        tags << QStringLiteral("code");
    if (style.decoration == TextDecoration::underline)
        tags << (style.decorationColor ? QStringLiteral("link") : QStringLiteral("underline"));
    if (style.decoration == TextDecoration::lineThrough)
        tags << QStringLiteral("strike");
    if (style.fontWeight == 600 && !tags.contains(QStringLiteral("code")))
        tags << QStringLiteral("mention");
    if (style.fontWeight == 700)
        tags << QStringLiteral("bold");
    if (style.italic == true)
        tags << QStringLiteral("italic");
    // A run with the divider colour as both background and text reads as a spoiler alone, because
    // the bar is tried second.
    if (style.backgroundColor == palette.divider)
        tags << QStringLiteral("spoiler");
    else if (style.color == palette.divider)
        tags << QStringLiteral("bar");
    if (style.color == palette.textSecondary)
        tags << QStringLiteral("quoted");
    // Size 13 adds no tag, while a size of 20 adds size20.
    if (style.fontSize && *style.fontSize != 13)
        tags << QStringLiteral("size") + QString::number(*style.fontSize);
    return tags.isEmpty() ? QStringLiteral("plain") : tags.join(u',');
}

QString describeEmbedded(const EmbeddedRun& run) {
    if (const DiceResult* roll = run.roll())
        return QStringLiteral("roll:%1=%2").arg(roll->notation()).arg(roll->total);
    const CustomEmojiEmbed& emoji = *run.customEmoji();
    QString text = QStringLiteral("emoji:") + emoji.emojiName + u':' + emoji.emojiId;
    if (emoji.serverId)
        text += u'@' + *emoji.serverId;
    if (emoji.animated)
        text += QStringLiteral(":animated");
    return text;
}

// Tokens carry no text of their own: a block reads as the range of its code.
QString describeCodeBlock(const CodeBlockRun& block) {
    return QStringLiteral("codeblock:[%1,%2)").arg(block.code.start).arg(block.code.end);
}

} // namespace

QStringList describe(const Paragraph& runs, const MarkupPalette& palette) {
    QStringList lines;
    for (const ParagraphRun& run : runs) {
        if (const auto* styled = std::get_if<StyledRun>(&run))
            lines << describeStyle(styled->style, palette) + u':' + styled->text;
        else if (const auto* embedded = std::get_if<EmbeddedRun>(&run))
            lines << describeEmbedded(*embedded);
        else
            lines << describeCodeBlock(std::get<CodeBlockRun>(run));
    }
    return lines;
}

QString checkSourceRanges(const QString& text, const Paragraph& runs) {
    qsizetype previousEnd = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const TextRange& range = sourceOf(runs[i]);
        // Gaps between runs pass, overlaps do not: after [0,3) a run at [5,8) is fine, one at
        // [2,5) fails because 2 < 3.
        if (range.start < previousEnd || range.end < range.start || range.end > text.size())
            return QStringLiteral("run %1 covers [%2, %3) after %4 in a text of %5")
                .arg(i)
                .arg(range.start)
                .arg(range.end)
                .arg(previousEnd)
                .arg(text.size());
        const auto* styled = std::get_if<StyledRun>(&runs[i]);
        // Unstyled text ending in a bullet and two spaces is exempt, as it may differ from its
        // source.
        if (styled && styled->style.isEmpty() &&
            styled->text != text.mid(range.start, range.end - range.start) &&
            !styled->text.endsWith(QStringLiteral("\u2022  ")))
            return QStringLiteral("plain run %1 shows '%2' for '%3'")
                .arg(i)
                .arg(styled->text, text.mid(range.start, range.end - range.start));
        previousEnd = range.end;
    }
    return {};
}

} // namespace belmiq::testing

// Stays in the global namespace, where QString lives, because GoogleTest finds it by
// argument-dependent lookup. The quotes make an empty string visible.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
