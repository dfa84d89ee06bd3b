#pragma once

#include "features/sparks/widgets/sparks_paint.h"

#include <QColor>
#include <QString>

// The colours and small helpers the forge's views and painters share.
namespace belmiq::forge_paint {

using sparks_paint::clamp01;
using sparks_paint::faded;
using sparks_paint::kPi;

inline const QColor kGold{0xFFE8C98A};
inline const QColor kDeepGold{0xFFC9A66B};
inline const QColor kHotGold{0xFFFFD27A};
inline const QColor kEmber{0xFFFF8A3D};

inline QString css(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

// The colour `t` of the way from `from` to `to`, opacity included.
inline QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace belmiq::forge_paint
