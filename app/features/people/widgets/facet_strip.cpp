/*
 * Lays out a facet label and a sideways-scrolling row of measured pills, and draws them with fades
 * and arrows at the clipped ends. Dragging, sideways wheel turns and the paging animation all move
 * the row through scrollTo, which clamps the offset, lets onMetrics work out which ends are
 * clipped and drops the kept drawing. Positions are computed from the start edge and flipped by
 * mirrored for right-to-left layouts. A change to what is drawn has to go through redraw, since
 * paintEvent reuses its last drawing.
 */
#include "features/people/widgets/facet_strip.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/people/widgets/people_chips.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace belmiq {

FacetStrip::FacetStrip(Facet facet, QList<Answer> shared, QList<Answer> others, qreal labelWidth,
                       qreal rowHeight, QWidget* parent)
    : QWidget(parent)
    , _facet(facet)
    , _labelWidth(labelWidth)
    , _rowHeight(rowHeight) {
    setObjectName(QStringLiteral("strip-") + facetWireName(facet));
    setAccessibleName(labelFor(facet));
    setFixedHeight(int(std::ceil(rowHeight)));
    // The cursor can then report moves without a button held, which is why mouseMoveEvent checks
    // for a drag first.
    setMouseTracking(true);
    setAnswers(shared, others);
}

// Replaces the row and goes back to its start. Widths are measured here once, so that layout,
// scrolling and painting only add them up.
void FacetStrip::setAnswers(const QList<Answer>& shared, const QList<Answer>& others) {
    QList<Pill> pills;
    pills.reserve(shared.size() + others.size());
    for (const auto& [answers, isShared] : {std::pair{&shared, true}, std::pair{&others, false}})
        for (const Answer& answer : *answers) {
            // Pills of the same answers keep their measured widths.
            const qsizetype at = pills.size();
            // Compared by position, label and shared state, since the shared state changes how the
            // pill is built. Going from A, B to A, C measures only C.
            const bool same =
                at < _pills.size() && _pills[at].label == answer.label && _pills[at].shared == isShared;
            pills.append({answer.label, isShared,
                          same ? _pills[at].width
                               : answerPill(_facet, answer.label, !isShared, false).size().width()});
        }
    // A page still running would carry the new row on toward the old row's target.
    if (_paging)
        _paging->stop();
    const bool samePills =
        pills.size() == _pills.size() &&
        std::equal(pills.cbegin(), pills.cend(), _pills.cbegin(),
                   [](const Pill& a, const Pill& b) { return a.label == b.label && a.shared == b.shared; });
    // The same pills in a scrolled row do not return here, because the row must still go back to
    // its start.
    if (samePills && _offset == 0)
        return;
    _pills = std::move(pills);
    _offset = 0;
    _canBack = false;
    _canOn = false;
    // Comes after the pills and offset are in place, as it derives the clipped ends from both.
    onMetrics();
    updateGeometry();
    redraw();
}

QString FacetStrip::labelFor(Facet facet) {
    return l10n::tr(facetLabelKey(facet));
}

// Measured in upper case because paintEvent draws the label that way. Taking the widest of all
// facets gives one width that fits each strip, so rows given it start at the same x.
qreal FacetStrip::labelColumnWidth() {
    const QFontMetricsF metrics(sectionLabelFont());
    qreal widest = 0;
    for (const Facet facet : allFacets)
        widest = std::max(widest, metrics.horizontalAdvance(labelFor(facet).toUpper()));
    return std::ceil(widest);
}

QStringList FacetStrip::pillLabels() const {
    QStringList labels;
    for (const Pill& pill : _pills)
        labels.append(pill.label);
    return labels;
}

int FacetStrip::sharedCount() const {
    return int(std::count_if(_pills.begin(), _pills.end(), [](const Pill& pill) { return pill.shared; }));
}

// Gaps stand only between pills: widths 50, 60 and 70 give 180 + 2 * 8 = 196. The lower bound
// keeps an empty row at 0 instead of -8.
qreal FacetStrip::contentWidth() const {
    qreal width = 0;
    for (const Pill& pill : _pills)
        width += pill.width;
    return width + std::max<qsizetype>(0, _pills.size() - 1) * kGap;
}

