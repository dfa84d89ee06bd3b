#pragma once

#include "core/theme/app_theme_type.h"
#include "core/theme/brightness.h"

#include <QColor>

namespace belmiq {

// The colours of one theme variant.
struct ThemePalette {
    QColor primary;         // accent, button fills
    QColor primaryDark;     // end of the primary button gradient
    QColor primaryLight;    // lighter accent (dark variants) or the highest-contrast accent (light)
    QColor secondary;       // selection tints, progress
    QColor background;      // page
    QColor panelBackground; // app bar, surfaces
    QColor cardBackground;  // cards, dialogs, chips, tooltips, input fill
    QColor divider;         // dividers, outlines, input borders
    QColor inputFill;       // input-like surfaces
    QColor deepBackground;  // deepest layer
    QColor dividerLight;    // subtle dividers
    Brightness brightness = Brightness::dark;

    bool isLight() const { return brightness == Brightness::light; }
    bool operator==(const ThemePalette&) const = default;
};

// The built-in palette of a theme.
ThemePalette paletteFor(AppThemeType type, bool light = false);

// A custom palette from two user colours.
ThemePalette derivePalette(const QColor& primary, const QColor& secondary, bool light = false);

} // namespace belmiq
