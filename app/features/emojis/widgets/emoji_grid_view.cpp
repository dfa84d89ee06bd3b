/*
 * Draws the picker's sections as one scrolling list of emoji cells and turns mouse and keyboard
 * input into a selected or activated cell. New sections or a new size rebuild a flat table of rows
 * in content coordinates; painting, hit testing, scrolling and keyboard moves all read that table,
 * so it must match the sections held. Pointer and keys share a single selection, whose changes are
 * announced for the footer. Custom emoji images are made while painting and deleted as soon as a
 * paint no longer shows them.
 */
#include "features/emojis/widgets/emoji_grid_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/emojis/models/emoji_picker_state.h"
#include "features/emojis/widgets/emoji_picker_paint.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/custom_emoji_inline.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace belmiq {

namespace {

constexpr int kGridTopGap = 10;
// The side padding and the cell gap enter cellSide, cellRect, cellAt and paintEvent alike; those
// four must keep the same geometry, or clicks land beside the drawn cells.
constexpr int kGridSidePadding = 8;
constexpr int kGridCellGap = 2;
constexpr int kGridHeaderHeight = 30;
constexpr int kGridEmptyLineHeight = 40;
constexpr int kGridCustomEmojiSize = 30;
constexpr int kGridUnicodeFontSize = 22;
constexpr qint64 kGridScrollMs = 260;

// A most-used custom value: name, id and the optional server id.
std::optional<QRegularExpressionMatch> matchMostUsedToken(const QString& value) {
    // Group 1 is the name, group 2 the id and group 3 the server id after the @, which may be
    // absent. The optional "a" before the first colon marks an animated emoji and is not captured,
    // so callers test the value's start for it.
    static const QRegularExpression token(
        QStringLiteral("<a?:([a-z0-9_]{2,32}):([a-f0-9-]{8,})(?:@([a-f0-9-]{8,}))?>"));
    QRegularExpressionMatch match = token.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    return match;
}

std::optional<QString> capturedOrNone(const QRegularExpressionMatch& match, int group) {
    // Keeps a token without a server id apart from one with it: captured() alone would give a null
    // string, not an absent value.
    return match.hasCaptured(group) ? std::optional(match.captured(group)) : std::nullopt;
}

} // namespace

