#include "features/voice/widgets/wave_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace belmiq {

namespace {

// The glow: a 6 px line blurred with sigma 6, at 35 % of the level. Its tail fades out between
// these distances from the line: beyond them even a full glow would add under two colour steps.
constexpr double kGlowWidth = 6;
constexpr double kGlowSigma = 6;
constexpr double kGlowStrength = 0.35;
constexpr double kGlowFadeFrom = 10;
constexpr double kGlowReach = 14;
constexpr int kGlowSteps = 8; // table entries per logical pixel
constexpr int kGlowEntries = int(kGlowReach * kGlowSteps) + 1;

// Premultiplied pixel arithmetic, as the raster engine's own.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

inline void over(quint32& pixel, quint32 source) {
    pixel = source + byteMul(pixel, 255 - (source >> 24));
}

// Glows are light: they add up (each channel held at full), which for their faint colours is
// what layering them would give, for a fraction of the work.
inline void addLight(quint32& pixel, quint32 light) {
#if defined(__SSE2__)
    pixel = quint32(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(pixel)), _mm_cvtsi32_si128(int(light)))));
#else
    quint32 sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum |= std::min(255u, ((pixel >> shift) & 0xff) + ((light >> shift) & 0xff)) << shift;
    pixel = sum;
#endif
}

quint32 premultiplied(const QColor& colour, double opacity) {
    const int alpha = int(std::lround(std::clamp(opacity * colour.alphaF(), 0.0, 1.0) * 255));
    return qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
}

// How much of [row, row + 1) lies within [top, bottom].
inline double overlap(int row, double top, double bottom) {
    return std::max(0.0, std::min(double(row + 1), bottom) - std::max(double(row), top));
}

// The cross-section of the blurred glow line at `d` logical pixels from its middle.
double glowProfile(double d) {
    const auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double fade = std::clamp((kGlowReach - d) / (kGlowReach - kGlowFadeFrom), 0.0, 1.0);
    return (phi((d + kGlowWidth / 2) / kGlowSigma) - phi((d - kGlowWidth / 2) / kGlowSigma)) * fade * fade *
           (3 - 2 * fade);
}

const std::array<double, kGlowEntries>& glowTable() {
    static const std::array<double, kGlowEntries> table = [] {
        std::array<double, kGlowEntries> made{};
        for (int i = 0; i < kGlowEntries; ++i)
            made[size_t(i)] = glowProfile(double(i) / kGlowSteps);
        return made;
    }();
    return table;
}

double lineWidth(double level) {
    return 1.5 + 1.5 * level;
}

// How a wave is drawn this frame, in premultiplied pixels.
struct WaveLook {
    quint32 fill;
    quint32 line;
    double lineHalf; // device pixels, across the line
    std::array<quint32, kGlowEntries> glow;
    int glowEntries; // 0 without a glow
};

WaveLook lookOf(const WaveStroke& wave, double dpr) {
    WaveLook look;
    look.fill = premultiplied(wave.colour, 0.1 + 0.14 * wave.level);
    look.line = premultiplied(wave.colour, 0.55 + 0.45 * wave.level);
    look.lineHalf = lineWidth(wave.level) * dpr / 2;
    look.glowEntries = 0;
    if (wave.level > WaveRaster::kGlowFrom) {
        const quint32 opaque = premultiplied(wave.colour, 1);
        for (int i = 0; i < kGlowEntries; ++i) {
            const int alpha = int(std::lround(255 * kGlowStrength * wave.level * glowTable()[size_t(i)]));
            look.glow[size_t(i)] = byteMul(opaque, quint32(std::clamp(alpha, 0, 255)));
            if (alpha > 0)
                look.glowEntries = i + 1;
        }
    }
    return look;
}

} // namespace

