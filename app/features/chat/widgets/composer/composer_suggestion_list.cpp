/*
 * Keeps the geometry, selection, scrolling and mouse handling of a popup list, while subclasses
 * own the row data and paint it. A subclass stores its rows and calls showRows() with their
 * number; from then on this class works with indexes and hands the chosen one back through
 * pickAt(). _offset is the scroll position in pixels, shared by painting, hit testing, the wheel
 * and the animation. close() resets this state and then calls cleared() for the subclass.
 */
#include "features/chat/widgets/composer/composer_suggestion_list.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "shared/utils/clock_animation.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>

namespace belmiq {

QFont composerMonoFont(qreal pixelSize) {
    QFont mono = appFont(pixelSize);
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    return mono;
}

// Reparenting has to come first, since mapTo() needs the overlay's parent to be an ancestor of the
// box. setParent() also hides a widget, so show() belongs after this call. With an inset of 8, a
// box at (0, 500) and a height of 160, the overlay lands at x 8 and y 508 - 6 - 160 = 342.
void placeAboveComposerBox(QWidget* overlay, QWidget* box, int boxInset, int height) {
    // It stands outside the box, so it lives in the box's window, wherever the box went.
    if (QWidget* layer = box->window(); layer != overlay->parentWidget() && layer != box)
        overlay->setParent(layer);
    const QPoint topLeft = box->mapTo(overlay->parentWidget(), QPoint(boxInset, boxInset));
    overlay->setGeometry(topLeft.x(), topLeft.y() - ComposerSuggestionList::kGap - height,
                         box->width() - 2 * boxInset, height);
}

ComposerField* ComposerSuggestionList::field() const {
    return _field;
}

ComposerSuggestionList::ComposerSuggestionList(const QString& objectName, Metrics metrics,
                                               ComposerField* field, QWidget* box, int boxInset)
    : QWidget(box)
    , _metrics(metrics)
    , _field(field)
    , _box(box)
    , _boxInset(boxInset)
    , _scroll(new ClockAnimation(kScrollMs, this)) {
    setObjectName(objectName);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    hide();
    // The list is not in the box's layout, so it watches the box's move and resize events to
    // follow it.
    box->installEventFilter(this);
    connect(_scroll, &ClockAnimation::ticked, this, [this](double progress) {
        static const QEasingCurve ease(QEasingCurve::OutCubic);
        _offset = int(std::lround(_scrollFrom + (_scrollTo - _scrollFrom) * ease.valueForProgress(progress)));
        update();
    });
}

// Height of the visible rows without the header. With 40 px rows and a maximum of 8, three rows
// give 120 and twenty give 320; no rows still count as one, so the height does not collapse to
// zero.
int ComposerSuggestionList::listHeight() const {
    return _metrics.rowHeight * std::clamp(_rows, 1, _metrics.maxVisibleRows);
}

// Twenty rows of 40 px in a 320 px view can scroll 480 px; a list that fits gives 0.
int ComposerSuggestionList::maxOffset() const {
    return std::max(0, _rows * _metrics.rowHeight - listHeight());
}

void ComposerSuggestionList::showRows(int rows) {
    if (rows <= 0 || !_field || !_field->hasFocus()) {
        close();
        return;
    }
    // _rows is set before the clamps because maxOffset() depends on it. Selection and scroll
    // position survive an update of an open list as far as the new count allows.
    _rows = rows;
    _selected = std::clamp(_selected, 0, _rows - 1);
    _offset = std::clamp(_offset, 0, maxOffset());
    place();
    show();
    raise();
    update();
}

void ComposerSuggestionList::close() {
    _rows = 0;
    _selected = 0;
    _offset = 0;
    // A tick after this point would write an old position into the _offset just reset.
    _scroll->stop();
    hide();
    cleared();
}

// `typed` counts UTF-16 units: with the caret at 8 and 4 typed, positions 4 to 8 are selected and
// insertText() replaces them. The text is written before closing, because cleared() may drop the
// subclass rows that `text` refers to.
void ComposerSuggestionList::writeOverTyped(int typed, const QString& text) {
    if (_field) {
        QTextCursor cursor = _field->textCursor();
        const int caret = cursor.position();
        cursor.setPosition(caret - typed);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        _field->setTextCursor(cursor);
    }
    closeToField();
}

void ComposerSuggestionList::closeToField() {
    close();
    if (_field)
        _field->setFocus();
}

void ComposerSuggestionList::place() {
    if (_box)
        placeAboveComposerBox(this, _box, _boxInset, _metrics.headerHeight + listHeight());
}

QSize ComposerSuggestionList::sizeHint() const {
    return {_box ? _box->width() - 2 * _boxInset : 400, _metrics.headerHeight + listHeight()};
}

void ComposerSuggestionList::moveSelection(int step) {
    if (_rows == 0)
        return;
    // Wraps at both ends. The added _rows handles the negative remainder of C++: from row 0 of 5,
    // a step of -1 gives -1, then 4.
    _selected = ((_selected + step) % _rows + _rows) % _rows;
    scrollSelectedIntoView();
    update();
}

void ComposerSuggestionList::scrollSelectedIntoView() {
    const int top = _selected * _metrics.rowHeight;
    const int bottom = top + _metrics.rowHeight;
    // Moves by the least amount that shows the whole row. With 40 px rows, a 320 px view and
    // offset 0, row 9 ends at 400, so the target is 80.
    int target = _offset;
    if (top < _offset)
        target = top;
    else if (bottom > _offset + listHeight())
        target = bottom - listHeight();
    if (target == _offset)
        return;
    // Starting from the current offset lets a new target take over mid-animation without a jump.
    _scrollFrom = _offset;
    _scrollTo = target;
    _scroll->start();
}

bool ComposerSuggestionList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _box && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

// Undoes the header and the scroll: at y 50 with a 30 px header and an offset of 80, (50 - 30 +
// 80) / 40 is row 2. The header and the space past the last row give -1.
int ComposerSuggestionList::rowAt(QPoint point) const {
    if (point.y() < _metrics.headerHeight)
        return -1;
    const int row = (point.y() - _metrics.headerHeight + _offset) / _metrics.rowHeight;
    return row < _rows ? row : -1;
}

void ComposerSuggestionList::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && row != _selected) {
        _selected = row;
        update();
    }
}