// `state` is kept by reference and read on each paint, so it must outlive the painting of this
// view.
EmojiGridView::EmojiGridView(const EmojiPickerState& state, QWidget* parent)
    : QAbstractScrollArea(parent), _state(state), _scrollRun(new ClockAnimation(kGridScrollMs, this)) {
    setObjectName(QStringLiteral("emoji_picker_grid"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and hovering would select
    // nothing.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // A custom emoji whose image fails shows its shortcode from the next paint on.
    connect(&ImageStore::instance(), &ImageStore::imageReady, viewport(), qOverload<>(&QWidget::update));
    connect(&ImageStore::instance(), &ImageStore::imageFailed, viewport(), qOverload<>(&QWidget::update));
    // Eases out from the start value to the target: from 100 to 500, a progress of 0.5 eases to
    // 0.875 and sets 450.
    connect(_scrollRun, &ClockAnimation::ticked, this, [this](double progress) {
        static const QEasingCurve ease(QEasingCurve::OutCubic);
        verticalScrollBar()->setValue(_scrollFrom + int(std::lround((_scrollTo - _scrollFrom) * ease.valueForProgress(progress))));
    });
}

EmojiGridView::~EmojiGridView() = default;

void EmojiGridView::setSections(QList<EmojiPickerSection> sections, const QString& emptyText) {
    _sections = std::move(sections);
    _emptyText = emptyText;
    // Checked against the new sections, section before cell so that the lookup stays in range. An
    // index that still fits is kept, even if it now stands for another emoji.
    if (_selected && (_selected->section >= _sections.size() || _selected->cell >= _sections[_selected->section].cellCount()))
        selectCell(std::nullopt);
    // Must follow each change of `_sections`, because the rows hold indices into it.
    layoutRows();
    viewport()->update();
}

// Shares the width left after padding and gaps among the columns; the division rounds down, so a
// few pixels can stay free at the right. The floor of 16 keeps the side positive while the
// viewport is still tiny, and the divisions in cellAt rely on that.
int EmojiGridView::cellSide() const {
    const int width = viewport()->width() - 2 * kGridSidePadding - (kColumns - 1) * kGridCellGap;
    return std::max(16, width / kColumns);
}

// Lays rows from top to bottom without holes, so their tops rise steadily, as rowAt's binary
// search needs. With an empty section first, its header is at 10, its empty line at 40, the next
// header at 80 and the first cells at 110.
void EmojiGridView::layoutRows() {
    _rows.clear();
    const int side = cellSide();
    int y = kGridTopGap;
    for (qsizetype s = 0; s < _sections.size(); ++s) {
        _rows.push_back({RowType::header, s, 0, y, kGridHeaderHeight});
        y += kGridHeaderHeight;
        const qsizetype cells = _sections[s].cellCount();
        if (cells == 0) {
            _rows.push_back({RowType::emptyLine, s, 0, y, kGridEmptyLineHeight});
            y += kGridEmptyLineHeight;
        }
        // One row for each kColumns cells, the last perhaps partly filled; `first` is the section
        // index of the row's leftmost cell.
        for (qsizetype first = 0; first < cells; first += kColumns) {
            _rows.push_back({RowType::cells, s, first, y, side + kGridCellGap});
            y += side + kGridCellGap;
        }
    }
    _contentHeight = y + kGridCellGap;
    // Content shorter than the viewport gives a range of 0 to 0, so nothing scrolls.
    verticalScrollBar()->setRange(0, std::max(0, _contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(side);
}

// Finds the last row that starts at or above `contentY`. With tops at 10, 40 and 80, 79 gives row
// 1 and 80 gives row 2. The band above the first header counts as row 0. An empty table also gives
// 0, so callers check for rows themselves.
qsizetype EmojiGridView::rowAt(int contentY) const {
    const auto after = std::upper_bound(_rows.begin(), _rows.end(), contentY,
                                        [](int y, const Row& row) { return y < row.top; });
    return std::max<qsizetype>(0, (after - _rows.begin()) - 1);
}

// Gives -1 when no row holds the cell, for instance for a section that does not exist.
qsizetype EmojiGridView::rowOfCell(const EmojiCellIndex& cell) const {
    const auto found = std::find_if(_rows.begin(), _rows.end(), [&cell](const Row& row) {
        return row.type == RowType::cells && row.section == cell.section && cell.cell >= row.firstCell
            && cell.cell < row.firstCell + kColumns;
    });
    return found == _rows.end() ? -1 : found - _rows.begin();
}

// The result is in viewport coordinates and can lie outside the visible part; ensureVisible uses
// that to see how far to scroll. With a side of 40, the fourth cell of a row starts at x 8 + 3 *
// 42 = 134.
QRect EmojiGridView::cellRect(const EmojiCellIndex& cell) const {
    const qsizetype rowIndex = rowOfCell(cell);
    if (rowIndex < 0)
        return {};
    const Row& row = _rows[rowIndex];
    const int side = cellSide();
    const int column = int(cell.cell - row.firstCell);
    return {kGridSidePadding + column * (side + kGridCellGap), row.top - verticalScrollBar()->value(), side, side};
}

std::optional<EmojiCellIndex> EmojiGridView::cellAt(const QPoint& pos) const {
    if (_rows.empty())
        return std::nullopt;
    const Row& row = _rows[rowAt(pos.y() + verticalScrollBar()->value())];
    if (row.type != RowType::cells)
        return std::nullopt;
    const int side = cellSide();
    const int x = pos.x() - kGridSidePadding;
    // The negative test comes first because division would round a small negative x to column 0.
    // With a side of 40, offset 41 falls in the gap and hits nothing, while 42 is the start of
    // column 1.
    if (x < 0 || x % (side + kGridCellGap) >= side)
        return std::nullopt;
    const qsizetype cell = row.firstCell + x / (side + kGridCellGap);
    // Rejects the pixels left over at the right edge and the empty places behind the last cell of
    // a section.
    if (x / (side + kGridCellGap) >= kColumns || cell >= _sections[row.section].cellCount())
        return std::nullopt;
    return EmojiCellIndex{row.section, cell};
}

// Skips sections without cells, which still have a header and an empty line on screen.
std::optional<EmojiCellIndex> EmojiGridView::firstCell() const {
    for (qsizetype s = 0; s < _sections.size(); ++s) {
        if (_sections[s].cellCount() > 0)
            return EmojiCellIndex{s, 0};
    }
    return std::nullopt;
}

std::optional<QString> EmojiGridView::selectedCellKey() const {
    if (!_selected)
        return std::nullopt;
    return _sections[_selected->section].cellKey(_selected->cell);
}

// The one place that changes the selection on input. Returning early when nothing changes keeps
// mouse moves inside a cell from repainting and from sending hoverChanged again.
void EmojiGridView::selectCell(const std::optional<EmojiCellIndex>& cell) {
    if (cell == _selected)
        return;
    _selected = cell;
    viewport()->update();
    emit hoverChanged(cell ? hoverInfoOf(*cell) : std::nullopt);
}

// Expects an index valid in the present sections.
std::optional<EmojiHoverInfo> EmojiGridView::hoverInfoOf(const EmojiCellIndex& index) const {
    const EmojiPickerSection& section = _sections[index.section];
    const EmojiCell cell = belmiq::cellAt(section, index.cell);
    if (const auto* custom = std::get_if<CustomEmoji>(&cell))
        return EmojiHoverInfo{*custom, std::nullopt, u':' + custom->name + u':', section.label};
    if (const auto* unicode = std::get_if<UnicodeEmoji>(&cell))
        return EmojiHoverInfo{std::nullopt, _state.unicodeText(*unicode), unicode->name, section.label};
    // The two other kinds have returned by now, so std::get cannot throw here. A value that does
    // not start with the bracket is plain text and serves as both sample and name.
    const QString& value = std::get<MostUsedCell>(cell).value;
    if (!value.startsWith(u'<'))
        return EmojiHoverInfo{std::nullopt, value, value, section.label};
    const std::optional<QRegularExpressionMatch> match = matchMostUsedToken(value);
    // A value that starts like a token but does not match is shown as a question mark, with the
    // raw value as its name; paintCell draws the same mark.
    if (!match)
        return EmojiHoverInfo{std::nullopt, QStringLiteral("?"), value, section.label};
    CustomEmoji emoji;
    emoji.id = match->captured(2);
    emoji.name = match->captured(1);
    emoji.animated = value.startsWith(QStringLiteral("<a:"));
    emoji.sourceServerId = capturedOrNone(*match, 3);
    return EmojiHoverInfo{emoji, std::nullopt, u':' + emoji.name + u':', section.label};
}

void EmojiGridView::scrollToSection(qsizetype section) {
    const auto header = std::find_if(_rows.begin(), _rows.end(), [section](const Row& row) {
        return row.type == RowType::header && row.section == section;
    });
    if (header == _rows.end())
        return;
    _scrollFrom = verticalScrollBar()->value();
    // A section near the end cannot reach the top of the view: with a maximum of 900, a header at
    // 1000 scrolls to 900.
    _scrollTo = std::clamp(header->top, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    _scrollRun->start();
}

// Scrolls no further than needed. A cell above the view is brought to the top, plus the header's
// 30 px if it is in its section's first row: a top of -20 there moves the bar by -50. A bottom of
// 410 in a 400 px view moves it by 12.
void EmojiGridView::ensureVisible(const EmojiCellIndex& cell) {
    const QRect box = cellRect(cell);
    if (box.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    if (box.top() < 0)
        bar->setValue(bar->value() + box.top() - (box.top() == cellRect({cell.section, 0}).top() ? kGridHeaderHeight : 0));
    else if (box.bottom() > viewport()->height())
        bar->setValue(bar->value() + box.bottom() - viewport()->height() + kGridCellGap);
}

void EmojiGridView::moveSelection(int key) {
    // Without a selection, whichever arrow is pressed first only selects the first cell.
    if (!_selected) {
        selectCell(firstCell());
        return;
    }
    EmojiCellIndex next = *_selected;
    const qsizetype count = _sections[next.section].cellCount();
    // This lambda and the next step over empty sections, so the cell counts used below are at
    // least 1.
    const auto previousSection = [this](qsizetype from) -> std::optional<qsizetype> {
        for (qsizetype s = from - 1; s >= 0; --s) {
            if (_sections[s].cellCount() > 0)
                return s;
        }
        return std::nullopt;
    };
    const auto nextSection = [this](qsizetype from) -> std::optional<qsizetype> {
        for (qsizetype s = from + 1; s < _sections.size(); ++s) {
            if (_sections[s].cellCount() > 0)
                return s;
        }
        return std::nullopt;
    };
    // Taken before the switch changes `next`, so that Up and Down can keep the column across
    // sections.
    const qsizetype column = next.cell % kColumns;
    switch (key) {
    case Qt::Key_Left:
        if (next.cell > 0) {
            --next.cell;
        } else if (const auto s = previousSection(next.section)) {
            next = {*s, _sections[*s].cellCount() - 1};
        }
        break;
    case Qt::Key_Right:
        if (next.cell + 1 < count) {
            ++next.cell;
        } else if (const auto s = nextSection(next.section)) {
            next = {*s, 0};
        }
        break;
    case Qt::Key_Up:
        if (next.cell >= kColumns) {
            next.cell -= kColumns;
        } else if (const auto s = previousSection(next.section)) {
            const qsizetype cells = _sections[*s].cellCount();
            // Lands in the last row of the section above, in the same column or on its last cell.
            // Were there 8 columns, 19 cells would put the last row's start at 16, and column 5
            // would give min(21, 18) = 18.
            const qsizetype lastRowStart = (cells - 1) / kColumns * kColumns;
            next = {*s, std::min(lastRowStart + column, cells - 1)};
        } else {
            // From the top row there is nowhere left to go; the selection is left alone and the
            // listener decides what happens.
            emit leftAtTop();
            return;
        }
        break;
    case Qt::Key_Down:
        // Compares row numbers, so a cell above a short last row still moves down into it: with 8
        // columns and 19 cells, 13 goes to 18 rather than leaving the section.
        if (next.cell / kColumns < (count - 1) / kColumns) {
            next.cell = std::min(next.cell + kColumns, count - 1);
        } else if (const auto s = nextSection(next.section)) {
            next = {*s, std::min(column, _sections[*s].cellCount() - 1)};
        }
        break;
    default:
        return;
    }
    selectCell(next);
    // Runs even if the move changed nothing, so an arrow at either end brings back a selected cell
    // that was scrolled out of view.
    ensureVisible(next);
}

void EmojiGridView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveSelection(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Space activates like Enter and is consumed even without a selection, so it is not passed
        // on as typed text.
        if (_selected)
            emit cellActivated(*_selected);
        return;
    default:
        break;
    }
    // Control characters, such as the text of Escape or Backspace, are not printable and go to the
    // base class, which lets the parent see what it ignores.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        emit textTyped(event->text());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Over a header, a gap or an empty line the selection is cleared, including one made by keyboard.
void EmojiGridView::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<EmojiCellIndex> cell = cellAt(event->position().toPoint());
    if (cell)
        selectCell(cell);
    else if (_selected)
        selectCell(std::nullopt);
}

void EmojiGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<EmojiCellIndex> cell = cellAt(event->position().toPoint())) {
        // After scrolling with the wheel the selection can differ from the cell under a resting
        // pointer, so the press selects its own cell before activating it.
        selectCell(cell);
        emit cellActivated(*cell);
    }
}

void EmojiGridView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    // While the grid has the focus the selection belongs to the keyboard too and survives the
    // pointer leaving.
    if (!hasFocus())
        selectCell(std::nullopt);
}

void EmojiGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The cell side depends on the width, so a resize can move every row.
    layoutRows();
}

void EmojiGridView::scrollContentsBy(int, int) {
    viewport()->update();
}

void EmojiGridView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Collects the keys of the custom images this paint draws; the sweep at the end deletes the
    // others.
    QSet<QString> shownImages;
    if (_sections.isEmpty()) {
        painter.setFont(appFont(13));
        painter.setPen(AppColors::textSecondary());
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, _emptyText);
    } else {
        const int scroll = verticalScrollBar()->value();
        const int side = cellSide();
        // Starts at the row under the top edge and stops at the first one below the bottom, so the
        // cost follows the visible rows, not the number of emojis.
        for (qsizetype r = rowAt(scroll); r < qsizetype(_rows.size()) && _rows[r].top < scroll + viewport()->height(); ++r) {
            const Row& row = _rows[r];
            const QRect box(kGridSidePadding, row.top - scroll, viewport()->width() - 2 * kGridSidePadding, row.height);
            const EmojiPickerSection& section = _sections[row.section];
            switch (row.type) {
            case RowType::header:
                paintHeader(painter, row, box);
                break;
            case RowType::emptyLine:
                painter.setFont(appFont(12));
                painter.setPen(AppColors::textTertiary());
                painter.drawText(box.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeading,
                                 l10n::tr(section.kind == EmojiSectionKind::mostUsed ? QStringLiteral("emoji_most_used_empty")
                                                                                       : QStringLiteral("emoji_empty")));
                break;
            case RowType::cells:
                // The second bound ends a partly filled last row.
                for (qsizetype c = row.firstCell; c < std::min(row.firstCell + kColumns, section.cellCount()); ++c) {
                    const QRect cellBox(kGridSidePadding + int(c - row.firstCell) * (side + kGridCellGap), box.top(), side, side);
                    paintCell(painter, {row.section, c}, cellBox, shownImages);
                }
                break;
            }
        }
    }
    // Images of cells scrolled out of view are not kept.
    for (auto it = _customImages.begin(); it != _customImages.end();) {
        if (shownImages.contains(it.key())) {
            ++it;
        } else {
            // Deleting the image also drops its connection to the viewport. With no sections
            // nothing was collected, so the whole cache is emptied here.
            delete it.value();
            it = _customImages.erase(it);
        }
    }
}

