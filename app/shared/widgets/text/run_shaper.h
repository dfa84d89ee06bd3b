#pragma once

#include "shared/widgets/text/shaped_run.h"
#include "shared/widgets/text/shaped_run_cache.h"

#include <QChar>
#include <QString>
#include <memory>
#include <vector>

namespace belmiq {

// Shapes runs of one font, script and direction through HarfBuzz as the text layout does (the
// font's own tables at its pixel size, its hinted advances, kerning as the font asks), each
// distinct run once: shaped runs are kept in a cache of bounded size.
//
// A run of several words is shaped as its words, each with the spaces after it, each found in the
// cache or shaped once, so that prose met for the first time mostly reuses words met before. It
// is, where that gives exactly the glyphs the whole run gets: in a font none of whose lookups can
// take the space in or reach over it, and in a script whose shaping beyond the font (joining,
// syllables, jamo) a space ends; a word then starts at a letter, digit, punctuation or symbol,
// never at a mark or another character that clings to what comes before it.
class RunShaper {
public:
    // Enough for the runs of a few hundred long messages.
    static constexpr std::size_t kDefaultCacheBytes = 16 * 1024 * 1024;
    enum class Splitting { atWords, never };

    explicit RunShaper(std::size_t cacheBytes = kDefaultCacheBytes, Splitting splitting = Splitting::atWords)
        : _cache(cacheBytes)
        , _splitting(splitting) {}
    static RunShaper& instance();

    // `font` is one of FontChooser::instance()'s.
    std::shared_ptr<const ShapedRun> shape(FontId font, QChar::Script script, bool rightToLeft,
                                           QStringView text);

    // How many runs and words were shaped by HarfBuzz (not found in the cache).
    quint64 harfBuzzShapings() const { return _harfBuzzShapings; }
    const ShapedRunCache& cache() const { return _cache; }

    // Whether runs of `font` in `script` are shaped word by word.
    bool splitsAtWords(FontId font, QChar::Script script) const;

private:
    std::shared_ptr<ShapedRun> shapedByHarfBuzz(FontId font, QChar::Script script, bool rightToLeft,
                                                QStringView text);
    std::shared_ptr<ShapedRun> joinedWords(FontId font, QChar::Script script, bool rightToLeft,
                                           QStringView text, const std::vector<int>& wordStarts);

    ShapedRunCache _cache;
    Splitting _splitting;
    quint64 _harfBuzzShapings = 0;
};

} // namespace belmiq
