/*
 * Turns a message's runs into a stack of blocks, each a flow of text or a code block, and answers
 * for the whole stack. build feeds the runs through Assembler once; layout then gives the blocks
 * their tops and heights, which painting and hit testing rely on, so it has to run before them.
 * Positions count through all blocks, with one extra position between neighbours. The public
 * methods find the block by position or by y, hand it local coordinates and shift its result back.
 * Changes in emoji come back to the owner through _onChanged.
 */
#include "shared/widgets/paragraph_layout.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/code_block_layout.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/emoji_pictures.h"
#include "shared/widgets/paragraph_inline_objects.h"
#include "shared/widgets/text_flow.h"

#include <algorithm>

namespace belmiq {

namespace {

// The direction of the paragraph starting at `from` (up to the next line break) by its first
// strong character; auto when it has none.
Qt::LayoutDirection paragraphDirection(QStringView text, qsizetype from) {
    // Digits, spaces and punctuation are not strong and are passed over, so "12 abc" is left to
    // right and "12" alone gives auto.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size() && text[i] != u'\n'; ++i) {
        switch (text[i].direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LayoutDirectionAuto;
}

bool isLineBreakRun(const ParagraphRun& run) {
    const auto* styled = std::get_if<StyledRun>(&run);
    return styled && styled->text == u"\n";
}

} // namespace

// A block of the layout: styled text or a code block, from position `start`. The position after
// it (when another block follows) stands for a line break: always one when the text broke there,
// one only between texts at a code block's edge.
struct ParagraphLayout::Block {
    // Exactly one of the two is set; the other methods test `flow` and take `code` otherwise.
    std::unique_ptr<TextFlow> flow;
    std::unique_ptr<CodeBlockLayout> code;
    int start = 0;
    bool breaksLineAfter = false;
    // Relative to the layout's top and zero until layout has run.
    double top = 0;
    double height = 0;

    int length() const { return flow ? int(flow->text().size()) : code->length(); }
    int end() const { return start + length(); }
};

// Turns the runs into blocks: styled runs and inline objects gather into the text of one flow
// until a code block, or a paragraph of the other direction, starts the next block.
class ParagraphLayout::Assembler {
public:
    explicit Assembler(ParagraphLayout& layout)
        : _layout(layout), _font(appFont(layout._style.fontSize)) {}

    void styled(const StyledRun& run, std::size_t index) {
        startParagraph(run.source.start);
        // Measured before the text is added, so the placed range covers just this run. _flowStart
        // turns it into a position of the whole layout: a run at 3 in a flow that starts at 10 is
        // recorded from 13.
        const int start = int(_text.size());
        appendStyledText(_text, _formats, run.text, charFormatOf(run.style, _layout._style.fontSize));
        _layout._placed.push_back({_flowStart + start, _flowStart + int(_text.size()), index});
    }

    void object(const EmbeddedRun& run, std::size_t index) {
        startParagraph(run.source.start);
        const int start = int(_text.size());
        _text += TextFlow::slotText();
        // The slot text may be longer than the one character that draws the object, so the slot
        // records that character while the placed range covers the whole slot text.
        _slots.push_back({start + TextFlow::kSlotOffset, index});
        _layout._placed.push_back({_flowStart + start, _flowStart + int(_text.size()), index});
    }

    // A hard line break; the paragraph after it starts at `next` in the source.
    void lineBreak(qsizetype next) {
        _paragraphStarted = false;
        const Qt::LayoutDirection direction = paragraphDirection(_layout._source, next);
        // A left-to-right paragraph followed by one that starts with Hebrew ends the flow. A
        // paragraph of digits gives auto and stays in it, and so does one after a leading blank
        // line, as there is no text yet that could be split off.
        if (!_text.isEmpty() && direction != Qt::LayoutDirectionAuto && direction != _direction) {
            finishFlow(true);
            return;
        }
        _text += TextFlow::kLineBreak;
    }

    void codeBlock(const CodeBlockRun& run) {
        // Text gathered so far has to become a block first, or the code would stand above it.
        // Nothing goes into _placed for code, so runAt finds no run there.
        finishFlow(false);
        const ParagraphStyle& style = _layout._style;
        Block block;
        block.code = std::make_unique<CodeBlockLayout>(_layout._source, run, style.codeBlockFill, style.codeBlockBorder);
        push(std::move(block), false);
    }

    void plain(const QString& text) {
        // With -1 no direction is read from the source: the flow keeps the one it has, or stays
        // auto. The tail is not recorded in _placed either, so its positions belong to no run.
        startParagraph(-1);
        QString shown = text;
        shown.replace(u'\n', TextFlow::kLineBreak);
        appendStyledText(_text, _formats, shown, charFormatOf(RunStyle{}, _layout._style.fontSize));
    }

