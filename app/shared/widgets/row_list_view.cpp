/*
 * Paints a list of rows from plain data and turns mouse input into signals that name rows by key.
 * relayout() turns row heights into a table of tops and a scroll range; rowAt() searches that
 * table and boxOf() maps a row back to the viewport, and painting and mouse handling both rest on
 * the two. Hover and press are kept as row indexes, so setRows() must carry over or drop them
 * whenever the rows change. A press is settled on release as a swipe, a hotspot click, a row click
 * or nothing.
 */
#include "shared/widgets/row_list_view.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace belmiq {

namespace {
constexpr int kDragStart = 8;
constexpr int kSwipeInset = 20;
constexpr int kSwipeGlyph = 20;
} // namespace

RowListView::RowListView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, moves arrive only while a button is held, and hover would not work.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void RowListView::setRows(QList<ListRow> rows) {
    // The index may mean another row after the swap, so the hovered row is remembered by its key
    // and looked up again.
    const QString hoveredKey = _hovered >= 0 && _hovered < _rows.size() ? _rows[_hovered].key : QString();
    _rows = std::move(rows);
    _hovered = hoveredKey.isEmpty() ? -1 : indexOf(hoveredKey);
    if (_hovered < 0)
        _hoveredHotspot.clear();
    // A press under way is dropped: its release finds no pressed row and emits no click or swipe.
    _pressed = -1;
    _dragging = false;
    _dragDx = 0;
    relayout();
    viewport()->update();
    // Emitted last, so a handler already sees the new rows and scroll range.
    if (!hoveredKey.isEmpty() && _hovered < 0)
        emit hoveredRowChanged(QString());
}

void RowListView::relayout() {
    _tops.resize(_rows.size());
    int top = 0;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        // Each top is the sum of the heights before it: heights 40, 60 and 40 give tops 0, 40 and
        // 100 and a total of 140.
        _tops[i] = top;
        top += _rows[i].height;
    }
    _total = top;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content of 1000 with padding 20 in a viewport of 400 scrolls to 620 at most. The bar pulls
    // its value into the new range, which is how the scroll position survives a change of rows.
    bar->setRange(0, std::max(0, _total + _bottomPadding - viewport()->height()));
}

void RowListView::setBottomPadding(int padding) {
    _bottomPadding = padding;
    relayout();
}

QStringList RowListView::rowKeys() const {
    QStringList keys;
    // Rows without a key are left out, so a position in this list is not a row index.
    for (const ListRow& row : _rows)
        if (!row.key.isEmpty())
            keys << row.key;
    return keys;
}

int RowListView::indexOf(const QString& key) const {
    // The first match wins, so keys should be unique for the lookups by key to reach the right
    // row.
    for (qsizetype i = 0; i < _rows.size(); ++i)
        if (_rows[i].key == key)
            return int(i);
    return -1;
}

QRect RowListView::boxOf(int index) const {
    // The index is not checked here; callers must pass one that exists.
    return QRect(0, _tops[index] - verticalScrollBar()->value(), viewport()->width(), _rows[index].height);
}

QRect RowListView::rowRect(const QString& key) const {
    const int index = indexOf(key);
    return index < 0 ? QRect() : boxOf(index);
}

QRect RowListView::hotspotRect(const QString& key, const QString& hotspot) const {
    const int index = indexOf(key);
    if (index < 0)
        return {};
    for (const RowHotspot& spot : _rows[index].hotspots)
        if (spot.id == hotspot)
            return spot.rect.translated(boxOf(index).topLeft());
    return {};
}

int RowListView::rowAt(int y) const {
    // Space below the last row, the bottom padding included, belongs to no row.
    if (y < 0 || y >= _total)
        return -1;
    // Finds the first top beyond y and steps back one. With tops 0, 40 and 100, y 39 gives row 0
    // and y 40 gives row 1.
    const auto it = std::upper_bound(_tops.begin(), _tops.end(), y);
    return int(it - _tops.begin()) - 1;
}

