#pragma once

#include <QFont>
#include <QStringList>

namespace belmiq {

// The application's typeface and, for glyphs it lacks, the fallbacks: Arabic script, and Han,
// Kana and Hangul in one family. Text in any of them never sends the text engine searching the
// system's fonts for one that draws it.
inline constexpr char kAppFontFamily[] = "Inter";
inline constexpr char kAppFallbackFontFamily[] = "Noto Sans Arabic";
inline constexpr char kAppCjkFontFamily[] = "Noto Sans CJK SC";

QStringList appFontFamilies();

// Inter with its fallback at a size in logical pixels.
QFont appFont(qreal pixelSize);

// Makes the families available. Installed fonts come through fontconfig; when a family is
// still missing its files are added from the system font folders. Returns whether all of them
// are available afterwards.
bool loadAppFonts();

} // namespace belmiq
