#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// A grid of values, row by row.
struct PixelGrid {
    int rows = 0;
    int columns = 0;
    QList<int> cells;

    int at(int row, int column) const { return cells[row * columns + column]; }
};

// Deterministic, left-right symmetric pixel art from a text: the same text (or
// any text of the same hash) always gives the same picture.
class PixelArtGenerator {
public:
    // PNG of the 256 x 256 icon.
    static QCoro::Task<QByteArray> generateIcon(QString text);
    // PNG of the 960 x 320 banner.
    static QCoro::Task<QByteArray> generateBanner(QString text);

    // h = (h * 31 + code unit) mod 2^31 over the UTF-16 code units.
    static quint32 textHash(const QString& text);

    static PixelGrid iconGrid(const QString& text);
    static PixelGrid bannerGrid(const QString& text);
    static QImage iconImage(const QString& text);
    static QImage bannerImage(const QString& text);
};

} // namespace belmiq
