#pragma once

#include "core/cache/lru_cache.h"

#include <QFont>
#include <QSizeF>
#include <QString>

namespace belmiq {

// What tells fonts apart for the caches of measured and drawn text: their look and the families
// they fall back through.
QString fontKeyOf(const QFont& font);

// The advance and height of short texts in a font, measured once: measuring shapes the text, and
// rows measure the same names, times and counts again and again (and shaping a colour emoji
// decodes its glyph). For the interface thread.
class TextSizes {
public:
    static TextSizes& instance();
    explicit TextSizes(qsizetype capacity = 1024);

    // As QFontMetricsF(font) gives them: horizontalAdvance(text) and height().
    QSizeF of(const QString& text, const QFont& font);
    double advance(const QString& text, const QFont& font) { return of(text, font).width(); }

private:
    LruCache<QString, QSizeF> _sizes;
};

} // namespace belmiq
