#pragma once

#include "shared/widgets/text/shaped_run.h"
#include "shared/widgets/text/shaped_run_cache.h"

#include <QChar>
#include <QString>
#include <memory>

namespace belmiq {

// Shapes runs of one font, script and direction through HarfBuzz as the text layout does (the
// font's own tables at its pixel size, its hinted advances, kerning as the font asks), each
// distinct run once: shaped runs are kept in a cache of bounded size.
class RunShaper {
public:
    // Enough for the runs of a few hundred long messages.
    static constexpr std::size_t kDefaultCacheBytes = 16 * 1024 * 1024;

    explicit RunShaper(std::size_t cacheBytes = kDefaultCacheBytes)
        : _cache(cacheBytes) {}
    static RunShaper& instance();

    // `font` is one of FontChooser::instance()'s.
    std::shared_ptr<const ShapedRun> shape(FontId font, QChar::Script script, bool rightToLeft,
                                           QStringView text);

    // How many runs were shaped by HarfBuzz (not found in the cache).
    quint64 harfBuzzShapings() const { return _harfBuzzShapings; }
    const ShapedRunCache& cache() const { return _cache; }

private:
    ShapedRunCache _cache;
    quint64 _harfBuzzShapings = 0;
};

} // namespace belmiq