    void finish() { finishFlow(false); }

private:
    void startParagraph(qsizetype at) {
        if (_paragraphStarted)
            return;
        _paragraphStarted = true;
        // Only a flow that is still empty takes its direction here; a later change of direction is
        // handled in lineBreak.
        if (_text.isEmpty() && at >= 0)
            _direction = paragraphDirection(_layout._source, at);
    }

    void push(Block block, bool breaksLine) {
        block.start = _flowStart;
        block.breaksLineAfter = breaksLine;
        _layout._blocks.push_back(std::move(block));
        // Read from back() because `block` has been moved from. The extra 1 is the position
        // between blocks: after a block from 0 to 5 the next starts at 6, and 5 stands for the
        // break.
        _flowStart = _layout._blocks.back().end() + 1;
    }

    // Ends the flow gathered so far; `breaksLine` when a line break of the text ends it.
    void finishFlow(bool breaksLine) {
        // Skips the empty flow that would otherwise appear between two code blocks or after a
        // closing one.
        if (_text.isEmpty() && !breaksLine)
            return;
        Block block;
        block.flow = std::make_unique<TextFlow>(std::move(_text), _font, std::move(_formats), std::move(_slots),
                                                _layout._style.lineHeight, _direction);
        push(std::move(block), breaksLine);
        // A moved-from container holds no particular value, so the members are cleared before the
        // next flow gathers in them.
        _text.clear();
        _formats.clear();
        _slots.clear();
        _direction = Qt::LayoutDirectionAuto;
        _paragraphStarted = false;
    }

