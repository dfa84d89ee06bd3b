#pragma once

#include <QFont>
#include <QStringList>

namespace belmiq {

// The application's typeface and, for glyphs it lacks (Arabic script above all), the fallback.
inline constexpr char kAppFontFamily[] = "Inter";
inline constexpr char kAppFallbackFontFamily[] = "Noto Sans Arabic";

QStringList appFontFamilies();

// Inter with its fallback at a size in logical pixels.
QFont appFont(qreal pixelSize);

// Makes both families available. Installed fonts come through fontconfig; when
// a family is still missing its files are added from the system font folders.
// Returns whether both families are available afterwards.
bool loadAppFonts();

} // namespace belmiq
