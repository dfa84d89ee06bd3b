#pragma once

#include <QString>

#include <array>
#include <optional>

namespace belmiq {

// The built-in colour themes, in the order the settings list them.
enum class AppThemeType { pink, black, blue, green, gold };

inline constexpr std::array<AppThemeType, 5> kAppThemeTypes{
    AppThemeType::pink, AppThemeType::black, AppThemeType::blue, AppThemeType::green, AppThemeType::gold};

QString appThemeTypeName(AppThemeType type);
std::optional<AppThemeType> appThemeTypeFromName(const QString& name);

} // namespace belmiq