    ParagraphLayout& _layout;
    QFont _font;
    QString _text;
    QList<QTextLayout::FormatRange> _formats;
    std::vector<TextFlow::Slot> _slots;
    Qt::LayoutDirection _direction = Qt::LayoutDirectionAuto;
    bool _paragraphStarted = false;
    int _flowStart = 0; // the position the flow being gathered starts at
};

QFont emojiCapableFont(double pixelSize) {
    QFont font = appFont(pixelSize);
    // The emoji family goes last, so it serves only characters the app's own families lack.
    font.setFamilies(appFontFamilies() << QStringLiteral("Noto Color Emoji"));
    return font;
}

ParagraphLayout::ParagraphLayout(std::shared_ptr<const Paragraph> runs, QString source, const ParagraphStyle& style,
                                 std::function<void()> onChanged)
    : _runs(std::move(runs)), _source(std::move(source)), _style(style), _onChanged(std::move(onChanged)) {
    build();
}

ParagraphLayout::~ParagraphLayout() {
    // The connection has no receiver object that would end it, and its lambda holds `this`; left
    // in place, it would call into a destroyed layout.
    QObject::disconnect(_picturesDue);
}

void ParagraphLayout::build() {
    // The objects refer to *_runs, which the shared pointer keeps alive for them.
    _objects = std::make_unique<ParagraphInlineObjects>(*_runs, _style.rollChipFill, _style.rollChipText);
    Assembler assembler(*this);
    const Paragraph& runs = *_runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ParagraphRun& run = runs[i];
        const TextRange& source = sourceOf(run);
        // A run that crosses the length bound goes into the plain tail whole, from its start, and
        // not just the part beyond the bound. The loop ends here, so comparing for equality is
        // enough.
        if (i == kMaxFormattedRuns || source.end > kMaxLaidOutLength) {
            // Whatever a sender packs into one message, the runs past the bound show as their
            // plain source, so laying it out costs what plain text of that length costs.
            assembler.plain(plainTail(source.start));
            break;
        }
        if (const auto* code = std::get_if<CodeBlockRun>(&run)) {
            assembler.codeBlock(*code);
            continue;
        }
        if (isLineBreakRun(run)) {
            // The frame of a code block stands for the line breaks just before and after it.
            const bool besideCode = (i + 1 < runs.size() && std::holds_alternative<CodeBlockRun>(runs[i + 1])) ||
                                    (i > 0 && std::holds_alternative<CodeBlockRun>(runs[i - 1]));
            if (!besideCode)
                assembler.lineBreak(source.end);
            continue;
        }
        if (const auto* styled = std::get_if<StyledRun>(&run)) {
            assembler.styled(*styled, i);
            continue;
        }
        const auto& embedded = std::get<EmbeddedRun>(run);
        if (const auto* emoji = embedded.customEmoji()) {
            auto inlineEmoji = std::make_unique<CustomEmojiInline>(emoji->emojiId, emoji->emojiName, emoji->serverId,
                                                                   emoji->animated, emoji->size);
            QObject::connect(inlineEmoji.get(), &CustomEmojiInline::changed, inlineEmoji.get(), [this] {
                // A change may alter the emoji's size, so the next layout has to measure again
                // even at the same width. The emoji belongs to this layout, and the connection
                // ends with it.
                _dirty = true;
                if (_onChanged)
                    _onChanged();
            });
            // A plain pointer is enough: _emoji owns the object, and moving the unique_ptr or
            // growing the vector does not move the emoji itself.
            _objects->addEmoji(i, inlineEmoji.get());
            _emoji.push_back(std::move(inlineEmoji));
        }
        // `i` is the key under which the objects will later be asked for the size and the painting
        // of this slot.
        assembler.object(embedded, i);
    }
    assembler.finish();
    _dirty = true;
}

QString ParagraphLayout::plainTail(qsizetype from) const {
    const qsizetype start = std::clamp<qsizetype>(from, 0, _source.size());
    if (start >= kMaxLaidOutLength)
        return {};
    // Were the bound 100 and the source 250 long, a tail from 90 would hold 10 characters; 90 + 10
    // is less than 250, so an ellipsis follows.
    QString tail = _source.sliced(start, std::min(_source.size() - start, kMaxLaidOutLength - start));
    if (start + tail.size() < _source.size())
        tail += QChar(0x2026);
    return tail;
}

QSizeF ParagraphLayout::layout(double width) {
    // Repeated calls with the same width cost nothing until an emoji marks the layout dirty.
    if (width != _width || _dirty) {
        _width = width;
        _dirty = false;
        const auto sizeOf = [this](std::size_t runIndex) { return _objects->sizeOf(runIndex); };
        double y = 0;
        for (Block& block : _blocks) {
            block.top = y;
            // Blocks get a width of at least 1, so a zero or negative one still produces lines.
            block.height = block.flow ? block.flow->layout(std::max(1.0, width), sizeOf)
                                      : block.code->layout(std::max(1.0, width));
            y += block.height;
        }
        _height = y;
    }
    return {std::max(1.0, _width), _height};
}

double ParagraphLayout::idealWidth() {
    // A layout that has no width yet is measured at a very large one, where lines hardly wrap.
    // That width is then stored, so a later call with the real width lays everything out anew.
    layout(_width < 0 ? 100000 : _width);
    double widest = 0;
    for (const Block& block : _blocks)
        widest = std::max(widest, block.flow ? block.flow->naturalWidth() : block.code->naturalWidth());
    return widest;
}

void ParagraphLayout::paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
                            const QColor& selectionFill) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_style.textColor);
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    const auto paintObject = [&](std::size_t runIndex, const QRectF& rect) { _objects->paint(painter, rect, runIndex); };
    for (const Block& block : _blocks) {
        const QPointF at = origin + QPointF(0, block.top);
        // Blocks outside the painter's clip are skipped, which keeps a long message cheap when a
        // strip of it is repainted. A null rectangle, as without clipping, lets all of them
        // through.
        if (!clip.isNull() && (at.y() > clip.bottom() || at.y() + block.height < clip.top()))
            continue;
        // The selection is passed on in the block's own positions without being clamped: 4 to 9 in
        // a block starting at 6 becomes -2 to 3.
        const int from = selectionFrom - block.start;
        const int to = selectionTo - block.start;
        const bool allPictures = block.flow ? block.flow->paint(painter, at, from, to, selectionFill, paintObject)
                                            : block.code->paint(painter, at, from, to, selectionFill);
        if (!allPictures)
            repaintWhenPicturesAreDue();
        // Painting a block may leave another pen behind, and the next one starts from the text
        // colour.
        painter.setPen(_style.textColor);
    }
    painter.restore();
}

void ParagraphLayout::repaintWhenPicturesAreDue() const {
    // The connection tests true while it stands, so however many paints find pictures missing,
    // there is one wait at a time. It is undone when the signal comes, and a later paint can then
    // wait again.
    if (!_onChanged || _picturesDue)
        return;
    _picturesDue = QObject::connect(&EmojiPictures::instance(), &EmojiPictures::picturesDue, [this] {
        QObject::disconnect(_picturesDue);
        const std::function<void()> onChanged = _onChanged; // the owner may drop this layout
        onChanged();
    });
}

int ParagraphLayout::length() const {
    return _blocks.empty() ? 0 : _blocks.back().end();
}

