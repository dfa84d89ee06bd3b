#pragma once

#include <QHash>
#include <QImage>
#include <QObject>

#include <chrono>
#include <optional>

namespace belmiq::engine {

// How one texture was fed and drawn since the counters were last taken.
struct TextureCounters {
    qint64 in = 0;       // frames the native side published
    qint64 shown = 0;    // pulls that drew a frame not drawn before
    qint64 skipped = 0;  // frames replaced before any pull drew them
    qint64 repeated = 0; // pulls that found no new frame
    qint64 pulls = 0;
    double pullGapMs = 0;    // mean time between pulls
    double pullSpreadMs = 0; // longest minus shortest time between pulls
    double convertMs = 0;    // mean time the native side took to make a frame
};

// Textures the native side draws into and the app's views compose, by id. Frames stay on the
// native side's end of the process: a view pulls the newest one when it paints. Qt thread only.
class TextureRegistry : public QObject {
    Q_OBJECT
public:
    static TextureRegistry& instance();

    void registerTexture(qint64 id);
    void unregisterTexture(qint64 id);
    bool contains(qint64 id) const { return _textures.contains(id); }

    // Native side: a new frame replaces the current one.
    void publish(qint64 id, const QImage& frame, double convertMs);
    // Drops the picture (the texture shows nothing until the next frame).
    void clear(qint64 id);
    // Compositor side: the newest frame (null when there is none).
    QImage pull(qint64 id);
    // The counters since the last call, which starts a new window.
    TextureCounters takeCounters(qint64 id);

signals:
    void frameAvailable(qint64 id);

private:
    using Clock = std::chrono::steady_clock;
    struct Texture {
        QImage frame;
        bool frameDrawn = true;
        TextureCounters counters;
        double convertTotalMs = 0;
        double gapTotalMs = 0;
        double gapMinMs = 0;
        double gapMaxMs = 0;
        qint64 gaps = 0;
        std::optional<Clock::time_point> lastPull;
    };
    TextureRegistry() = default;
    QHash<qint64, Texture> _textures;
};

} // namespace belmiq::engine
