#pragma once

#include "core/theme/theme_palette.h"

#include <QColor>
#include <QList>

#include <optional>

namespace belmiq {

// The colours every view reads, from the active palette (dark or light side).
// Text colours go through a contrast solver so they stay readable on the
// surfaces they are drawn on.
class AppColors {
public:
    static const ThemePalette& palette();
    static void setPalette(const ThemePalette& palette);
    static bool isLight() { return palette().isLight(); }

    static QColor primary() { return palette().primary; }
    static QColor primaryDark() { return palette().primaryDark; }
    static QColor primaryLight() { return palette().primaryLight; }
    static QColor secondary() { return palette().secondary; }
    static QColor background() { return palette().background; }
    static QColor panelBackground() { return palette().panelBackground; }
    static QColor cardBackground() { return palette().cardBackground; }
    static QColor divider() { return palette().divider; }
    static QColor dividerLight() { return palette().dividerLight; }
    static QColor inputFill() { return palette().inputFill; }
    static QColor deepBackground() { return palette().deepBackground; }

    static QColor onSurface();
    static QColor onSurface70();
    static QColor onSurface60();
    static QColor onSurface54();
    static QColor onSurface38();
    static QColor onSurface30();
    static QColor onSurface24();
    static QColor onSurface12();
    static QColor onSurface10();
    // Foreground at alpha a; light palettes raise alphas from 0.2 up so faint text stays visible.
    static QColor onSurfaceAlpha(double a);
    // Chat's faint secondary text (times, bot names, interaction lines): the plain foreground at 38 %.
    static QColor onSurfaceFaint() { return onSurfaceAlpha(0.38); }
    static QColor voiceWashSubtitle() { return onSurfaceAlpha(0.8); }

    static QColor hover();
    static QColor selected();
    static QColor selectedBorder();
    // The surfaces text is drawn on, which the solved text colours must read against.
    static QList<QColor> textGrounds();

    static QColor textSecondary();
    static QColor textSecondaryHigh();
    static QColor textBright();
    static QColor textTertiary();

    // Gold that reads on a dark surface in either theme (the notice bar is dark in both).
    static QColor goldOnDark() { return 0xFFE8C98A; }
    static QColor goldText() { return pick(goldOnDark(), 0xFF6B4F14); }
    static QColor danger() { return pick(0xFFF44336, 0xFFB42318); }
    static QColor dangerSoft() { return pick(0xFFE57373, 0xFFA8231C); }
    static QColor dangerFill() { return pick(0xFFF44336, 0xFFD92D20); }
    static QColor warnFill() { return pick(0xFFEF6C00, 0xFFC2410C); }
    static QColor success() { return pick(0xFF10B981, 0xFF035E44); }
    static QColor slab();

    static QColor statusText(const QColor& c);
    static QColor roleText(const QColor& c);
    static QColor roleFill(const QColor& c);
    static QColor pillText(const QColor& c);
    // Text on a fill of colour c: white, or in light palettes the darker of white
    // and the foreground when that reads better (a tie keeps white).
    static QColor onFill(const std::optional<QColor>& c);
    static QColor pick(const QColor& dark, const QColor& light) { return isLight() ? light : dark; }
    static QColor glowPrimary(double a);
    static QColor guestBadgeFill();
    static QColor guestBadgeText();

    // c moved in lightness (darker in light palettes, lighter in dark ones) until
    // its contrast against every ground reaches target; the grounds default to
    // textGrounds(). Results are memoised for the current palette.
    static QColor readable(const QColor& c, double target, const std::optional<QList<QColor>>& on = std::nullopt);
};

} // namespace belmiq
