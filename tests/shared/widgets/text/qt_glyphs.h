#pragma once

#include "core/theme/app_fonts.h"

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <memory>

namespace belmiq::test {

inline QFont boldAppFont() {
    QFont font = appFont(15);
    font.setWeight(QFont::Bold);
    return font;
}

// `text` laid out by Qt on one line of `font` in `direction`, to compare our engine with.
inline std::unique_ptr<QTextLayout> qtLaidOut(const QString& text, const QFont& font,
                                              Qt::LayoutDirection direction,
                                              const QList<QTextLayout::FormatRange>& formats = {}) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->beginLayout();
    layout->createLine().setLineWidth(100000);
    layout->endLayout();
    return layout;
}

// The raw font Qt draws the character at `at` (of `units` UTF-16 units) with; invalid when it
// draws no glyph for it.
inline QRawFont qtFontAt(const QTextLayout& layout, int at, int units) {
    const QList<QGlyphRun> runs = layout.glyphRuns(at, units);
    return runs.isEmpty() ? QRawFont() : runs.first().rawFont();
}

} // namespace belmiq::test
