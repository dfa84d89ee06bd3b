#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <vector>

namespace belmiq {

// One participant's wave as the canvas draws it: the line's points left to right (logical
// pixels, x rising), its colour and its smoothed level 0..1.
struct WaveStroke {
    QList<QPointF> points;
    QColor colour;
    double level = 0;
};

// The wave canvas's pixels, written column by column instead of through QPainter: the raster
// engine hands every large fill, stroke and scaled picture to its thread pool and waits for it,
// which costs more than the pixels themselves and stalls frames on a busy machine. A wave is a
// function of x, so each column is a few vertical runs: glows under everything (added up, as
// light), then the fills (each pixel blended once with the colour of the waves that cover it),
// then the lines.
class WaveRaster {
public:
    // Device rows [fromRow, toRow) of the canvas of `logicalSize` at `dpr`: cleared, then the
    // baseline at half the height in `baseline` and the waves, quietest first, all over an opaque
    // `background` (the picture then covers what lies below) or over nothing when it is transparent.
    void paint(const QSizeF& logicalSize, double dpr, int fromRow, int toRow, const QColor& baseline,
               const QList<WaveStroke>& waves, const QColor& background = Qt::transparent);
    // The canvas picture (device pixels, premultiplied), valid for the rows painted last.
    const QImage& image() const { return _image; }

    // How far above and below the baseline (logical pixels) a wave's pixels can reach: its
    // swing plus what its line and glow add where it is steep.
    static double reach(const WaveStroke& wave, double baselineY);
    // A wave glows only above this level.
    static constexpr double kGlowFrom = 0.05;

private:
    // Each wave's height (device rows) and slope at the middle of every device column.
    void sample(const QList<WaveStroke>& waves, double dpr, double baselineY, int width);

    struct Edge {
        int row;
        int wave;
    };
    QImage _image;
    std::vector<float> _y;
    std::vector<float> _slope;
    // A group of the canvas's columns, each column's rows side by side, where they are drawn.
    std::vector<quint32> _columns;
    std::vector<Edge> _edges;
    std::vector<char> _covering;
};

} // namespace belmiq
