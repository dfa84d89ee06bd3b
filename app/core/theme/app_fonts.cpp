#include "core/theme/app_fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QThread>

namespace belmiq {

namespace {

struct FontFiles {
    const char* family;
    QStringList paths;
};

const QList<FontFiles>& fontFiles() {
    static const QList<FontFiles> files{
        {kAppFontFamily,
         {QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf"),
          QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Medium.otf"),
          QStringLiteral("/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"),
          QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Bold.otf"),
          QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Italic.otf")}},
        {kAppFallbackFontFamily,
         {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"),
          QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf")}},
        {kAppCjkFontFamily,
         {QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
          QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")}},
    };
    return files;
}

} // namespace

QStringList appFontFamilies() {
    return {QString::fromLatin1(kAppFontFamily), QString::fromLatin1(kAppFallbackFontFamily),
            QString::fromLatin1(kAppCjkFontFamily)};
}

namespace {

QFont madeAppFont(qreal pixelSize) {
    QFont font(QString::fromLatin1(kAppFontFamily));
    font.setFamilies(appFontFamilies());
    // Sizes are given in logical pixels; points keep fractional sizes such as 12.5.
    font.setPointSizeF(pixelSize * 0.75);
    return font;
}

} // namespace

QFont appFont(qreal pixelSize) {
    // Copies of one font share the font engine it resolved, so text measured or drawn in a copy
    // skips the font database search that a font made afresh goes through for every row laid
    // out. A font remembers the engine of its thread's font cache, so only the interface
    // thread's fonts are kept. Never freed: fonts outliving the application would free their
    // engines after the font database.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return madeAppFont(pixelSize);
    static auto* const kept = new QHash<qreal, QFont>;
    // Animated sizes would add a font at every step.
    constexpr qsizetype kKeptSizes = 64;
    if (const auto found = kept->constFind(pixelSize); found != kept->constEnd())
        return *found;
    if (kept->size() >= kKeptSizes)
        kept->clear();
    return *kept->insert(pixelSize, madeAppFont(pixelSize));
}

bool loadAppFonts() {
    bool available = true;
    for (const FontFiles& entry : fontFiles()) {
        if (QFontDatabase::families().contains(QString::fromLatin1(entry.family)))
            continue;
        for (const QString& path : entry.paths) {
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
        available = available && QFontDatabase::families().contains(QString::fromLatin1(entry.family));
    }
    return available;
}

} // namespace belmiq
