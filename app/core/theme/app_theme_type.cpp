/*
 * Maps themes to names and back. The reverse lookup compares with the forward mapping, so a new
 * theme needs both a switch case and an entry in kAppThemeTypes; unknown names give nullopt.
 */
#include "core/theme/app_theme_type.h"

namespace belmiq {

QString appThemeTypeName(AppThemeType type) {
    switch (type) {
    case AppThemeType::pink: return QStringLiteral("pink");
    case AppThemeType::black: return QStringLiteral("black");
    case AppThemeType::blue: return QStringLiteral("blue");
    case AppThemeType::green: return QStringLiteral("green");
    case AppThemeType::gold: return QStringLiteral("gold");
    }
    return {};
}

std::optional<AppThemeType> appThemeTypeFromName(const QString& name) {
    for (AppThemeType type : kAppThemeTypes) {
        if (appThemeTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

} // namespace belmiq