// `rest` shrinks as parts are placed: the icon takes the left side and the count the trailing
// side, and the label gets what remains.
void EmojiGridView::paintHeader(QPainter& painter, const Row& row, const QRect& box) const {
    const EmojiPickerSection& section = _sections[row.section];
    const QColor colour = section.locked ? AppColors::textTertiary() : AppColors::textSecondary();
    QRect rest = box.adjusted(4, 6, -4, 0);
    painter.setFont(emoji_picker_paint::emojiFont(14));
    painter.drawText(QRect(rest.left(), rest.top(), 18, rest.height()), Qt::AlignCenter, section.icon);
    rest.setLeft(rest.left() + 22);
    QFont label = appFont(11);
    label.setBold(true);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(label);
    painter.setPen(colour);
    if (section.kind != EmojiSectionKind::mostUsed) {
        const QString count = QString::number(section.emojiCount());
        painter.drawText(rest, Qt::AlignVCenter | Qt::AlignTrailing, count);
        rest.setRight(rest.right() - painter.fontMetrics().horizontalAdvance(count) - 8);
    }
    // The 16 px held back are the lock's 4 px gap and 12 px width, so a shortened label still
    // leaves room for it.
    const QString text = painter.fontMetrics().elidedText(section.label.toUpper(), Qt::ElideRight, rest.width() - 16);
    painter.drawText(rest, Qt::AlignVCenter | Qt::AlignLeading, text);
    if (section.locked) {
        const int x = rest.left() + painter.fontMetrics().horizontalAdvance(text) + 4;
        paintChatIcon(painter, ChatIcon::lock, QRectF(x, rest.center().y() - 6, 12, 12), colour);
    }
}

