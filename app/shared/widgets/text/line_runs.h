#pragma once

#include "shared/widgets/text/shaped_paragraph.h"

#include <QFont>
#include <span>
#include <vector>

namespace belmiq {

// The shaped runs of one paragraph as lines are cut from them: each run's advances with its
// format's letter spacing (and none for a line separator, which takes no room), the glyph each of its units
// is drawn in, and the ascent and descent it gives a line (the largest of its format's font and the font it
// is drawn in, as a layout item's). Holds on to `shaped`, which must outlive it.
class LineRuns {
public:
    LineRuns(QStringView text, const std::vector<ShapedText>& shaped, const QFont& font);

    std::size_t size() const { return _shaped.size(); }
    const ShapedText& shaped(std::size_t run) const { return _shaped[run]; }
    std::span<const double> advances(std::size_t run) const {
        return std::span<const double>(_advances).subspan(_runs[run].firstAdvance,
                                                          _shaped[run].glyphs->advances.size());
    }
    double ascent(std::size_t run) const { return _runs[run].ascent; }
    double descent(std::size_t run) const { return _runs[run].descent; }
    // The first glyph of the cluster the paragraph's unit `at` is drawn in, in the unit's run.
    int glyphAt(int at) const { return _glyphOfUnit[std::size_t(at)]; }
    // The glyph that ends `run`'s part of [.., at), or one past the last.
    int glyphEndingAt(std::size_t run, int at) const;
    bool isClusterStart(std::size_t run, int glyph) const {
        const auto& clusters = _shaped[run].glyphs->clusters;
        return glyph == 0 || clusters[std::size_t(glyph)] != clusters[std::size_t(glyph) - 1];
    }
    // How far `glyph` of `run` draws past its advance (0 when it does not), and at most how far
    // any glyph of the run's font does, as the font's header says.
    double overhang(std::size_t run, int glyph) const;
    double largestOverhang(std::size_t run) const;
    // The run that holds the paragraph's unit `at`.
    std::size_t runAt(int at) const;
    // What a line of the paragraph's own font, holding no run, is high.
    double defaultAscent() const { return _defaultAscent; }
    double defaultDescent() const { return _defaultDescent; }

private:
    struct Run {
        double ascent = 0;
        double descent = 0;
        std::size_t firstAdvance = 0; // in _advances
    };

    const std::vector<ShapedText>& _shaped;
    std::vector<Run> _runs;
    // Of the whole paragraph, so that its runs cost no allocation each: the glyph (in its run)
    // each unit is drawn in, and every run's advances one after the other.
    std::vector<int> _glyphOfUnit;
    std::vector<double> _advances;
    double _defaultAscent = 0;
    double _defaultDescent = 0;
};

} // namespace belmiq
