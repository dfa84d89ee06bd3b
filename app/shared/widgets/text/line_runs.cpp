/*
 * Prepares the shaped runs of a paragraph for line breaking. The constructor walks the pieces
 * once, putting every run's advances into one array and the glyph of each unit into another, and
 * the other methods then index into these by run, glyph or unit. Overhangs are measured from the
 * font only when asked for, and the largest one of each font is kept for the process. Glyph
 * indexes count from the start of their run, while unit positions count from the start of the
 * paragraph.
 */
#include "shared/widgets/text/line_runs.h"

#include "shared/widgets/text/fixed_pixels.h"
#include "shared/widgets/text/letter_spacing.h"

#include <QFontMetricsF>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace belmiq {

namespace {

// What lines need of a format's font, found once for each distinct format of a paragraph.
struct FormatMetrics {
    QTextCharFormat format;
    double ascent = 0;
    double descent = 0;
    LetterSpacing spacing;
};

// Fills `glyphOf`, the run's units, with the glyph each is drawn in.
void findGlyphsOfUnits(const ShapedText& text, std::span<int> glyphOf) {
    const ShapedRun& run = *text.glyphs;
    // Glyphs come in logical order, their clusters ascending: each unit belongs to the cluster that
    // starts at or before it, and a unit no glyph starts at shares the cluster before it.
    int clusterFirst = 0;
    for (std::size_t g = 0; g < run.clusters.size(); ++g) {
        if (g > 0 && run.clusters[g] == run.clusters[g - 1])
            continue;
        clusterFirst = int(g);
        const std::size_t from = run.clusters[g];
        // The cluster ends where the next different one starts, or with the run. With clusters 0,
        // 0, 2 in a run of four units, units 0 and 1 get glyph 0 and units 2 and 3 get glyph 2.
        const std::size_t to = [&] {
            for (std::size_t next = g + 1; next < run.clusters.size(); ++next) {
                if (run.clusters[next] != run.clusters[g])
                    return std::size_t(run.clusters[next]);
            }
            return glyphOf.size();
        }();
        for (std::size_t unit = from; unit < to && unit < glyphOf.size(); ++unit)
            glyphOf[unit] = clusterFirst;
    }
}

// The largest overhang of each font the process met, from its horizontal header.
double largestOverhangOf(FontId id) {
    static auto& known = *new std::vector<std::optional<double>>;
    if (std::size_t(id) >= known.size())
        known.resize(std::size_t(id) + 1);
    // Taken after the resize, which may move the elements.
    std::optional<double>& overhang = known[std::size_t(id)];
    if (!overhang) {
        const QRawFont& font = FontChooser::instance().font(id);
        const QByteArray header = font.fontTable("hhea");
        constexpr int kMinRightSideBearing = 14;
        // Guards the division. A negative bearing means ink past the advance: -256 at 16 pixels
        // and 2048 units per em gives an overhang of 2 pixels, while a positive one gives 0.
        const double units = font.unitsPerEm() > 0 ? font.unitsPerEm() : 1;
        // Without a header every glyph is measured.
        overhang =
            header.size() >= kMinRightSideBearing + 2
                ? std::max(0.0, -double(qFromBigEndian<qint16>(header.constData() + kMinRightSideBearing)) *
                                    font.pixelSize() / units)
                : std::numeric_limits<double>::infinity();
    }
    return *overhang;
}

} // namespace