const RowHotspot* RowListView::hotspotAt(int index, const QPoint& point) const {
    if (index < 0)
        return nullptr;
    const QPoint local = point - boxOf(index).topLeft();
    // Disabled hotspots are found too, and callers check `enabled` themselves. The pointer leads
    // into _rows and is good only until the rows are replaced.
    for (const RowHotspot& spot : _rows[index].hotspots)
        if (spot.rect.contains(local))
            return &spot;
    return nullptr;
}

void RowListView::updateIndex(int index) {
    // Lets callers pass -1 for no row, as setHover() and mousePressEvent() do.
    if (index >= 0 && index < _rows.size())
        viewport()->update(boxOf(index));
}

void RowListView::updateRow(const QString& key) {
    updateIndex(indexOf(key));
}

void RowListView::setHover(int index, const QString& hotspot) {
    if (index == _hovered && hotspot == _hoveredHotspot)
        return;
    updateIndex(_hovered);
    const bool rowChanged = index != _hovered;
    _hovered = index;
    _hoveredHotspot = hotspot;
    updateIndex(_hovered);
    // A hotspot gives the hand cursor even on a row that takes no click itself.
    const bool pointing = index >= 0 && (_rows[index].clickable || !hotspot.isEmpty());
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (rowChanged)
        emit hoveredRowChanged(index >= 0 ? _rows[index].key : QString());
}

void RowListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int offset = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    int painted = 0;
    // Starts at the row under the top of the dirty area instead of walking from the first. Outside
    // the content rowAt() gives -1, which becomes row 0, and the checks below skip what is not in
    // view.
    for (int i = std::max(0, rowAt(dirty.top() + offset)); i >= 0 && i < _rows.size(); ++i) {
        const QRect box = boxOf(i);
        if (box.top() > dirty.bottom())
            break;
        if (!box.intersects(dirty) || !_rows[i].paint)
            continue;
        ++painted;
        ListRowState state;
        state.hovered = i == _hovered && _rows[i].clickable;
        state.hoveredHotspot = i == _hovered ? _hoveredHotspot : QString();
        state.pressedHotspot = i == _pressed ? _pressedHotspot : QString();
        if (i == _pressed && _dragging && _dragDx != 0) {
            // Start and end follow the reading direction: a drag to the right goes towards the end
            // in left-to-right layouts and towards the start in right-to-left ones.
            const bool towardsEnd = isRightToLeft() ? _dragDx < 0 : _dragDx > 0;
            const std::optional<RowSwipe>& swipe = towardsEnd ? _rows[i].swipeToEnd : _rows[i].swipeToStart;
            if (swipe) {
                const QRectF under = QRectF(box).adjusted(0, 0, 0, -4);
                QPainterPath path;
                path.addRoundedRect(under, 12, 12);
                QColor fill = swipe->color;
                fill.setAlphaF(0.15);
                painter.fillPath(path, fill);
                // The glyph sits on the side the row uncovers, whatever the reading direction: a
                // drag to the right uncovers the left edge.
                const bool atLeft = _dragDx > 0;
                const double x =
                    atLeft ? under.left() + kSwipeInset : under.right() - kSwipeInset - kSwipeGlyph;
                if (swipe->glyph)
                    swipe->glyph(painter,
                                 QRectF(x, under.center().y() - kSwipeGlyph / 2.0, kSwipeGlyph, kSwipeGlyph),
                                 swipe->color);
            }
            painter.save();
            // Only the painter moves; the row still gets its resting box, and the restore keeps
            // later rows in place.
            painter.translate(_dragDx, 0);
            _rows[i].paint(painter, box, state);
            painter.restore();
            continue;
        }
        _rows[i].paint(painter, box, state);
    }
    _lastPainted = painted;
}

// The scroll area lays its viewport out before this handler runs, so the width is compared with
// the one last reported rather than with the viewport's before the call.
void RowListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    if (viewport()->width() != _reportedWidth) {
        // Stored before the signal, so a resize caused by a handler is compared with the new
        // width. The starting -1 makes the first resize report.
        _reportedWidth = viewport()->width();
        emit widthChanged(_reportedWidth);
    }
}

