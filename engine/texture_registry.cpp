/*
 * Holds the newest frame of each registered texture and measures how well publishing and painting
 * keep pace. publish stores a frame and signals it, pull hands it out, and frameDrawn links the
 * two: it turns false on a publish and true again on the next pull or clear. Frames and counters
 * for an unregistered id are ignored.
 */
#include "engine/texture_registry.h"

#include <algorithm>

namespace belmiq::engine {

TextureRegistry& TextureRegistry::instance() {
    static TextureRegistry registry;
    return registry;
}

void TextureRegistry::registerTexture(qint64 id) {
    _textures.insert(id, {});
}

void TextureRegistry::unregisterTexture(qint64 id) {
    _textures.remove(id);
}

void TextureRegistry::publish(qint64 id, const QImage& frame, double convertMs) {
    const auto it = _textures.find(id);
    if (it == _textures.end())
        return;
    // The waiting frame is about to be lost undrawn. Three publishes followed by one pull give in
    // 3, skipped 2 and shown 1.
    if (!it->frameDrawn)
        ++it->counters.skipped;
    it->frame = frame;
    it->frameDrawn = false;
    ++it->counters.in;
    it->convertTotalMs += convertMs;
    emit frameAvailable(id);
}

void TextureRegistry::clear(qint64 id) {
    const auto it = _textures.find(id);
    if (it == _textures.end())
        return;
    it->frame = QImage();
    // An empty picture counts as drawn, so the next publish does not report it as skipped.
    it->frameDrawn = true;
    emit frameAvailable(id);
}

QImage TextureRegistry::pull(qint64 id) {
    const auto it = _textures.find(id);
    if (it == _textures.end())
        return {};
    const Clock::time_point now = Clock::now();
    if (it->lastPull) {
        const double gap = std::chrono::duration<double, std::milli>(now - *it->lastPull).count();
        // The first gap of a window sets both bounds.
        it->gapMinMs = it->gaps == 0 ? gap : std::min(it->gapMinMs, gap);
        it->gapMaxMs = it->gaps == 0 ? gap : std::max(it->gapMaxMs, gap);
        it->gapTotalMs += gap;
        ++it->gaps;
    }
    it->lastPull = now;
    ++it->counters.pulls;
    if (it->frameDrawn) {
        ++it->counters.repeated;
    } else {
        ++it->counters.shown;
        it->frameDrawn = true;
    }
    return it->frame;
}

TextureCounters TextureRegistry::takeCounters(qint64 id) {
    const auto it = _textures.find(id);
    if (it == _textures.end())
        return {};
    TextureCounters counters = it->counters;
    counters.pullGapMs = it->gaps > 0 ? it->gapTotalMs / double(it->gaps) : 0;
    counters.pullSpreadMs = it->gapMaxMs - it->gapMinMs;
    counters.convertMs = counters.in > 0 ? it->convertTotalMs / double(counters.in) : 0;
    // lastPull is kept, so the first pull of the new window still measures a gap, from the last
    // pull of the old one.
    it->counters = {};
    it->convertTotalMs = it->gapTotalMs = it->gapMinMs = it->gapMaxMs = 0;
    it->gaps = 0;
    return counters;
}

} // namespace belmiq::engine
