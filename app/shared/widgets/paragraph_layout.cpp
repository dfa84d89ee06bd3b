#include "shared/widgets/paragraph_layout.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/paragraph_inline_objects.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>

#include <algorithm>

namespace belmiq {

namespace {

constexpr double kCodeBlockPadding = 8;

QTextCharFormat charFormatOf(const RunStyle& style, double baseSize) {
    QTextCharFormat format;
    // As appFont does: logical pixels given as points, so fractional sizes stay.
    format.setFontPointSize(0.75 * style.fontSize.value_or(baseSize));
    if (style.color)
        format.setForeground(*style.color);
    if (style.backgroundColor)
        format.setBackground(*style.backgroundColor);
    if (style.fontWeight)
        format.setFontWeight(*style.fontWeight);
    if (style.italic)
        format.setFontItalic(*style.italic);
    if (style.decoration == TextDecoration::underline)
        format.setFontUnderline(true);
    if (style.decoration == TextDecoration::lineThrough)
        format.setFontStrikeOut(true);
    if (style.decorationColor)
        format.setUnderlineColor(*style.decorationColor);
    if (style.fontFamily) {
        if (*style.fontFamily == u"monospace") {
            format.setFontFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            format.setFontStyleHint(QFont::Monospace);
            format.setFontFixedPitch(true);
        } else {
            format.setFontFamilies(QStringList{*style.fontFamily});
        }
    }
    return format;
}

} // namespace

QFont emojiCapableFont(double pixelSize) {
    QFont font = appFont(pixelSize);
    font.setFamilies(appFontFamilies() << QStringLiteral("Noto Color Emoji"));
    return font;
}

std::vector<TextRange> codeFenceRanges(const QString& text) {
    static constexpr QStringView kFence = u"```";
    std::vector<TextRange> ranges;
    for (qsizetype from = 0;;) {
        const qsizetype open = text.indexOf(kFence, from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(kFence, open + kFence.size());
        if (close < 0)
            return ranges;
        ranges.push_back({open, close + kFence.size()});
        from = close + kFence.size();
    }
}

ParagraphLayout::ParagraphLayout(std::shared_ptr<const Paragraph> runs, QString source, const ParagraphStyle& style,
                                 std::function<void()> onChanged)
    : _runs(std::move(runs)), _source(std::move(source)), _style(style), _onChanged(std::move(onChanged)) {
    build();
}

ParagraphLayout::~ParagraphLayout() = default;

void ParagraphLayout::build() {
    _document = std::make_unique<QTextDocument>();
    _document->setDocumentMargin(0);
    _document->setUndoRedoEnabled(false);
    _document->setDefaultFont(emojiCapableFont(_style.fontSize));
    _objects = std::make_unique<ParagraphInlineObjects>(*_runs, _style.rollChipFill, _style.rollChipText);

    const std::vector<TextRange> fences = codeFenceRanges(_source);
    const auto fenceOf = [&](const TextRange& source) -> const TextRange* {
        for (const TextRange& fence : fences) {
            if (source.start >= fence.start && source.end <= fence.end)
                return &fence;
        }
        return nullptr;
    };
    const auto endsAtFence = [&](const TextRange& source) {
        return std::any_of(fences.begin(), fences.end(), [&](const TextRange& fence) { return fence.start == source.end; });
    };

    QTextCursor cursor(_document.get());
    // One edit block: the document lays itself out once when it ends, not again after every
    // run (which made the cost grow with the square of the number of runs).
    QTextCursor editBlock(_document.get());
    editBlock.beginEditBlock();
    QTextBlockFormat textBlock;
    textBlock.setLineHeight(_style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(textBlock);
    const TextRange* openFence = nullptr;
    bool justLeftFence = false;
    for (std::size_t i = 0; i < _runs->size(); ++i) {
        const ParagraphRun& run = (*_runs)[i];
        const TextRange& source = sourceOf(run);
        if (i == kMaxFormattedRuns || source.end > kMaxLaidOutLength) {
            // Whatever a sender packs into one message, the runs past the bound show as their
            // plain source, so laying it out costs what plain text of that length costs.
            if (openFence) {
                cursor = _document->rootFrame()->lastCursorPosition();
                cursor.setBlockFormat(textBlock);
                openFence = nullptr;
            }
            cursor.insertText(plainTail(source.start), charFormatOf(RunStyle{}, _style.fontSize));
            break;
        }
        const TextRange* fence = fenceOf(source);
        if (fence != openFence) {
            if (openFence) {
                cursor = _document->rootFrame()->lastCursorPosition();
                cursor.setBlockFormat(textBlock);
                justLeftFence = true;
            }
            if (fence) {
                QTextFrameFormat frame;
                frame.setBackground(_style.codeBlockFill);
                frame.setBorder(1);
                frame.setBorderBrush(_style.codeBlockBorder);
                frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                frame.setPadding(kCodeBlockPadding);
                frame.setTopMargin(4);
                frame.setBottomMargin(4);
                cursor.insertFrame(frame);
                justLeftFence = false;
            }
            openFence = fence;
        }
        if (const auto* styled = std::get_if<StyledRun>(&run)) {
            const bool fenceEdge = fence && (source.start == fence->start || source.end == fence->end);
            // The parser marks a code block's edges with line breaks; the frame stands for them, as
            // it does for the line breaks just before and after it.
            const bool besideFence = styled->text == u"\n" && (justLeftFence || endsAtFence(source));
            if (fenceEdge || besideFence) {
                justLeftFence = false;
                continue;
            }
            justLeftFence = false;
            QTextCharFormat format = charFormatOf(styled->style, _style.fontSize);
            if (fence)
                format.clearBackground();
            const int start = cursor.position();
            cursor.insertText(styled->text, format);
            _placed.push_back({start, cursor.position(), i});
            continue;
        }
        justLeftFence = false;
        const auto& embedded = std::get<EmbeddedRun>(run);
        if (const auto* emoji = embedded.customEmoji()) {
            auto inlineEmoji = std::make_unique<CustomEmojiInline>(emoji->emojiId, emoji->emojiName, emoji->serverId,
                                                                   emoji->animated, emoji->size);
            QObject::connect(inlineEmoji.get(), &CustomEmojiInline::changed, _objects.get(), [this] {
                _dirty = true;
                _document->markContentsDirty(0, _document->characterCount());
                if (_onChanged)
                    _onChanged();
            });
            _objects->addEmoji(i, inlineEmoji.get());
            _emoji.push_back(std::move(inlineEmoji));
        }
        QTextCharFormat object;
        object.setObjectType(ParagraphInlineObjects::kObjectType);
        object.setProperty(ParagraphInlineObjects::kRunIndexProperty, qulonglong(i));
        object.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        const int start = cursor.position();
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
        _placed.push_back({start, cursor.position(), i});
    }
    if (openFence) {
        // A frame is always followed by a block; at the end of the text that block stays empty
        // and must not add a line.
        QTextBlockFormat collapsed;
        collapsed.setLineHeight(1, QTextBlockFormat::FixedHeight);
        cursor = _document->rootFrame()->lastCursorPosition();
        cursor.setBlockFormat(collapsed);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        cursor.setBlockCharFormat(tiny);
    }
    editBlock.endEditBlock();
    // Each block keeps its shaped glyphs, which painting would otherwise shape again.
    for (QTextBlock block = _document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    _dirty = true;
}

QAbstractTextDocumentLayout* ParagraphLayout::documentLayout() const {
    // Made on first use, once the width is set: the document lays itself out as soon as it has
    // a layout, and a layout made earlier would lay the text out once more for no width at all.
    // That first layout would also come before the inline objects' handler and leave roll chips
    // and custom emoji without a size, so the layout is made at a null page size, which it does
    // not lay out, and the real size then lays the text out once, with the handler.
    if (!_layoutMade) {
        const QSizeF pageSize = _document->pageSize();
        _document->setPageSize(QSizeF(0, 0));
        _document->documentLayout()->registerHandler(ParagraphInlineObjects::kObjectType, _objects.get());
        _document->setPageSize(pageSize);
        _layoutMade = true;
    }
    return _document->documentLayout();
}

QString ParagraphLayout::plainTail(qsizetype from) const {
    const qsizetype start = std::clamp<qsizetype>(from, 0, _source.size());
    if (start >= kMaxLaidOutLength)
        return {};
    QString tail = _source.sliced(start, std::min(_source.size() - start, kMaxLaidOutLength - start));
    if (start + tail.size() < _source.size())
        tail += QChar(0x2026);
    return tail;
}

QSizeF ParagraphLayout::layout(double width) {
    if (width != _width || _dirty) {
        _width = width;
        _dirty = false;
        _document->setTextWidth(std::max(1.0, width));
    }
    return documentLayout()->documentSize();
}

double ParagraphLayout::idealWidth() {
    layout(_width < 0 ? 100000 : _width);
    return _document->idealWidth();
}

void ParagraphLayout::paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
                            const QColor& selectionFill) const {
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, _style.textColor);
    // Only the lines inside the painter's clip are drawn.
    if (painter.hasClipping())
        context.clip = painter.clipBoundingRect();
    if (selectionTo > selectionFrom) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(_document.get());
        selection.cursor.setPosition(std::clamp(selectionFrom, 0, length()));
        selection.cursor.setPosition(std::clamp(selectionTo, 0, length()), QTextCursor::KeepAnchor);
        selection.format.setBackground(selectionFill);
        context.selections.append(selection);
    }
    documentLayout()->draw(&painter, context);
    painter.restore();
}

int ParagraphLayout::length() const {
    return _document->characterCount() - 1;
}

int ParagraphLayout::positionAt(const QPointF& point, bool exact) const {
    const int cursorPosition =
        documentLayout()->hitTest(point, exact ? Qt::ExactHit : Qt::FuzzyHit);
    if (cursorPosition < 0 || !exact)
        return std::clamp(cursorPosition, 0, length());
    // A hit gives the nearest cursor position; the character under the point lies before it
    // when the point is left of that position's edge.
    const QTextBlock block = _document->findBlock(cursorPosition);
    if (const QTextLayout* layout = block.layout()) {
        const QPointF inBlock = point - layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (inBlock.y() < line.y() || inBlock.y() > line.y() + line.height())
                continue;
            const double edge = line.cursorToX(cursorPosition - block.position());
            return inBlock.x() < edge ? std::max(cursorPosition - 1, block.position()) : cursorPosition;
        }
    }
    return cursorPosition;
}