double WaveRaster::reach(const WaveStroke& wave, double baselineY) {
    const double pad = (wave.level > kGlowFrom ? kGlowReach : lineWidth(wave.level) / 2) + 1;
    double furthest = 1.5; // the baseline
    const QList<QPointF>& p = wave.points;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const qsizetype a = std::max<qsizetype>(0, i - 1);
        const qsizetype b = std::min(p.size() - 1, i + 1);
        const double dx = p[b].x() - p[a].x();
        const double slope = dx > 0 ? (p[b].y() - p[a].y()) / dx : 0;
        furthest = std::max(furthest, std::abs(p[i].y() - baselineY) + pad * std::sqrt(1 + slope * slope));
    }
    return furthest;
}

void WaveRaster::sample(const QList<WaveStroke>& waves, double dpr, double baselineY, int width) {
    _y.resize(size_t(waves.size() * width));
    _slope.resize(size_t(waves.size() * width));
    for (qsizetype w = 0; w < waves.size(); ++w) {
        const QList<QPointF>& p = waves[w].points;
        qsizetype k = 0;
        for (int c = 0; c < width; ++c) {
            const double x = (c + 0.5) / dpr;
            while (k + 2 < p.size() && (p[k + 1].x() < x || p[k + 1].x() <= p[k].x()))
                ++k;
            double y = p.isEmpty() ? baselineY : p[k].y();
            double slope = 0;
            if (k + 1 < p.size() && p[k + 1].x() > p[k].x()) {
                slope = (p[k + 1].y() - p[k].y()) / (p[k + 1].x() - p[k].x());
                y += (std::min(x, p[k + 1].x()) - p[k].x()) * slope;
            }
            _y[size_t(w * width + c)] = float(y * dpr);
            _slope[size_t(w * width + c)] = float(slope);
        }
    }
}

