#include "core/theme/theme_palette.h"

#include "core/theme/color_math.h"
#include "core/theme/hsl_color.h"

#include <algorithm>

namespace belmiq {

namespace {

// Field order of ThemePalette, without the brightness.
using PaletteRow = std::array<QRgb, 11>;

ThemePalette fromRow(const PaletteRow& row, Brightness brightness) {
    const auto c = [&](int i) { return QColor::fromRgb(row[std::size_t(i)]); };
    return {c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9), c(10), brightness};
}

constexpr std::array<PaletteRow, 5> kDarkRows{{
    {0xFFE91E8C, 0xFFBE176C, 0xFFF472B6, 0xFFF472B6, 0xFF1C1419, 0xFF281E24, 0xFF32262D, 0xFF4E3D46, 0xFF2A2026, 0xFF120D10, 0xFF3E3238},
    {0xFF8445EE, 0xFF6B33CC, 0xFFA372F2, 0xFF0ABCEA, 0xFF0A0A0C, 0xFF121214, 0xFF18181C, 0xFF2A2A32, 0xFF0F0F14, 0xFF000000, 0xFF1E1E24},
    {0xFF3B82F6, 0xFF2563EB, 0xFF60A5FA, 0xFF60A5FA, 0xFF0F1729, 0xFF1E293B, 0xFF263548, 0xFF334155, 0xFF1E293B, 0xFF0A0F1A, 0xFF334155},
    {0xFF10B981, 0xFF059669, 0xFF34D399, 0xFF34D399, 0xFF0F1814, 0xFF1A241E, 0xFF243028, 0xFF2D3D34, 0xFF1A241E, 0xFF080C0A, 0xFF2D3D34},
    {0xFFC9A66B, 0xFF8A7A55, 0xFFE8C98A, 0xFFE8C98A, 0xFF15130F, 0xFF1E1B15, 0xFF24201A, 0xFF3A3328, 0xFF1A1712, 0xFF0E0C09, 0xFF2A251D},
}};

// Light variants: background and cardBackground are white in all five.
constexpr std::array<PaletteRow, 5> kLightRows{{
    {0xFFC2177A, 0xFF9D1262, 0xFFB0166F, 0xFFB0166F, 0xFFFFFFFF, 0xFFF6F4F5, 0xFFFFFFFF, 0xFFD9D3D6, 0xFFEEEBED, 0xFFE6E2E4, 0xFFE6E2E4},
    {0xFF7C3AED, 0xFF5B21B6, 0xFF6D28D9, 0xFF0369A1, 0xFFFFFFFF, 0xFFF2F3F5, 0xFFFFFFFF, 0xFFD4D7DC, 0xFFEBEDEF, 0xFFE3E5E8, 0xFFE3E5E8},
    {0xFF2563EB, 0xFF1E40AF, 0xFF1D4ED8, 0xFF1D4ED8, 0xFFFFFFFF, 0xFFF2F4F7, 0xFFFFFFFF, 0xFFD0D6DF, 0xFFEAEEF2, 0xFFE1E6EC, 0xFFE1E6EC},
    {0xFF047857, 0xFF065F46, 0xFF03694C, 0xFF03694C, 0xFFFFFFFF, 0xFFF2F5F3, 0xFFFFFFFF, 0xFFCFD8D2, 0xFFEAEFEC, 0xFFE1E8E3, 0xFFE1E8E3},
    {0xFF8A6A2F, 0xFF6B5122, 0xFF7A5C1E, 0xFF7A5C1E, 0xFFFFFFFF, 0xFFF6F4EF, 0xFFFFFFFF, 0xFFD9D3C6, 0xFFEEEBE4, 0xFFE6E2D9, 0xFFE6E2D9},
}};

QColor shiftLightness(const QColor& c, double delta, double min, double max) {
    const HslColor hsl = HslColor::fromColor(c);
    return hsl.withLightness(std::clamp(hsl.lightness + delta, min, max)).toColor();
}

ThemePalette deriveDarkPalette(const QColor& primary, const QColor& secondary) {
    ThemePalette p;
    p.primary = primary;
    p.secondary = secondary;
    p.primaryDark = shiftLightness(primary, -0.1, 0.15, 0.9);
    p.primaryLight = shiftLightness(primary, 0.1, 0.2, 0.92);
    p.deepBackground = tint(primary, 0.2, 0.045);
    p.background = tint(primary, 0.2, 0.085);
    p.inputFill = tint(primary, 0.2, 0.115);
    p.panelBackground = tint(primary, 0.2, 0.12);
    p.cardBackground = tint(primary, 0.2, 0.155);
    p.dividerLight = tint(primary, 0.18, 0.19);
    p.divider = tint(primary, 0.16, 0.22);
    p.brightness = Brightness::dark;
    return p;
}

ThemePalette deriveLightPalette(const QColor& primary, const QColor& secondary) {
    const QColor ground = tint(primary, 0.08, 0.955);
    ThemePalette p;
    p.panelBackground = ground;
    p.background = Qt::white;
    p.cardBackground = Qt::white;
    p.primary = darkenToContrast(primary, ground, 4.8);
    p.primaryDark = shiftLightness(p.primary, -0.1, 0.08, 0.9);
    p.primaryLight = darkenToContrast(primary, ground, 6);
    p.secondary = darkenToContrast(secondary, ground, 4.8);
    p.deepBackground = tint(primary, 0.08, 0.895);
    p.inputFill = tint(primary, 0.08, 0.925);
    p.dividerLight = tint(primary, 0.08, 0.895);
    p.divider = tint(primary, 0.08, 0.84);
    p.brightness = Brightness::light;
    return p;
}

} // namespace

ThemePalette paletteFor(AppThemeType type, bool light) {
    const auto index = std::size_t(type);
    return light ? fromRow(kLightRows[index], Brightness::light) : fromRow(kDarkRows[index], Brightness::dark);
}

ThemePalette derivePalette(const QColor& primary, const QColor& secondary, bool light) {
    return light ? deriveLightPalette(primary, secondary) : deriveDarkPalette(primary, secondary);
}

} // namespace belmiq
