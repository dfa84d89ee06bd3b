#pragma once

#include <QString>

class QBoxLayout;

namespace belmiq {

// The grab handle at the top of a bottom sheet: a centred 36 x 4 bar with rounded ends in the
// secondary text colour at 35 %, 8 px above it and 4 below, added to `column`.
void addSheetGrabHandle(QBoxLayout& column, const QString& objectName);

} // namespace belmiq
