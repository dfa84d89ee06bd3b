#pragma once

#include <QHash>
#include <QObject>

namespace belmiq::testing {

// When each of the engine's video textures last got a frame: a picture plays while its frames
// keep coming.
class PlayedVideo : public QObject {
public:
    static constexpr qint64 kStillAfterMs = 500;

    PlayedVideo();

    bool playing(qint64 textureId) const;

private:
    QHash<qint64, qint64> _lastFrameMs;
};

} // namespace belmiq::testing
