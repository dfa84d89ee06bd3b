#pragma once

#include "core/theme/shadow_painter.h"

#include <QColor>
#include <QLinearGradient>
#include <QList>

namespace belmiq {

struct BorderSpec {
    qreal width = 0;
    QColor color;

    bool operator==(const BorderSpec&) const = default;
};

// Shapes, borders, shadows and gradients of the application's own views. Every
// member reads the current AppColors palette when called. Gradients are in
// object-bounding coordinates (0..1 over the box they fill).
class AppDecorations {
public:
    static constexpr qreal buttonRadius = 12;
    static constexpr qreal cardRadius = 16;
    static constexpr qreal pillRadius = 9999; // fully rounded ends

    static BorderSpec borderSubtle();
    static BorderSpec borderGlow(const QColor& c);

    static QList<BoxShadow> glowPrimary();
    static QList<BoxShadow> cardWithGlow(const QColor& c);

    static QLinearGradient primaryButtonGradient();
    static QLinearGradient surfaceGradient();
    static QLinearGradient cardGradient();
    // The voice room backdrop at animation value t in 0..1.
    static QLinearGradient voiceWash(double t);
};

} // namespace belmiq
