/*
 * Computes both colours per call: parchment text by light or dark palette, the border from the
 * primary dark colour.
 */
#include "features/dnd/dnd_theme.h"

#include "core/constants/app_colors.h"

namespace belmiq {

QColor DndColors::parchment() {
    return AppColors::isLight() ? QColor::fromRgba(0xFF4A3F2E) : QColor::fromRgba(0xFFD8D0C0);
}

DndBorder DndColors::goldBorder() {
    QColor color = AppColors::primaryDark();
    color.setAlphaF(0.6f);
    return {color, 1};
}

} // namespace belmiq
