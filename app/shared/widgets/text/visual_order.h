#pragma once

#include <QtGlobal>
#include <vector>

namespace belmiq {

// The visual order, left to right, of a line's stretches given their embedding levels in logical
// order (the Unicode bidirectional algorithm's rule L2): indexes into `levels`.
std::vector<int> visualOrder(const std::vector<quint8>& levels);

} // namespace belmiq