// What is left beside the label column: a strip 300 wide with a 60 label has its row at 68 and
// shows 232. A strip narrower than its label shows 0.
qreal FacetStrip::viewportWidth() const {
    return std::max<qreal>(0, width() - rowLeft());
}

// Zero when all pills fit. With 400 of content in a viewport of 232 the row can move by 168.
qreal FacetStrip::maxOffset() const {
    return std::max<qreal>(0, contentWidth() - viewportWidth());
}

// Half a pixel of tolerance keeps rounding from showing a fade at an end already reached: with a
// maximum of 168, an offset of 167.6 counts as the end. It redraws only when a flag flips, so
// callers that moved the row redraw on their own.
void FacetStrip::onMetrics() {
    const bool back = _offset > 0.5;
    const bool on = _offset < maxOffset() - 0.5;
    if (back == _canBack && on == _canOn)
        return;
    _canBack = back;
    _canOn = on;
    redraw();
}

void FacetStrip::redraw() {
    _painted.forget();
    update();
}

void FacetStrip::scrollTo(qreal offset) {
    _offset = std::clamp(offset, 0.0, maxOffset());
    onMetrics();
    redraw();
}

// A viewport of 232 moves by 185.6; with a maximum of 168 the first step from 0 stops at 168.
void FacetStrip::page(int direction) {
    const qreal target = std::clamp(_offset + direction * viewportWidth() * 0.8, 0.0, maxOffset());
    if (!_paging) {
        _paging = new QVariantAnimation(this);
        _paging->setDuration(150);
        _paging->setEasingCurve(QEasingCurve::OutCubic);
        connect(_paging, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { scrollTo(value.toReal()); });
    }
    // Starts from where the row stands now, so a click during a running page goes on without a
    // jump. The target was also worked out from that offset, not from the earlier target.
    _paging->stop();
    _paging->setStartValue(_offset);
    _paging->setEndValue(target);
    _paging->start();
}

// paintEvent and mouseReleaseEvent both ask here, so an arrow that is not drawn cannot be hit: the
// empty rectangle contains no point. In a strip 300 wide with the row at 68, the back arrow spans
// 68 to 92 and the other 276 to 300.
QRectF FacetStrip::arrowRect(int direction) const {
    if (!_hovered || (direction < 0 ? !_canBack : !_canOn))
        return {};
    const qreal top = (height() - kArrow) / 2;
    return mirrored(direction < 0 ? QRectF(rowLeft(), top, kArrow, kArrow)
                                  : QRectF(width() - kArrow, top, kArrow, kArrow));
}

// Swaps the distances to the two sides: in a strip 300 wide, a box from 68 to 92 moves to 208 to
// 232.
QRectF FacetStrip::mirrored(const QRectF& box) const {
    if (layoutDirection() != Qt::RightToLeft)
        return box;
    return {width() - box.right(), box.top(), box.width(), box.height()};
}

QSize FacetStrip::sizeHint() const {
    return {int(std::ceil(rowLeft() + contentWidth())), int(std::ceil(_rowHeight))};
}

