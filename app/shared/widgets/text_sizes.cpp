/*
 * Measures a text's advance and line height once per font and keeps the pair in a bounded cache
 * for later calls.
 */
#include "shared/widgets/text_sizes.h"

#include <QFontMetricsF>

namespace belmiq {

QString fontKeyOf(const QFont& font) {
    return font.toString() + u'|' + font.families().join(u',');
}

TextSizes& TextSizes::instance() {
    static TextSizes sizes;
    return sizes;
}

TextSizes::TextSizes(qsizetype capacity)
    : _sizes(capacity) {}

QSizeF TextSizes::of(const QString& text, const QFont& font) {
    const QString key = fontKeyOf(font) + u'|' + text;
    // A hit returns before QFontMetricsF is built, so nothing is shaped again.
    if (const std::optional<QSizeF> known = _sizes.get(key))
        return *known;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    _sizes.put(key, size);
    return size;
}

} // namespace belmiq
