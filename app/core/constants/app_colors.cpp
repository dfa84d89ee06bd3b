/*
 * Derives the interface colours from one active palette, computing them again on each call so that
 * a setPalette takes effect at the next request. Text colours mostly pass through readable, which
 * shifts a colour's lightness until it contrasts enough with the backgrounds it may sit on. Those
 * backgrounds come from textGrounds, or from a wider or tinted list for role names and guest
 * badges. Because solving is iterative, results are remembered until the palette changes.
 */
#include "core/constants/app_colors.h"

#include "core/theme/color_math.h"
#include "core/theme/hsl_color.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace belmiq {

namespace {

const QColor kLightForeground = QColor::fromRgb(0xFF1E1F22);

ThemePalette& activePalette() {
    static ThemePalette palette = paletteFor(AppThemeType::black);
    return palette;
}

// Light and dark themes take separate alphas, so one can be tuned without moving the other.
QColor foregroundAt(double darkAlpha, double lightAlpha) {
    return AppColors::isLight() ? withAlpha(kLightForeground, lightAlpha) : withAlpha(Qt::white, darkAlpha);
}

// Moves the lightness in steps of 0.01, darker on a light theme and lighter on a dark one, until
// the target holds on every ground. A colour that already passes comes back unchanged apart from
// being made opaque. The target is not guaranteed: when lightness would leave 0 to 1, the last
// colour reached is returned.
QColor solve(const QColor& c, const QList<QColor>& grounds, double target) {
    const double step = AppColors::isLight() ? -0.01 : 0.01;
    HslColor hsl = HslColor::fromColor(opaque(c));
    QColor current = opaque(c);
    while (true) {
        // The lowest ratio decides: with 5.1 on one ground and 4.2 on another, a target of 4.5 is
        // not met yet. An empty list leaves this infinite, so the colour passes at once.
        double worst = std::numeric_limits<double>::infinity();
        for (const QColor& ground : grounds)
            worst = std::min(worst, contrastRatio(current, ground));
        if (worst >= target)
            return current;
        const double lightness = hsl.lightness + step;
        if (lightness < 0.0 || lightness > 1.0)
            return current;
        hsl.lightness = lightness;
        current = hsl.toColor();
    }
}

// Memoised solver results, valid for one palette.
struct ReadableCache {
    ThemePalette palette;
    QHash<QByteArray, QColor> results;
};

// Packs the raw bytes of colour, target and grounds. The single 'd' stands for the default grounds
// and gives 13 bytes, a length that explicit grounds of 4 bytes each after the first 12 cannot
// produce, so the two forms do not collide.
QByteArray cacheKey(const QColor& c, double target, const std::optional<QList<QColor>>& on) {
    QByteArray key;
    const auto append = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    append(c.rgba());
    append(target);
    if (on) {
        for (const QColor& ground : *on)
            append(ground.rgba());
    } else {
        key.append('d');
    }
    return key;
}

// Takes the primary's hue at a low saturation but keeps the grey's own lightness.
QColor tintedGrey(const QColor& c) {
    HslColor hsl = HslColor::fromColor(c);
    hsl.hue = HslColor::fromColor(AppColors::primary()).hue;
    hsl.saturation = 0.12;
    return hsl.toColor();
}

// Adds the role's own tint at 0.15 and 0.30 over three surfaces, because role text also sits on a
// fill of its own colour; 0.15 is the alpha roleFill uses.
QList<QColor> roleGrounds(const QColor& c) {
    QList<QColor> grounds = AppColors::textGrounds();
    for (const QColor& surface : {AppColors::panelBackground(), AppColors::background(), AppColors::cardBackground()}) {
        grounds.append(blendOver(withAlpha(c, 0.15), surface));
        grounds.append(blendOver(withAlpha(c, 0.30), surface));
    }
    return grounds;
}

} // namespace

const ThemePalette& AppColors::palette() {
    return activePalette();
}

void AppColors::setPalette(const ThemePalette& palette) {
    activePalette() = palette;
}

QColor AppColors::onSurface() { return foregroundAt(1.0, 1.0); }
// On a dark theme the number in the name is the rounded percentage: 0xB3 / 255 is about 0.70.
QColor AppColors::onSurface70() { return foregroundAt(0xB3 / 255.0, 0.82); }
QColor AppColors::onSurface60() { return foregroundAt(0x99 / 255.0, 0.76); }
QColor AppColors::onSurface54() { return foregroundAt(0x8A / 255.0, 0.70); }
QColor AppColors::onSurface38() { return foregroundAt(0x61 / 255.0, 0.56); }
QColor AppColors::onSurface30() { return foregroundAt(0x4D / 255.0, 0.45); }
QColor AppColors::onSurface24() { return foregroundAt(0x3D / 255.0, 0.30); }
QColor AppColors::onSurface12() { return foregroundAt(0x1F / 255.0, 0.12); }
QColor AppColors::onSurface10() { return foregroundAt(0x1A / 255.0, 0.09); }

