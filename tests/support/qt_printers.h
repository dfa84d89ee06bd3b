#pragma once

#include <QStringList>
#include <ostream>

// GoogleTest prints a QStringList that an assertion names as its texts instead of its bytes.
// Beside QStringList's own namespace, where GoogleTest looks for it.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