void EmojiGridView::paintCell(QPainter& painter, const EmojiCellIndex& index, const QRect& box,
                              QSet<QString>& shownImages) {
    const EmojiPickerSection& section = _sections[index.section];
    if (_selected == index) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.08));
        painter.drawRoundedRect(box, 6, 6);
    }
    const bool locked = _state.isLocked(section, index.cell);
    // The saved state limits the faded opacity to the emoji; the selection before it and the lock
    // badge after it are drawn at full strength.
    painter.save();
    if (locked)
        painter.setOpacity(0.35);
    const QString key = section.cellKey(index.cell);
    const EmojiCell cell = belmiq::cellAt(section, index.cell);
    std::optional<QString> text;
    CustomEmojiInline* image = nullptr;
    if (const auto* custom = std::get_if<CustomEmoji>(&cell)) {
        // A section's own emoji takes the server id from the section, while a most-used token
        // below carries its own. Each branch sets either `image` or `text`, which the drawing
        // relies on when it dereferences `text`.
        image = customImage(key, custom->id, custom->name, section.serverId, custom->animated);
    } else if (const auto* unicode = std::get_if<UnicodeEmoji>(&cell)) {
        text = _state.unicodeText(*unicode);
    } else if (const QString& value = std::get<MostUsedCell>(cell).value; !value.startsWith(u'<')) {
        text = value;
    } else if (const std::optional<QRegularExpressionMatch> match = matchMostUsedToken(value)) {
        image = customImage(key, match->captured(2), match->captured(1), capturedOrNone(*match, 3),
                            value.startsWith(QStringLiteral("<a:")));
    } else {
        text = QStringLiteral("?");
    }
    if (image) {
        // Marks the image as in use, or the sweep at the end of this paint would delete it.
        shownImages.insert(key);
        const QSizeF size = image->size();
        // QRect::center() gives a whole pixel, so half a pixel is added: a box 41 wide starting at
        // 8 has the centre 28 and the true middle 28.5.
        image->paint(painter, QRectF(box.center().x() + 0.5 - size.width() / 2, box.center().y() + 0.5 - size.height() / 2,
                                     size.width(), size.height()));
    } else {
        painter.setFont(emoji_picker_paint::emojiFont(kGridUnicodeFontSize));
        painter.setPen(AppColors::onSurface());
        painter.drawText(box, Qt::AlignCenter, *text);
    }
    painter.restore();
    if (locked)
        emoji_picker_paint::paintLockBadge(painter, box, 10);
}

CustomEmojiInline* EmojiGridView::customImage(const QString& cellKey, const QString& id, const QString& name,
                                              const std::optional<QString>& serverId, bool animated) {
    // A reference to the cache slot: a missing key is inserted as null, and the new image is
    // stored through this reference.
    CustomEmojiInline*& image = _customImages[cellKey];
    if (image) {
        // A cell key shows another emoji once the sections change (a new search).
        image->setToken(id, name, serverId, animated);
        return image;
    }
    image = new CustomEmojiInline(id, name, serverId, animated, kGridCustomEmojiSize, this);
    // Connected once, at creation; a reused image keeps the connection and asks for a repaint
    // whenever it changes.
    connect(image, &CustomEmojiInline::changed, viewport(), qOverload<>(&QWidget::update));
    return image;
}

} // namespace belmiq