QColor AppColors::onSurfaceAlpha(double a) {
    if (!isLight())
        return withAlpha(Qt::white, a);
    // On a light theme, alphas from 0.2 up are strengthened: 0.5 becomes 0.59, and 0.9 would give
    // 1.03 and is clamped to 1. Fainter ones pass unchanged.
    return withAlpha(kLightForeground, a < 0.2 ? a : std::clamp(a * 1.1 + 0.04, 0.0, 1.0));
}

QColor AppColors::hover() {
    return isLight() ? withAlpha(kLightForeground, 0.06) : panelBackground();
}

QColor AppColors::selected() {
    return withAlpha(secondary(), isLight() ? 0.16 : 0.12);
}

QColor AppColors::selectedBorder() {
    return withAlpha(secondary(), isLight() ? 0.45 : 0.18);
}

QList<QColor> AppColors::textGrounds() {
    const QColor panel = panelBackground();
    // The selected and hover colours are flattened over the panel, so contrast is measured against
    // what is actually seen there.
    return {background(), panel, cardBackground(), inputFill(), deepBackground(),
            blendOver(selected(), panel), blendOver(hover(), panel)};
}

QColor AppColors::textSecondary() {
    return isLight() ? readable(tintedGrey(0xFF5C5E66), 5.5) : readable(0xFF9E9E9E, 4.5);
}

QColor AppColors::textSecondaryHigh() {
    return isLight() ? readable(0xFF4E5058, 7) : readable(0xFFBDBDBD, 4.5);
}

QColor AppColors::textBright() {
    return isLight() ? readable(0xFF3A3C42, 8) : readable(0xFFE0E0E0, 4.5);
}

QColor AppColors::textTertiary() {
    return isLight() ? readable(tintedGrey(0xFF666971), 4.8) : readable(0xFF757575, 4.5);
}

QColor AppColors::slab() {
    return isLight() ? inputFill() : QColor::fromRgb(0xFF424242);
}

QColor AppColors::statusText(const QColor& c) {
    // Only a light theme adjusts the colour; a dark one shows it exactly as given.
    return isLight() ? readable(c, 4.5) : c;
}

QColor AppColors::roleText(const QColor& c) {
    return readable(opaque(c), 4.5, roleGrounds(c));
}

QColor AppColors::roleFill(const QColor& c) {
    return withAlpha(c, 0.15);
}

QColor AppColors::pillText(const QColor& c) {
    return isLight() ? roleText(c) : c;
}

QColor AppColors::onFill(const std::optional<QColor>& c) {
    const QColor white = Qt::white;
    // A missing fill, or any fill on a dark theme, gets white. Otherwise the foreground with the
    // higher contrast wins, and a tie goes to white.
    if (!isLight() || !c)
        return white;
    return contrastRatio(kLightForeground, *c) > contrastRatio(white, *c) ? kLightForeground : white;
}

QColor AppColors::glowPrimary(double a) {
    return withAlpha(primary(), a);
}

QColor AppColors::guestBadgeFill() {
    return withAlpha(primary(), 0.18);
}

QColor AppColors::guestBadgeText() {
    const QColor badge = guestBadgeFill();
    QList<QColor> grounds;
    // The badge fill is translucent, so its final colour depends on what lies beneath; the text
    // must hold on each of those blends.
    for (const QColor& ground : textGrounds())
        grounds.append(blendOver(badge, ground));
    return readable(primaryLight(), 4.5, grounds);
}

// Returns the remembered result for the same colour, target and grounds, or solves and stores it.
// Leaving out the grounds means textGrounds.
QColor AppColors::readable(const QColor& c, double target, const std::optional<QList<QColor>>& on) {
    static ReadableCache cache;
    // Default grounds are not part of the key and the solving direction depends on the theme, so
    // results from another palette would be wrong here and are dropped first.
    if (!(cache.palette == palette())) {
        cache.palette = palette();
        cache.results.clear();
    }
    const QByteArray key = cacheKey(c, target, on);
    const auto it = cache.results.constFind(key);
    if (it != cache.results.constEnd())
        return it.value();
    const QColor result = solve(c, on ? *on : textGrounds(), target);
    cache.results.insert(key, result);
    return result;
}

} // namespace belmiq
