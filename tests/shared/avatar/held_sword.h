#pragma once

#include <QRectF>
#include <QString>
#include <QTransform>
#include <string>

namespace belmiq::testing {

// Where the wooden sword is held on an avatar of diameter `size`, the avatar's box at the origin:
// a box of 0.92 x the diameter, its point at 50 % across and 84 % down held at (0.1, 0.86) of the
// diameter and turned by -28 degrees.
inline QRectF heldSwordBox(double size) {
    const double side = 0.92 * size; // the wooden sword is held at the standard size
    QTransform grip;
    grip.translate(0.1 * size, 0.86 * size);
    grip.rotate(-28);
    grip.translate(-0.5 * side, -0.84 * side);
    return grip.mapRect(QRectF(0, 0, side, side));
}

inline std::string boxText(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

} // namespace belmiq::testing