const ParagraphLayout::Placed* ParagraphLayout::placedAt(int position) const {
    const auto found = std::upper_bound(_placed.begin(), _placed.end(), position,
                                        [](int pos, const Placed& placed) { return pos < placed.start; });
    if (found == _placed.begin())
        return nullptr;
    const Placed& placed = *std::prev(found);
    return position < placed.end ? &placed : nullptr;
}

const ParagraphRun* ParagraphLayout::runAt(int position) const {
    const Placed* placed = placedAt(position);
    return placed ? &(*_runs)[placed->runIndex] : nullptr;
}

QRectF ParagraphLayout::runRectAt(int position) const {
    const Placed* placed = placedAt(position);
    if (!placed)
        return {};
    QRectF bounds;
    for (int p = placed->start; p < placed->end; ++p)
        bounds = bounds.united(rectAt(p));
    return bounds;
}

QRectF ParagraphLayout::rectAt(int position) const {
    const QTextBlock block = _document->findBlock(position);
    const QTextLayout* layout = block.layout();
    if (!layout)
        return {};
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const double left = line.cursorToX(inBlock);
    const double right = line.cursorToX(inBlock + 1);
    return QRectF(left, line.y(), right - left, line.height()).translated(layout->position());
}

QString ParagraphLayout::textOf(int from, int to) const {
    from = std::clamp(from, 0, length());
    to = std::clamp(to, 0, length());
    if (to <= from)
        return {};
    QString text;
    // A code block's frame edges stand for line breaks; one is written only between texts.
    bool pendingBreak = false;
    const auto append = [&](QStringView part) {
        if (pendingBreak && !text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        pendingBreak = false;
        text += part;
    };
    for (int position = from; position < to; ++position) {
        const QChar c = _document->characterAt(position);
        if (c == QChar::ObjectReplacementCharacter) {
            if (const ParagraphRun* run = runAt(position)) {
                const TextRange& source = sourceOf(*run);
                append(QStringView(_source).sliced(source.start, source.end - source.start));
            }
        } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            append(u"\n");
        } else if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) {
            pendingBreak = true;
        } else {
            append(QStringView(&c, 1));
        }
    }
    return text;
}

} // namespace belmiq

