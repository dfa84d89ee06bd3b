/*
 * Collects the active theme's colours at the time of the call, so a palette made earlier keeps its
 * old colours, while its role function asks AppColors when invoked.
 */
#include "core/theme/markup_colors.h"

#include "core/constants/app_colors.h"

namespace belmiq {

MarkupPalette currentMarkupPalette() {
    return {AppColors::isLight(),
            AppColors::primary(),
            AppColors::primaryLight(),
            AppColors::deepBackground(),
            AppColors::divider(),
            AppColors::textSecondary(),
            [](const QColor& role) { return AppColors::roleText(role); }};
}

} // namespace belmiq
