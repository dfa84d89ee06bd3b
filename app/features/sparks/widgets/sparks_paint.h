#pragma once

#include "core/theme/app_fonts.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

// Small painting helpers that the Sparks views share.
namespace belmiq::sparks_paint {

inline constexpr double kPi = 3.14159265358979323846;

inline double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

inline double ease(QEasingCurve::Type type, double t) {
    return QEasingCurve(type).valueForProgress(clamp01(t));
}

// The colour at opacity `a`, whatever its own opacity was.
inline QColor faded(QColor colour, double a) {
    colour.setAlphaF(float(clamp01(a)));
    return colour;
}

inline QFont weighted(double size, QFont::Weight weight = QFont::Normal) {
    QFont font = appFont(size);
    font.setWeight(weight);
    return font;
}

// The first character (a whole grapheme) in upper case, "?" for an empty name: the avatar of a
// name without a picture.
inline QString initialOf(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

} // namespace belmiq::sparks_paint
