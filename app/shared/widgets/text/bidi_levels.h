#pragma once

#include <QString>
#include <Qt>
#include <vector>

namespace belmiq {

// The embedding level of each UTF-16 unit of one paragraph by the Unicode bidirectional
// algorithm (odd: right to left); an automatic direction takes the first strong character's.
std::vector<quint8> bidiLevels(QStringView paragraph, Qt::LayoutDirection direction);

} // namespace belmiq
