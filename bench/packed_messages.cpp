/*
 * Builds the input of the layout benchmarks: a short piece is cycled to the wanted length, parsed
 * into runs, and the runs are flattened into one string with format ranges. Those ranges hold
 * UTF-16 offsets into that string, so every step either appends to the text or replaces characters
 * one for one.
 */
#include "packed_messages.h"

#include "core/utils/text/emoji_ranges.h"
#include "core/utils/text/markup_parser.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text_flow.h"

namespace belmiq::bench {

// Cycles through code points, so a surrogate pair is never split: "**a**b" at length 8 gives
// "**a**b**". The piece must not be empty when the length is positive, since its size is the
// divisor.
QString repeatedTo(const QString& piece, int length) {
    const QList<uint> characters = piece.toUcs4();
    QList<uint> repeated;
    repeated.reserve(length);
    for (int i = 0; i < length; ++i)
        repeated.append(characters[i % characters.size()]);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(repeated.constData()), repeated.size());
}

std::shared_ptr<const Paragraph> parsed(const QString& text) {
    MarkupOptions options;
    options.mentionNames = MentionNames({QStringLiteral("ada"), QStringLiteral("grace")}, {});
    options.onUrlTap = [](const QString&) {};
    options.onSpoilerTap = [] {};
    return std::make_shared<const Paragraph>(parseMentionsAndLinks(text, MarkupPalette{}, options));
}

FlowText flowTextOf(const QString& source, const QFont& font) {
    const auto runs = parsed(source);
    constexpr double kFontSize = 15;
    // An inline object's space is widened to the object's width.
    QTextCharFormat slotSpace;
    slotSpace.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    slotSpace.setFontLetterSpacing(16);
    FlowText flow;
    for (std::size_t i = 0; i < runs->size(); ++i) {
        const ParagraphRun& run = (*runs)[i];
        const TextRange& range = sourceOf(run);
        // The tail takes in all the source left up to the length bound, not just this run, hence
        // the break.
        if (i == ParagraphLayout::kMaxFormattedRuns || range.end > ParagraphLayout::kMaxLaidOutLength) {
            const QString tail =
                source.sliced(range.start)
                    .first(std::min(source.size(), ParagraphLayout::kMaxLaidOutLength) - range.start);
            appendStyledText(flow.text, flow.formats, tail, charFormatOf(RunStyle{}, kFontSize));
            break;
        }
        if (const auto* styled = std::get_if<StyledRun>(&run)) {
            appendStyledText(flow.text, flow.formats, styled->text, charFormatOf(styled->style, kFontSize));
        } else {
            // Added before the slot text, while the text's size is still the slot's start.
            flow.formats.append({int(flow.text.size()) + TextFlow::kSlotOffset, 1, slotSpace});
            flow.text += TextFlow::slotText();
        }
    }
    flow.formats.removeIf([&](const QTextLayout::FormatRange& range) {
        return range.format.propertyCount() == 1 && range.format.hasProperty(QTextFormat::FontPointSize) &&
               range.format.fontPointSize() == font.pointSizeF();
    });
    QTextCharFormat widened;
    widened.setFontLetterSpacingType(QFont::PercentageSpacing);
    widened.setFontLetterSpacing(300);
    // Lengths stay the same: a two-unit emoji becomes one no-break space and one zero-width space,
    // so later offsets still hold.
    for (const TextRange& emoji : emojiRanges(flow.text)) {
        flow.text[emoji.start] = QChar::Nbsp;
        for (qsizetype i = emoji.start + 1; i < emoji.end; ++i)
            flow.text[i] = QChar(0x200B);
        // Touching emoji share one range: two-unit emoji at 0 and 2 give a single range of length
        // 4.
        QTextLayout::FormatRange* last = flow.formats.isEmpty() ? nullptr : &flow.formats.last();
        if (last && last->format == widened && last->start + last->length == emoji.start)
            last->length += int(emoji.end - emoji.start);
        else
            flow.formats.append({int(emoji.start), int(emoji.end - emoji.start), widened});
    }
    return flow;
}

} // namespace belmiq::bench