void ComposerSuggestionList::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0)
        pickAt(row);
    // Accepted even when nothing is picked, so a press on the header or with another button does
    // not travel on to the parent widget.
    event->accept();
}

void ComposerSuggestionList::wheelEvent(QWheelEvent* event) {
    // A running animation would overwrite the wheel's offset on its next tick.
    _scroll->stop();
    // A standard wheel notch is 120 units and moves one row; turning down gives a negative delta,
    // which raises the offset.
    _offset = std::clamp(_offset - event->angleDelta().y() / 120 * _metrics.rowHeight, 0, maxOffset());
    update();
    event->accept();
}

void ComposerSuggestionList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(frame, 6, 6);
    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    painter.setClipPath(clip);
    if (_metrics.headerHeight > 0)
        paintHeader(painter, QRectF(0, 0, width(), _metrics.headerHeight));
    // Intersecting keeps the rounded corners and stops a partly scrolled row from painting over
    // the header.
    painter.setClipRect(QRect(0, _metrics.headerHeight, width(), height() - _metrics.headerHeight),
                        Qt::IntersectClip);
    const int first = _offset / _metrics.rowHeight;
    for (int i = first; i < _rows; ++i) {
        const QRectF row(0, _metrics.headerHeight + i * _metrics.rowHeight - _offset, width(),
                         _metrics.rowHeight);
        if (row.top() >= height())
            break;
        if (i == _selected)
            painter.fillRect(row, AppColors::selected());
        // Pen, font or clip changes made by a subclass must not leak into the next row.
        painter.save();
        paintRow(painter, i, row, i == _selected);
        painter.restore();
    }
}

} // namespace belmiq