void FacetStrip::paintEvent(QPaintEvent*) {
    QPainter onWidget(this);
    // Drawn once per state: the directory scrolls over its cards strip by strip.
    _painted.paint(*this, onWidget, [this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(sectionLabelFont());
        painter.setPen(AppColors::textTertiary());
        // Laid out from the start edge, then mirrored for a right-to-left layout.
        const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
        painter.drawText(mirrored(QRectF(0, 0, _labelWidth, height())), start, labelFor(_facet).toUpper());
        const QRectF row = mirrored(QRectF(rowLeft(), 0, viewportWidth(), height()));
        // An empty row shows a hint cut to the row's width and ends the drawing here, without
        // pills or fades.
        if (_pills.isEmpty()) {
            QFont font = appFont(13);
            painter.setFont(font);
            painter.setPen(AppColors::textTertiary());
            painter.drawText(row, start,
                             QFontMetricsF(font).elidedText(l10n::tr(QStringLiteral("people_facet_empty")),
                                                            Qt::ElideRight, row.width()));
            return;
        }
        // The clip keeps scrolled pills from running over the label; restoring removes it again
        // before the fades are drawn.
        painter.save();
        painter.setClipRect(row);
        qreal x = rowLeft() - _offset;
        const qreal pillHeight = std::min<qreal>(_rowHeight, height());
        for (const Pill& pill : _pills) {
            const QRectF box = mirrored(QRectF(x, (height() - pillHeight) / 2, pill.width, pillHeight));
            // Pills scrolled wholly out of the row are not built or painted, but x still has to
            // move past them.
            if (box.intersects(row))
                answerPill(_facet, pill.label, !pill.shared, false).paint(painter, box);
            x += pill.width + kGap;
        }
        painter.restore();
        const QColor card = AppColors::cardBackground();
        // The card's own colour at zero alpha, so that only the opacity changes along the fade.
        QColor clear = card;
        clear.setAlpha(0);
        const auto edge = [&](int direction) {
            // The back end is on the left in a left-to-right layout and on the right otherwise.
            // The fade is solid at the outer side and clear toward the pills.
            const bool onLeft = (direction < 0) != (layoutDirection() == Qt::RightToLeft);
            const QRectF box = onLeft ? QRectF(row.left(), 0, kEdge, height())
                                      : QRectF(row.right() - kEdge, 0, kEdge, height());
            QLinearGradient fade(box.left(), 0, box.right(), 0);
            fade.setColorAt(onLeft ? 1 : 0, clear);
            fade.setColorAt(onLeft ? 0 : 1, card);
            painter.fillRect(box, fade);
            const QRectF arrow = arrowRect(direction);
            // Without the mouse over the strip there is no arrow, but the fade stays to mark the
            // clipped end.
            if (arrow.isEmpty())
                return;
            painter.setBrush(card);
            painter.setPen(QPen(AppColors::divider(), 1));
            painter.drawEllipse(arrow.adjusted(0.5, 0.5, -0.5, -0.5));
            paintPeopleGlyph(painter, onLeft ? PeopleGlyph::chevronStart : PeopleGlyph::chevronEnd,
                             QRectF(arrow.center() - QPointF(9, 9), QSizeF(18, 18)),
                             AppColors::textSecondary());
        };
        if (_canBack)
            edge(-1);
        if (_canOn)
            edge(1);
    });
}

void FacetStrip::changeEvent(QEvent* event) {
    // Mirroring and text depend on these, so the drawing kept from before no longer holds.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        _painted.forget();
    QWidget::changeEvent(event);
}

void FacetStrip::resizeEvent(QResizeEvent*) {
    // A wider strip has less to scroll: if the maximum falls from 168 to 68, a row at its end
    // moves to 68 and leaves no gap behind the last pill.
    _offset = std::clamp(_offset, 0.0, maxOffset());
    onMetrics();
}

void FacetStrip::enterEvent(QEnterEvent*) {
    _hovered = true;
    redraw();
}

void FacetStrip::leaveEvent(QEvent*) {
    _hovered = false;
    redraw();
}

// Presses with another button or on an empty row go to the base class, which ignores them so that
// the parent gets them.
void FacetStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || _pills.isEmpty())
        return QWidget::mousePressEvent(event);
    _dragFrom = event->position();
    _dragOffset = _offset;
    _dragged = false;
}

void FacetStrip::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragFrom)
        return QWidget::mouseMoveEvent(event);
    // Measured from the press and applied to the offset at that moment, so clamping at an end adds
    // no drift. From an offset of 50, a drag 20 to the left gives 70, or 30 in a right-to-left
    // layout.
    const qreal moved = event->position().x() - _dragFrom->x();
    // Up to 3 pixels still count as a click. Once passed, the press remains a drag even if the
    // mouse comes back.
    if (std::abs(moved) > 3)
        _dragged = true;
    if (_dragged)
        scrollTo(_dragOffset - (layoutDirection() == Qt::RightToLeft ? -moved : moved));
}

void FacetStrip::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the reset, so that a drag which ends over an arrow does not page as well.
    const bool dragged = _dragged;
    _dragFrom.reset();
    _dragged = false;
    if (dragged || event->button() != Qt::LeftButton)
        return;
    for (const int direction : {-1, 1})
        if (arrowRect(direction).contains(event->position())) {
            page(direction);
            return;
        }
}

void FacetStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : 0;
    if (step == 0 || maxOffset() <= 0)
        return QWidget::wheelEvent(event); // vertical wheels scroll the page
    // A step of 120 moves the row back by 60 pixels, and one of -120 moves it on by 60.
    scrollTo(_offset - step / 2.0);
    event->accept();
}

} // namespace belmiq
