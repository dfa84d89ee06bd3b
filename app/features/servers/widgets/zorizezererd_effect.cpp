/*
 * Draws the gold ring and badge of a server card from a phase v that the caller supplies, so no
 * clock or other state is kept here. paintBorder lays a turning highlight over a fixed ring, while
 * paintBadge asks glintPosition whether a glint is due. badgeSize gives the pill its size
 * beforehand, since it and paintBadge rely on the same margins and font.
 */
#include "features/servers/widgets/zorizezererd_effect.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "features/servers/widgets/server_glyphs.h"

#include <QApplication>
#include <QConicalGradient>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>

namespace belmiq::zorizezererd {

namespace {

QFont badgeFont() {
    QFont font = appFont(10);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

} // namespace

QColor gold() {
    return QColor(0xFFE8C98A);
}

QList<Glow> superchargedGlow(bool hovered) {
    if (hovered)
        return {{withAlpha(gold(), 0.42), 24, 1.5}, {withAlpha(AppColors::primary(), 0.30), 30, 0}};
    return {{withAlpha(gold(), 0.30), 18, 0.5}, {withAlpha(AppColors::primary(), 0.20), 30, 0}};
}

void paintBorder(QPainter& painter, const QRectF& area, double v, double radius, double strokeWidth) {
    const double half = strokeWidth / 2;
    const QRectF ring = area.adjusted(half, half, -half, -half);
    // The radius shrinks with the inset to keep the corners concentric: 16 with a stroke of 2
    // gives 15. A radius below half the stroke ends at 0, not below it.
    const double corner = std::max(0.0, radius - half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(QColor(0xFFC9A66B), 0.60), 2));
    painter.drawRoundedRect(ring, corner, corner);
    // Qt's conical gradient runs counter-clockwise from its angle; the highlight travels
    // clockwise on screen, so the stops are laid out mirrored.
    QConicalGradient sweep(area.center(), -v * 360.0);
    const struct {
        double at;
        QColor color;
    } stops[] = {
        {0.00, Qt::transparent}, {0.08, AppColors::primary()}, {0.16, gold()},         {0.20, Qt::white},
        {0.24, gold()},          {0.34, Qt::transparent},      {1.00, Qt::transparent}};
    // Mirroring puts the white stop 0.20 at 0.80, which is 72 degrees clockwise from three o'clock
    // when v is 0 and 162 when v is 0.25. Both ends are transparent, so the seam does not show.
    for (const auto& stop : stops)
        sweep.setColorAt(1.0 - stop.at, stop.color);
    painter.setPen(QPen(QBrush(sweep), 2.5));
    painter.drawRoundedRect(ring, corner, corner);
    painter.restore();
}

QSizeF badgeSize(const QString& label) {
    const QFontMetricsF metrics(badgeFont());
    // Margin 6, bolt 13, gap 3, text, margin 9: a label 40 wide needs 71. These numbers must
    // change together with those in paintBadge, or the label no longer fits its rectangle.
    return {6 + 13 + 3 + metrics.horizontalAdvance(label) + 9, std::max(13.0, metrics.height()) + 6};
}

std::optional<double> glintPosition(double v, bool rightToLeft) {
    if (v >= 0.2)
        return std::nullopt;
    // The centre runs from -0.4 at v 0 through 0.5 at 0.1 towards 1.4, so it starts and ends
    // outside the pill.
    const double t = v / 0.2 * 1.8 - 0.4;
    return rightToLeft ? 1 - t : t;
}

void paintBadge(QPainter& painter, const QRectF& pill, const QString& label, double v, bool rightToLeft) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(shape, QColor(0, 0, 0, int(0.58 * 255)));
    painter.setPen(QPen(withAlpha(gold(), 0.75), 1));
    painter.drawPath(shape);
    const double start = rightToLeft ? pill.right() - 6 - 13 : pill.left() + 6;
    paintServerGlyph(painter, ServerGlyph::bolt, QRectF(start, pill.center().y() - 6.5, 13, 13), gold());
    painter.setFont(badgeFont());
    painter.setPen(gold());
    const QRectF text =
        rightToLeft
            ? QRectF(pill.left() + 9, pill.top(), pill.width() - 9 - 6 - 13 - 3, pill.height())
            : QRectF(pill.left() + 6 + 13 + 3, pill.top(), pill.width() - 6 - 13 - 3 - 9, pill.height());
    painter.drawText(text, Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), label);
    if (const std::optional<double> t = glintPosition(v, rightToLeft)) {
        // The clip is set before the painter moves and turns, so it stays on the upright pill
        // while only the band tilts. It comes after the label, letting the light pass over the
        // text.
        painter.setClipPath(shape);
        const double h = pill.height();
        const double x = pill.left() + *t * pill.width();
        const QRectF band(x - 1.6 * h, pill.top(), 3.2 * h, h);
        painter.translate(band.center());
        painter.rotate(0.35 * 180 / M_PI);
        QLinearGradient light(QPointF(-band.width() / 2, 0), QPointF(band.width() / 2, 0));
        light.setColorAt(0, QColor(255, 255, 255, 0));
        light.setColorAt(0.5, QColor(255, 255, 255, int(0.7 * 255)));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        // Twice the pill's height lets the tilted band still reach the top and bottom edges.
        painter.fillRect(QRectF(-band.width() / 2, -band.height(), band.width(), band.height() * 2), light);
    }
    painter.restore();
}

bool animationsReduced() {
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

} // namespace belmiq::zorizezererd
