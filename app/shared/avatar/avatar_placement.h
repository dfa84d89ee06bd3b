#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QImageReader;
class QPainter;

namespace belmiq {

enum class AvatarShape { circle, square };

// How a picture sits in its avatar frame. Offsets are in frame sides from the frame's centre;
// zoom 1 makes the picture's shorter side span the frame; rotation is in radians, clockwise on
// screen; flipX mirrors the picture before it is turned.
struct AvatarPlacement {
    QPointF offset;
    double zoom = 1.0;
    double rotation = 0.0;
    bool flipX = false;

    static constexpr double kMaxZoom = 6.0;

    bool isIdentity() const { return offset == QPointF(0, 0) && zoom == 1.0 && rotation == 0.0 && !flipX; }
    // The least zoom at which the frame stays covered at this rotation.
    double minZoomFor(AvatarShape shape) const;
    // The nearest placement at which a picture of `size` covers the whole frame.
    AvatarPlacement legal(QSize size, AvatarShape shape) const;

    bool operator==(const AvatarPlacement& other) const {
        return offset == other.offset && zoom == other.zoom && rotation == other.rotation &&
               flipX == other.flipX;
    }
};

size_t qHash(const AvatarPlacement& placement, size_t seed = 0);

// Draws the placed picture into `square`, spilling outside it: the caller clips.
void paintPlacedImage(QPainter& painter, const QRectF& square, const QImage& picture,
                      const AvatarPlacement& placement);

inline constexpr int kBakedStillSide = 512;
inline constexpr qint64 kAnimatedAvatarLimit = 4 * 1024 * 1024;
inline constexpr int kMaxBakedFrames = 240;
inline constexpr int kMinFrameMs = 20;
// What the bake decodes at most: a source whose frames hold more pixels, or a file larger
// than this, is refused rather than decoded.
inline constexpr qint64 kMaxBakeSourcePixels = 4096LL * 4096LL;
inline constexpr qint64 kMaxBakeSourceBytes = 64LL * 1024 * 1024;

// The reader's picture size when `byteCount` bytes of it stay within the decoding bounds; the
// reader is then limited to what the bounds allow. None otherwise.
std::optional<QSize> boundedPictureSize(QImageReader& reader, qint64 byteCount);

// The 512 x 512 PNG of a still picture; uncovered corners stay transparent.
QByteArray bakeAvatar(const QImage& picture, const AvatarPlacement& placement);

// An animated GIF of the source animation re-rendered at 256, 192 or 128 px, the first that
// stays within 4 MiB; none when none does or the source does not decode.
QCoro::Task<std::optional<QByteArray>> bakeAnimatedAvatar(QByteArray source, AvatarPlacement placement);

// One frame of a bake: side x side RGBA pixels and how long it shows.
struct GifFrame {
    QImage pixels; // Format_RGBA8888
    int durationMs = 100;
};

// The first 240 frames of `source` placed into side x side squares, each shown for at least
// 20 ms; none when the source does not decode or breaks the decoding bounds.
std::optional<QList<GifFrame>> renderGifFrames(const QByteArray& source, const AvatarPlacement& placement,
                                               int side);
// A looping GIF89a of the frames, each reduced to its own palette of at most 255 colours and
// one transparent index; delays in hundredths of a second. Runs on any thread.
std::optional<QByteArray> encodeGif(const QList<GifFrame>& frames);
// The size ladder: the first of 256, 192 and 128 whose bake fits the limit; none as soon as a
// bake fails, or when even 128 px is too large.
QCoro::Task<std::optional<QByteArray>>
firstFittingGif(std::function<QCoro::Task<std::optional<QByteArray>>(int side)> bakeAt);

} // namespace belmiq