void WaveRaster::paint(const QSizeF& logicalSize, double dpr, int fromRow, int toRow, const QColor& baseline,
                       const QList<WaveStroke>& waves) {
    const QSize device(int(std::ceil(logicalSize.width() * dpr)), int(std::ceil(logicalSize.height() * dpr)));
    if (device.isEmpty())
        return;
    if (_image.size() != device)
        _image = QImage(device, QImage::Format_ARGB32_Premultiplied);
    _image.setDevicePixelRatio(dpr);
    fromRow = std::clamp(fromRow, 0, device.height());
    toRow = std::clamp(toRow, fromRow, device.height());
    if (fromRow == toRow)
        return;
    const int width = device.width();
    const double mid = logicalSize.height() / 2 * dpr;
    sample(waves, dpr, logicalSize.height() / 2, width);
    std::vector<WaveLook> lookList;
    lookList.reserve(size_t(waves.size()));
    for (const WaveStroke& wave : waves)
        lookList.push_back(lookOf(wave, dpr));
    const WaveLook* looks = lookList.data();

    const qsizetype stride = _image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(_image.bits());
    const int n = int(waves.size());
    const int rows = toRow - fromRow;
    const float* ys = _y.data();
    const float* slopes = _slope.data();
    const int midRow = int(std::ceil(mid - 0.5));
    std::array<quint32, 4> baseRows{};
    const int baseTop = int(std::floor(mid - dpr / 2));
    for (int i = 0; i < int(baseRows.size()); ++i)
        baseRows[size_t(i)] = premultiplied(baseline, overlap(baseTop + i, mid - dpr / 2, mid + dpr / 2));

    // A few columns at a time, each column's rows side by side in a small buffer: every walk
    // down a column stays in the fastest cache, and the buffer goes to the picture a row of
    // these columns at a time.
    constexpr int kGroup = 16;
    _columns.resize(size_t(kGroup) * size_t(rows));
    _edges.resize(size_t(n));
    _covering.resize(size_t(n));
    Edge* edges = _edges.data();
    for (int c0 = 0; c0 < width; c0 += kGroup) {
        const int c1 = std::min(c0 + kGroup, width);
        for (int c = c0; c < c1; ++c) {
            // Rows fromRow.. of this column.
            quint32* column = _columns.data() + size_t(c - c0) * size_t(rows) - fromRow;
            std::memset(column + fromRow, 0, size_t(rows) * 4);
            for (int i = 0; i < int(baseRows.size()); ++i)
                if (const int r = baseTop + i; r >= fromRow && r < toRow)
                    column[r] = baseRows[size_t(i)];

            // Glows, under everything.
            for (int w = 0; w < n; ++w) {
                const WaveLook& look = looks[w];
                if (!look.glowEntries)
                    continue;
                const float y = ys[w * width + c];
                const float slope = slopes[w * width + c];
                // Table entries per device row: the glow's cross-section is measured across the line.
                const float step = float(kGlowSteps / dpr) / std::sqrt(1 + slope * slope);
                const float span = float(look.glowEntries) / step;
                const int top = std::max(fromRow, int(std::floor(y - span)));
                const int bottom = std::min(toRow, int(std::ceil(y + span)));
                float entry = (float(top) + 0.5f - y) * step;
                for (int r = top; r < bottom; ++r, entry += step) {
                    const int index = int(std::abs(entry) + 0.5f);
                    if (index < look.glowEntries)
                        addLight(column[r], look.glow[size_t(index)]);
                }
            }

            // Fills: the rows between each wave and the baseline (pixel centres inside), in runs
            // covered by the same waves, each run blended once with their colours in drawing order.
            int above = 0;
            int below = n;
            for (int w = 0; w < n; ++w) {
                const int edge = int(std::ceil(ys[w * width + c] - 0.5f));
                if (edge < midRow)
                    edges[above++] = {edge, w};
                else if (edge > midRow)
                    edges[--below] = {edge, w};
            }
            std::sort(edges, edges + above, [](const Edge& a, const Edge& b) { return a.row < b.row; });
            std::sort(edges + below, edges + n, [](const Edge& a, const Edge& b) { return a.row > b.row; });
            for (const bool upwards : {true, false}) {
                const Edge* run = upwards ? edges : edges + below;
                const int count = upwards ? above : n - below;
                std::fill(_covering.begin(), _covering.end(), 0);
                for (int j = 0; j < count; ++j) {
                    // The rows from this edge to the next one (or the baseline) lie under run[0..j].
                    _covering[size_t(run[j].wave)] = 1;
                    const int next = j + 1 < count ? run[j + 1].row : midRow;
                    const int first = std::max(upwards ? run[j].row : next, fromRow);
                    const int last = std::min(upwards ? next : run[j].row, toRow);
                    if (first >= last)
                        continue;
                    quint32 colour = 0;
                    for (int w = 0; w < n; ++w)
                        if (_covering[size_t(w)])
                            over(colour, looks[w].fill);
                    for (int r = first; r < last; ++r)
                        over(column[r], colour);
                }
            }

            // Lines, antialiased: each column's coverage sampled at a quarter and three quarters
            // of its width, so steep stretches stay smooth too.
            for (int w = 0; w < n; ++w) {
                const WaveLook& look = looks[w];
                const double y = ys[w * width + c];
                const double slope = slopes[w * width + c];
                const double half = look.lineHalf * std::sqrt(1 + slope * slope);
                const double y1 = y - 0.25 * slope;
                const double y2 = y + 0.25 * slope;
                const int top = std::max(fromRow, int(std::floor(std::min(y1, y2) - half)));
                const int bottom = std::min(toRow, int(std::ceil(std::max(y1, y2) + half)));
                for (int r = top; r < bottom; ++r) {
                    const double cover =
                        (overlap(r, y1 - half, y1 + half) + overlap(r, y2 - half, y2 + half)) / 2;
                    if (cover > 0)
                        over(column[r], byteMul(look.line, quint32(std::min(cover, 1.0) * 255 + 0.5)));
                }
            }
        }
        const int groupWidth = c1 - c0;
        for (int r = 0; r < rows; ++r) {
            quint32* out = bits + (fromRow + r) * stride + c0;
            for (int k = 0; k < groupWidth; ++k)
                out[k] = _columns[size_t(k) * size_t(rows) + size_t(r)];
        }
    }
}

} // namespace belmiq
