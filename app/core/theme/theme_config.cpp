#include "core/theme/theme_config.h"

#include <QStringList>

#include <algorithm>

namespace belmiq {

namespace {

QString encodeColor(const QColor& c) {
    return QStringLiteral("%1").arg(c.rgba(), 8, 16, QLatin1Char('0'));
}

// The low 32 bits of a hexadecimal number as AARRGGBB, so six digits give a
// fully transparent colour.
std::optional<QColor> decodeColor(const QString& text) {
    const bool hexDigitsOnly = std::all_of(text.begin(), text.end(), [](QChar ch) {
        const QChar lower = ch.toLower();
        return (lower >= u'0' && lower <= u'9') || (lower >= u'a' && lower <= u'f');
    });
    bool ok = false;
    const qulonglong value = hexDigitsOnly ? text.toULongLong(&ok, 16) : 0;
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

} // namespace

AppThemeConfig AppThemeConfig::builtIn(AppThemeType preset) {
    AppThemeConfig config;
    config._preset = preset;
    return config;
}

AppThemeConfig AppThemeConfig::custom(const QColor& primary, const QColor& secondary) {
    AppThemeConfig config;
    config._customPrimary = primary;
    config._customSecondary = secondary;
    return config;
}

ThemePalette AppThemeConfig::resolve(bool light) const {
    if (_preset)
        return paletteFor(*_preset, light);
    return derivePalette(*_customPrimary, *_customSecondary, light);
}

QString AppThemeConfig::encode() const {
    if (_preset)
        return appThemeTypeName(*_preset);
    return QStringLiteral("custom:") + encodeColor(*_customPrimary) + u':' + encodeColor(*_customSecondary);
}

AppThemeConfig AppThemeConfig::decode(const std::optional<QString>& text) {
    const AppThemeConfig fallback = builtIn(AppThemeType::black);
    if (!text)
        return fallback;
    if (text->startsWith(QStringLiteral("custom:"))) {
        const QStringList parts = text->split(u':');
        if (parts.size() != 3)
            return fallback;
        const std::optional<QColor> primary = decodeColor(parts[1]);
        const std::optional<QColor> secondary = decodeColor(parts[2]);
        if (!primary || !secondary)
            return fallback;
        return custom(*primary, *secondary);
    }
    const std::optional<AppThemeType> preset = appThemeTypeFromName(*text);
    return builtIn(preset.value_or(AppThemeType::black));
}

} // namespace belmiq