const ParagraphLayout::Block* ParagraphLayout::blockAt(int position) const {
    // Finds the first block that starts after `position`; the one before it is the only candidate.
    // With blocks 0 to 5 and 6 to 9, position 7 gives the second, while 5 lies between them and
    // gives nullptr.
    const auto after = std::upper_bound(_blocks.begin(), _blocks.end(), position,
                                        [](int at, const Block& block) { return at < block.start; });
    if (after == _blocks.begin())
        return nullptr;
    const Block& block = *std::prev(after);
    return position < block.end() ? &block : nullptr;
}

const ParagraphLayout::Block* ParagraphLayout::blockAtY(double y) const {
    if (_blocks.empty())
        return nullptr;
    const auto after = std::upper_bound(_blocks.begin(), _blocks.end(), y,
                                        [](double at, const Block& block) { return at < block.top; });
    // Unlike blockAt this always gives a block when there is one: the first for a point above
    // them, the last for a point below.
    return after == _blocks.begin() ? &_blocks.front() : &*std::prev(after);
}

// With `exact` a point beside the content gives -1, as a test for what lies under the mouse needs;
// without it a point above or below goes to the nearest block, as dragging a selection needs.
int ParagraphLayout::positionAt(const QPointF& point, bool exact) const {
    const Block* block = blockAtY(point.y());
    if (!block)
        return exact ? -1 : 0;
    if (exact && (point.y() < block->top || point.y() >= block->top + block->height))
        return -1;
    const QPointF local = point - QPointF(0, block->top);
    const int inBlock = block->flow ? block->flow->positionAt(local, exact) : block->code->positionAt(local, exact);
    return inBlock < 0 ? -1 : block->start + inBlock;
}

const ParagraphLayout::Placed* ParagraphLayout::placedAt(int position) const {
    // The search relies on _placed being ordered by start, which holds because Assembler adds the
    // runs from first to last.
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
    // A run that wraps has characters on several lines, so the result is the one rectangle around
    // all of them and may cover neighbouring text.
    for (int p = placed->start; p < placed->end; ++p)
        bounds = bounds.united(rectAt(p));
    return bounds;
}

// A position between two blocks belongs to neither and gives an empty rectangle.
QRectF ParagraphLayout::rectAt(int position) const {
    const Block* block = blockAt(position);
    if (!block)
        return {};
    const int inBlock = position - block->start;
    const QRectF rect = block->flow ? block->flow->rectAt(inBlock) : block->code->rectAt(inBlock);
    return rect.isNull() ? rect : rect.translated(0, block->top);
}

// Copies the half-open range from `from` to `to`. Styled text comes out as it is shown, character
// by character, and embedded objects as their source.
QString ParagraphLayout::textOf(int from, int to) const {
    from = std::clamp(from, 0, length());
    to = std::clamp(to, 0, length());
    QString text;
    // A code block's edge stands for a line break, written only between texts.
    bool pendingBreak = false;
    const auto append = [&](QStringView part) {
        if (part.isEmpty())
            return;
        // Written only when more text follows and none of it would double a line break: code that
        // already ends in one gets no second.
        if (pendingBreak && !text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        pendingBreak = false;
        text += part;
    };
    for (const Block& block : _blocks) {
        if (block.start >= to)
            break;
        // When the range starts behind this block, `a` ends up past `b` and nothing is copied from
        // it.
        const int a = std::max(from, block.start) - block.start;
        const int b = std::min(to, block.end()) - block.start;
        if (block.code && b > a) {
            append(block.code->code().sliced(a, b - a));
        } else if (block.flow) {
            const QString& shown = block.flow->text();
            for (int i = a; i < b; ++i) {
                const QChar c = shown[i];
                if (c == TextFlow::kLineBreak) {
                    append(u"\n");
                } else if (const Placed* placed = placedAt(block.start + i);
                           placed && std::holds_alternative<EmbeddedRun>((*_runs)[placed->runIndex])) {
                    // An inline object copies as its source once, from the character that draws it.
                    if (i == placed->start - block.start + TextFlow::kSlotOffset) {
                        const TextRange& source = sourceOf((*_runs)[placed->runIndex]);
                        append(QStringView(_source).sliced(source.start, source.end - source.start));
                    }
                } else {
                    append(QStringView(&shown.constData()[i], 1));
                }
            }
        }
        // The position at end() has to lie inside the range. With text from 0 to 3 and code from
        // 4, copying 0 to 3 gives the text alone, while 0 to 5 gives the text, a line break and
        // the first character of the code.
        if (block.end() >= from && block.end() < to) {
            if (block.breaksLineAfter)
                append(u"\n");
            else
                pendingBreak = true;
        }
    }
    return text;
}

} // namespace belmiq
