#include "features/voice/widgets/wave_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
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

// `source` over `count` pixels from `pixel` on: the fills' runs, four pixels a step where SSE2 is there.
void overRun(quint32* pixel, int count, quint32 source) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(int(source));
    const __m128i keep = _mm_set1_epi16(short(255 - (source >> 24)));
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i zero = _mm_setzero_si128();
    // x * a / 255 rounded, as byteMul does it, on eight 16-bit channels.
    const auto scale = [&](__m128i x) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, keep), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + i));
        const __m128i low = scale(_mm_unpacklo_epi8(p, zero));
        const __m128i high = scale(_mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + i), _mm_add_epi8(_mm_packus_epi16(low, high), colour));
    }
#endif
    for (; i < count; ++i)
        over(pixel[i], source);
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

// An opaque `ground` under `count` pixels from `pixel` on, each by its own alpha.
void underRun(quint32* pixel, int count, quint32 ground) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i under = _mm_unpacklo_epi8(_mm_set1_epi32(int(ground)), zero);
    // Each pixel's alpha in all four of its 16-bit channels, and ground x (255 - alpha) / 255.
    const auto groundFor = [&](__m128i p16) {
        __m128i alpha = _mm_shufflelo_epi16(p16, _MM_SHUFFLE(3, 3, 3, 3));
        alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(under, _mm_sub_epi16(full, alpha)), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + i));
        const __m128i shown = _mm_packus_epi16(groundFor(_mm_unpacklo_epi8(p, zero)), groundFor(_mm_unpackhi_epi8(p, zero)));
        // Saturating: the glows' light may already stand above a pixel's alpha.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + i), _mm_adds_epu8(p, shown));
    }
#endif
    for (; i < count; ++i)
        addLight(pixel[i], byteMul(ground, 255 - (pixel[i] >> 24)));
}

quint32 premultiplied(const QColor& colour, double opacity) {
    const int alpha = int(std::lround(std::clamp(opacity * colour.alphaF(), 0.0, 1.0) * 255));
    return qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
}

// Floor and ceiling of a row position, without the slow rounding of SSE2-only code: rows lie
// well within ±2^15, where the offset keeps the value positive and truncation is the floor.
inline int floorRow(float y) {
    return int(y + 32768.0f) - 32768;
}
inline int ceilRow(float y) {
    return -floorRow(-y);
}

// How much of [row, row + 1) lies within [top, bottom].
template <typename Real>
inline Real overlap(int row, Real top, Real bottom) {
    return std::max(Real(0), std::min(Real(row + 1), bottom) - std::max(Real(row), top));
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
    std::array<quint32, 256> shades; // the line's colour at each coverage
    double lineHalf; // device pixels, across the line
    std::array<quint32, kGlowEntries> glow;
    int glowEntries; // 0 without a glow
};

WaveLook lookOf(const WaveStroke& wave, double dpr) {
    WaveLook look;
    look.fill = premultiplied(wave.colour, 0.1 + 0.14 * wave.level);
    look.line = premultiplied(wave.colour, 0.55 + 0.45 * wave.level);
    look.lineHalf = lineWidth(wave.level) * dpr / 2;
    for (quint32 a = 0; a < 256; ++a)
        look.shades[a] = byteMul(look.line, a);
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

// The group's columns (each `rows` pixels, side by side) into the picture's rows.
void copyColumns(const quint32* columns, int rows, int width, quint32* out, qsizetype stride) {
    int r = 0;
#if defined(__SSE2__)
    if (width % 4 == 0)
        for (; r + 4 <= rows; r += 4)
            for (int k = 0; k < width; k += 4) {
                const auto at = [&](int column) {
                    return _mm_castsi128_ps(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + size_t(column) * rows + r)));
                };
                __m128 a = at(k), b = at(k + 1), c = at(k + 2), d = at(k + 3);
                _MM_TRANSPOSE4_PS(a, b, c, d);
                for (const auto& [row, v] : {std::pair{0, a}, {1, b}, {2, c}, {3, d}})
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (r + row) * stride + k), _mm_castps_si128(v));
            }
