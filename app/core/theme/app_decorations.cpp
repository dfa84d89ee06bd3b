/*
 * Makes border, shadow and gradient values from palette colours and keeps no state between calls.
 * The gradients all go through one helper that spaces their colours evenly over a unit box, so the
 * same value fits a box of any size.
 */
#include "core/theme/app_decorations.h"

#include "core/constants/app_colors.h"
#include "core/theme/color_math.h"

namespace belmiq {

namespace {

QLinearGradient gradient(QPointF from, QPointF to, const QList<QColor>& colors) {
    QLinearGradient result(from, to);
    result.setCoordinateMode(QGradient::ObjectBoundingMode);
    // Three colours land at 0, 0.5 and 1. A single colour is placed at 0, since the division would
    // otherwise be by zero.
    for (qsizetype i = 0; i < colors.size(); ++i)
        result.setColorAt(colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1), colors[i]);
    return result;
}

// A box alignment (-1..1 on both axes) as an object-bounding point (0..1).
QPointF fromAlignment(double x, double y) {
    // (-1, -1) becomes (0, 0) and (0.5, 1) becomes (0.75, 1).
    return {(x + 1.0) / 2.0, (y + 1.0) / 2.0};
}

} // namespace

BorderSpec AppDecorations::borderSubtle() {
    return {1.0, AppColors::divider()};
}

BorderSpec AppDecorations::borderGlow(const QColor& c) {
    return {1.5, withAlpha(c, 0.5)};
}

QList<BoxShadow> AppDecorations::glowPrimary() {
    return {{withAlpha(AppColors::primary(), 0.25), {0, 0}, 12}};
}

QList<BoxShadow> AppDecorations::cardWithGlow(const QColor& c) {
    return {{QColor(0, 0, 0, 0x40), {0, 4}, 12}, {withAlpha(c, 0.25), {0, 0}, 16}};
}

QLinearGradient AppDecorations::primaryButtonGradient() {
    return gradient({0, 0}, {1, 1}, {AppColors::primary(), AppColors::primaryDark()});
}

QLinearGradient AppDecorations::surfaceGradient() {
    return gradient({0, 0}, {0, 1}, {AppColors::panelBackground(), AppColors::background()});
}

QLinearGradient AppDecorations::cardGradient() {
    return gradient({0, 0}, {1, 1}, {AppColors::onSurfaceAlpha(8.0 / 255.0), AppColors::onSurfaceAlpha(0)});
}

QLinearGradient AppDecorations::voiceWash(double t) {
    const bool light = AppColors::isLight();
    const QColor base = light ? AppColors::background() : AppColors::deepBackground();
    // Scales both tints down on a light palette: at t = 1 the primary alpha of 0.44 becomes 0.44 *
    // 0.16, about 0.07.
    const double k = light ? 0.16 : 1.0;
    const QColor first =
        light ? AppColors::background() : lerpColor(AppColors::panelBackground(), AppColors::inputFill(), t);
    const QColor second = blendOver(withAlpha(AppColors::primary(), (0.3 + 0.14 * t) * k), base);
    const QColor third = blendOver(withAlpha(AppColors::secondary(), (0.2 + 0.1 * t) * k), base);
    // As t goes from 0 to 1 the end point slides along the bottom edge from x = 0.75 to the right
    // corner, while the start stays at the top left.
    return gradient(fromAlignment(-1, -1), fromAlignment(0.5 + 0.5 * t, 1), {first, second, third});
}

} // namespace belmiq