void RowListView::scrollContentsBy(int, int) {
    viewport()->update();
}

void RowListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (_pressed >= 0 && (event->buttons() & Qt::LeftButton)) {
        const int dx = pos.x() - _pressPos.x();
        const ListRow& row = _rows[_pressed];
        // Only a move of more than 8 pixels sideways starts a drag, so a slightly shaky click
        // stays a click. Once started, it lasts until the release, even if the pointer comes back.
        if (!_dragging && std::abs(dx) > kDragStart && (row.swipeToEnd || row.swipeToStart))
            _dragging = true;
        if (_dragging) {
            const bool towardsEnd = isRightToLeft() ? dx < 0 : dx > 0;
            const bool allowed = towardsEnd ? row.swipeToEnd.has_value() : row.swipeToStart.has_value();
            // Towards a side without a swipe the row stays put, and the release then reports
            // neither a swipe nor a click.
            _dragDx = allowed ? dx : 0;
            updateIndex(_pressed);
            return;
        }
    }
    const int index = rowAt(pos.y() + verticalScrollBar()->value());
    const RowHotspot* spot = hotspotAt(index, pos);
    setHover(index, spot && spot->enabled ? spot->id : QString());
}

void RowListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    _pressed = rowAt(pos.y() + verticalScrollBar()->value());
    const RowHotspot* spot = hotspotAt(_pressed, pos);
    _pressedHotspot = spot && spot->enabled ? spot->id : QString();
    _pressPos = pos;
    _dragging = false;
    _dragDx = 0;
    updateIndex(_pressed);
}

void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || _pressed < 0) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const int index = _pressed;
    const QString pressedSpot = _pressedHotspot;
    const bool dragged = _dragging;
    const int dx = _dragDx;
    // The press is cleared before any signal goes out, so a handler finds the list at rest.
    _pressed = -1;
    _pressedHotspot.clear();
    _dragging = false;
    _dragDx = 0;
    updateIndex(index);
    // A copy, because a handler may replace the rows while the signal is being delivered.
    const QString key = _rows[index].key;
    if (dragged) {
        // In a viewport 300 wide, 100 pixels count as a swipe and 99 do not.
        if (std::abs(dx) * 3 >= viewport()->width()) {
            const bool towardsEnd = isRightToLeft() ? dx < 0 : dx > 0;
            emit swiped(key, towardsEnd ? SwipeSide::toEnd : SwipeSide::toStart);
        }
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (rowAt(pos.y() + verticalScrollBar()->value()) != index)
        return;
    const RowHotspot* spot = hotspotAt(index, pos);
    // The release must land on the enabled hotspot that was pressed. On any other hotspot, a
    // disabled one included, it does nothing and does not fall through to a row click.
    if (spot && spot->enabled && spot->id == pressedSpot) {
        emit hotspotClicked(key, spot->id);
        return;
    }
    if (!spot && _rows[index].clickable)
        emit rowClicked(key);
}

void RowListView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    setHover(-1, QString());
}

void RowListView::contextMenuEvent(QContextMenuEvent* event) {
    const int index = rowAt(event->pos().y() + verticalScrollBar()->value());
    if (index >= 0 && _rows[index].clickable)
        emit contextMenuRequested(_rows[index].key, event->globalPos());
}

bool RowListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = rowAt(help->pos().y() + verticalScrollBar()->value());
        const RowHotspot* spot = hotspotAt(index, help->pos());
        // A disabled hotspot still shows its tooltip. One without a tooltip shows none, since the
        // row's own tooltip is asked for only outside hotspots.
        QString tooltip = spot ? spot->tooltip : QString();
        if (!spot && index >= 0 && _rows[index].tooltipAt)
            tooltip = _rows[index].tooltipAt(boxOf(index), help->pos());
        if (!tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), tooltip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    // The viewport is left also when the pointer moves onto the scroll bar, which is still inside
    // the list. A second call from leaveEvent() changes nothing.
    if (event->type() == QEvent::Leave)
        setHover(-1, QString());
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace belmiq
