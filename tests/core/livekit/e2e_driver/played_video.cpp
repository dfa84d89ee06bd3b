/*
 * Stamps each texture's latest frame when the registry signals it, and counts the texture as
 * playing while that stamp is under 500 ms old.
 */
#include "tests/core/livekit/e2e_driver/played_video.h"

#include "engine/texture_registry.h"

#include <QDateTime>

namespace belmiq::testing {

PlayedVideo::PlayedVideo() {
    connect(&engine::TextureRegistry::instance(), &engine::TextureRegistry::frameAvailable, this,
            [this](qint64 id) { _lastFrameMs.insert(id, QDateTime::currentMSecsSinceEpoch()); });
}

bool PlayedVideo::playing(qint64 textureId) const {
    const auto last = _lastFrameMs.constFind(textureId);
    // An id with no frame yet is not playing.
    return last != _lastFrameMs.constEnd() && QDateTime::currentMSecsSinceEpoch() - *last < kStillAfterMs;
}

} // namespace belmiq::testing
