#pragma once

#include <QColor>
#include <QList>

namespace belmiq {

// The sixteen accent colours the custom-theme picker offers.
const QList<QColor>& accentSwatches();

// The swatch nearest to c in 8-bit RGB space; the earlier one on a tie.
QColor nearestAccentSwatch(const QColor& c);

} // namespace belmiq