// The pieces must come from this same `text`, as their starts and lengths index into it. With no
// pieces only the default ascent and descent are set.
LineRuns::LineRuns(QStringView text, const std::vector<ShapedText>& shaped, const QFont& font)
    : _shaped(shaped) {
    const QFontMetricsF own(font);
    _defaultAscent = own.ascent();
    _defaultDescent = own.descent();
    std::vector<FormatMetrics> formats;
    // The reference points into `formats`, so it holds only until a call that adds another format;
    // the loop below is done with it before it asks again.
    const auto metricsOf = [&](const QTextCharFormat& format) -> const FormatMetrics& {
        const auto known = std::find_if(formats.begin(), formats.end(), [&](const FormatMetrics& metrics) {
            return metrics.format == format;
        });
        if (known != formats.end())
            return *known;
        // Whatever the format leaves unset comes from the paragraph's font.
        const QFont resolved = format.propertyCount() == 0 ? font : format.font().resolve(font);
        const QFontMetricsF metrics(resolved);
        return formats.emplace_back(
            FormatMetrics{format, metrics.ascent(), metrics.descent(), LetterSpacing::of(resolved)});
    };
    _runs.reserve(shaped.size());
    _glyphOfUnit.assign(std::size_t(text.size()), 0);
    std::size_t glyphs = 0;
    for (const ShapedText& piece : shaped)
        glyphs += piece.glyphs->advances.size();
    _advances.reserve(glyphs);
    for (const ShapedText& piece : shaped) {
        const FormatMetrics& format = metricsOf(piece.run.format);
        const QRawFont& drawn = FontChooser::instance().font(piece.run.font);
        Run run;
        run.ascent = std::max(format.ascent, drawn.ascent());
        run.descent = std::max(format.descent, drawn.descent());
        findGlyphsOfUnits(piece, std::span<int>(_glyphOfUnit)
                                     .subspan(std::size_t(piece.run.start), std::size_t(piece.run.length)));
        // Read before the run's advances are appended, so it is the index of the first of them.
        run.firstAdvance = _advances.size();
        const std::vector<double>& shapedAdvances = piece.glyphs->advances;
        // itemise() never puts a separator in a run with ordinary text, so the first unit tells
        // for the whole run. Zeros are still stored, one for each glyph, because advances() takes
        // as many entries as the run has glyphs.
        if (text[piece.run.start] == QChar::LineSeparator) {
            _advances.insert(_advances.end(), shapedAdvances.size(), 0);
        } else {
            // Spacing is added to this copy, as the shaped run itself is shared through the
            // shaper's cache with other paragraphs.
            _advances.insert(_advances.end(), shapedAdvances.begin(), shapedAdvances.end());
            if (format.spacing.spaces())
                format.spacing.spaceOut(*piece.glyphs,
                                        std::span<double>(_advances).subspan(run.firstAdvance));
        }
        _runs.push_back(std::move(run));
    }
}

// `at` must not lie before the run, since glyphAt() would then answer with a glyph of another run.
// When `at` falls inside a cluster, the whole cluster is left out.
int LineRuns::glyphEndingAt(std::size_t run, int at) const {
    const TextRun& text = _shaped[run].run;
    return at >= text.start + text.length ? int(_shaped[run].glyphs->glyphs.size()) : glyphAt(at);
}

double LineRuns::overhang(std::size_t run, int glyph) const {
    const QRawFont& font = FontChooser::instance().font(_shaped[run].run.font);
    const quint32 index = _shaped[run].glyphs->glyphs[std::size_t(glyph)];
    const QRectF box = font.boundingRect(index);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{index});
    // The font engine measures a glyph's box in whole pixels from its advance rounded likewise.
    const double rightBearing = std::round(advances.isEmpty() ? 0 : advances.first().x()) - box.right();
    return std::max(0.0, -toFixedPixels(rightBearing));
}

double LineRuns::largestOverhang(std::size_t run) const {
    return largestOverhangOf(_shaped[run].run.font);
}

// Steps back from the first run that starts after `at`. With runs starting at 0, 4 and 9, position
// 4 finds the run at 9 and gives run 1. A position past the end gives the last run.
std::size_t LineRuns::runAt(int at) const {
    const auto after =
        std::upper_bound(_shaped.begin(), _shaped.end(), at,
                         [](int position, const ShapedText& text) { return position < text.run.start; });
    return after == _shaped.begin() ? 0 : std::size_t(after - _shaped.begin()) - 1;
}

} // namespace belmiq
