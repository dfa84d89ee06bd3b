/*
 * Draws the reward views' small pictures as vector shapes, and holds two widgets that paint
 * themselves. The icon functions work in fractions of the box they are given, so one drawing
 * serves many sizes, and they save and restore the painter so that the caller's pen, brush and
 * transform survive. PaintedBox turns such a function into a widget by calling it on each paint.
 * QuestBar keeps one clamped fraction and derives its fill from the current width, so resizing
 * needs no extra state.
 */
#include "features/rewards/widgets/reward_paint.h"

#include "core/constants/app_colors.h"
#include "shared/banners/banner_catalog.h"
#include "shared/banners/banner_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace belmiq {

void paintTrophyIcon(QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = box.width();
    const qreal h = box.height();
    const QPointF o = box.topLeft();
    QPainterPath cup;
    cup.moveTo(o + QPointF(0.25 * w, 0.12 * h));
    cup.lineTo(o + QPointF(0.75 * w, 0.12 * h));
    // One curve runs down the right side to the bottom of the bowl at 0.6 of the height, and the
    // next mirrors it back up to the left rim.
    cup.cubicTo(o + QPointF(0.75 * w, 0.45 * h), o + QPointF(0.65 * w, 0.58 * h),
                o + QPointF(0.5 * w, 0.6 * h));
    cup.cubicTo(o + QPointF(0.35 * w, 0.58 * h), o + QPointF(0.25 * w, 0.45 * h),
                o + QPointF(0.25 * w, 0.12 * h));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(cup);
    // The stem starts at 0.58, slightly inside the bowl, so no gap shows between them; it ends at
    // 0.74, where the foot begins.
    painter.drawRect(QRectF(o + QPointF(0.46 * w, 0.58 * h), QSizeF(0.08 * w, 0.16 * h)));
    painter.drawRoundedRect(QRectF(o + QPointF(0.32 * w, 0.74 * h), QSizeF(0.36 * w, 0.1 * h)), 1, 1);
    // The handles scale with the box but never get thinner than 1: a 16-wide box would give 0.96
    // and uses 1, a 68-wide one gives 4.08.
    painter.setPen(QPen(colour, std::max<qreal>(1, 0.06 * w)));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 and sweeping 180 gives the left half for this handle; the next starts at -90 and gives
    // the right half.
    painter.drawArc(QRectF(o + QPointF(0.1 * w, 0.16 * h), QSizeF(0.3 * w, 0.24 * h)), 90 * 16, 180 * 16);
    painter.drawArc(QRectF(o + QPointF(0.6 * w, 0.16 * h), QSizeF(0.3 * w, 0.24 * h)), -90 * 16, 180 * 16);
    painter.restore();
}

void paintLockIcon(QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max<qreal>(1.2, box.width() * 0.11)));
    painter.setBrush(Qt::NoBrush);
    // Only the upper half of the ellipse is drawn. Its ends lie at 0.36 of the height (0.06 plus
    // half of 0.6), just above the body that starts at 0.42.
    painter.drawArc(QRectF(box.left() + box.width() * 0.28, box.top() + box.height() * 0.06,
                           box.width() * 0.44, box.height() * 0.6),
                    0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(box.left() + box.width() * 0.16, box.top() + box.height() * 0.42,
                                   box.width() * 0.68, box.height() * 0.5),
                            1.5, 1.5);
    painter.restore();
}

void paintChevron(QPainter& painter, const QRectF& box, const QColor& colour, bool pointsLeft) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c = box.center();
    const qreal d = box.width() * 0.18;
    // The sign flips x only, so both directions share the same points. In a box 20 wide d is 3.6:
    // the tip lies 3.6 to one side of the centre, the ends 3.6 to the other and 7.2 above and
    // below.
    const qreal s = pointsLeft ? -1 : 1;
    painter.drawPolyline(
        QPolygonF({c + QPointF(-d * s, -2 * d), c + QPointF(d * s, 0), c + QPointF(-d * s, 2 * d)}));
    painter.restore();
}

void paintVoucherGlyph(QPainter& painter, const QRectF& square) {
    const qreal size = square.width();
    const QSizeF swatch(0.62 * size, 0.42 * size);
    const char* ids[] = {"red", "yellow", "blue"};
    for (int i = 0; i < 3; ++i) {
        const BannerItem* item = bannerById(QString::fromLatin1(ids[i]));
        // An id the catalogue does not know leaves its place in the fan empty; the others keep
        // their angles. The skip comes before save(), so saves and restores stay paired.
        if (!item)
            continue;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = square.center();
        // The swatches turn about a point just below their lower edge (0.6 of the height from the
        // centre, the edge being at 0.5), which spreads their tops like held cards. The angles are
        // -0.32, 0 and 0.32 radians, about 18 degrees each way, and later swatches cover earlier
        // ones.
        const QPointF pivot = centre + QPointF(0, 0.6 * swatch.height());
        painter.translate(pivot);
        painter.rotate((i - 1) * 0.32 * 180.0 / M_PI);
        painter.translate(-pivot);
        const QRectF rect(centre - QPointF(swatch.width() / 2, swatch.height() / 2), swatch);
        QPainterPath clip;
        clip.addRoundedRect(rect, 0.05 * size, 0.05 * size);
        // Set after the rotation, so the rounded clip turns with its swatch.
        painter.setClipPath(clip);
        paintBanner(painter, rect, *item, 0);
        painter.restore();
    }
}

// The function must not be empty, since paintEvent calls it unchecked, and whatever it captures
// has to stay valid as long as the widget.
PaintedBox::PaintedBox(QSize size, Painter painter, QWidget* parent)
    : QWidget(parent)
    , _painter(std::move(painter)) {
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PaintedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    _painter(painter, QRectF(rect()));
}

QuestBar::QuestBar(double fraction, int height, QWidget* parent)
    : QWidget(parent)
    , _fraction(std::clamp(fraction, 0.0, 1.0)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QuestBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal r = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::onSurfaceAlpha(0.08));
    painter.drawRoundedRect(track, r, r);
    // Nothing is drawn at zero, so an untouched quest shows the bare track.
    if (_fraction <= 0)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal w = track.width() * _fraction;
    // The fill grows from the start side: a quarter of a 200-wide track covers 0 to 50, or 150 to
    // 200 from right to left. The gradient swaps its ends likewise and spans the fill, not the
    // track, so its lighter end is at the tip at any fraction.
    const QRectF fill(rtl ? track.right() - w : track.left(), track.top(), w, track.height());
    QLinearGradient gradient(rtl ? fill.topRight() : fill.topLeft(), rtl ? fill.topLeft() : fill.topRight());
    gradient.setColorAt(0, AppColors::primary());
    gradient.setColorAt(1, AppColors::primaryLight());
    painter.setBrush(gradient);
    painter.drawRoundedRect(fill, r, r);
}

} // namespace belmiq