#endif
    for (; r < rows; ++r)
        for (int k = 0; k < width; ++k)
            out[r * stride + k] = columns[size_t(k) * size_t(rows) + size_t(r)];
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
                       const QList<WaveStroke>& waves, const QColor& background) {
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

    const quint32 ground = premultiplied(background, 1);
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
        // Rows fromRow.. of column c of the group.
        const auto columnOf = [&](int c) { return _columns.data() + size_t(c - c0) * size_t(rows) - fromRow; };
        for (int c = c0; c < c1; c += 2) {
            // The baseline and the glows, which change slowly across: drawn for two columns at
            // once, at their shared edge.
            quint32* column = columnOf(c);
            std::memset(column + fromRow, 0, size_t(rows) * 4);
            for (int i = 0; i < int(baseRows.size()); ++i)
                if (const int r = baseTop + i; r >= fromRow && r < toRow)
                    column[r] = baseRows[size_t(i)];
            const int pair = std::min(c + 1, width - 1);
            for (int w = 0; w < n; ++w) {
                const WaveLook& look = looks[w];
                if (!look.glowEntries)
                    continue;
                const float y = (ys[w * width + c] + ys[w * width + pair]) / 2;
                const float slope = slopes[w * width + c];
                // Table entries per device row: the glow's cross-section is measured across the line.
                const float step = float(kGlowSteps / dpr) / std::sqrt(1 + slope * slope);
                // The rows whose entry rounds to one inside the table.
                const float span = (float(look.glowEntries) - 0.5f) / step;
                const int top = std::max(fromRow, ceilRow(y - span - 0.5f));
                const int bottom = std::min(toRow, floorRow(y + span - 0.5f) + 1);
                float entry = (float(top) + 0.5f - y) * step;
                const quint32* glow = look.glow.data();
                const int last = look.glowEntries - 1;
                for (int r = top; r < bottom; ++r, entry += step)
                    addLight(column[r], glow[std::min(last, int(std::abs(entry) + 0.5f))]);
            }
            if (pair != c)
                std::memcpy(columnOf(pair) + fromRow, column + fromRow, size_t(rows) * 4);
        }
        for (int c = c0; c < c1; ++c) {
            quint32* column = columnOf(c);

            // Fills: the rows between each wave and the baseline (pixel centres inside), in runs
            // covered by the same waves, each run blended once with their colours in drawing order.
            int above = 0;
            int below = n;
            for (int w = 0; w < n; ++w) {
                const int edge = ceilRow(ys[w * width + c] - 0.5f);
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
                    overRun(column + first, last - first, colour);
                }
            }

            // Lines, antialiased: each column's coverage sampled at a quarter and three quarters
            // of its width, so steep stretches stay smooth too.
            for (int w = 0; w < n; ++w) {
                const WaveLook& look = looks[w];
                const float y = ys[w * width + c];
                const float slope = slopes[w * width + c];
                const float half = float(look.lineHalf) * std::sqrt(1 + slope * slope);
                const float shift = std::abs(0.25f * slope);
                // The two samples' spans; rows inside both are fully covered.
                const float outerTop = y - shift - half, outerBottom = y + shift + half;
                const float innerTop = y + shift - half, innerBottom = y - shift + half;
                const int top = std::max(fromRow, floorRow(outerTop));
                const int bottom = std::min(toRow, ceilRow(outerBottom));
                const quint32* shades = look.shades.data();
                for (int r = top; r < bottom; ++r) {
                    const float row = float(r);
                    if (row >= innerTop && row + 1 <= innerBottom) {
                        over(column[r], shades[255]);
                        continue;
                    }
                    const float cover = (overlap(r, outerTop, innerBottom) + overlap(r, innerTop, outerBottom)) / 2;
                    over(column[r], shades[int(std::min(cover, 1.0f) * 255 + 0.5f)]);
                }
            }
        }
        if (ground >> 24)
            for (int c = c0; c < c1; ++c)
                underRun(columnOf(c) + fromRow, rows, ground);
        copyColumns(_columns.data(), rows, c1 - c0, bits + fromRow * stride + c0, stride);
    }
}

} // namespace belmiq
