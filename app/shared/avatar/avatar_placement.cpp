/*
 * Keeps a picture's placement within what its avatar frame allows, paints it, and encodes the
 * result as a PNG for a still or a GIF for an animation. legal() and paintPlacedImage() share one
 * geometry, so a placement limited by the first covers the frame when the second draws it. For an
 * animation, bakeAnimatedAvatar lets firstFittingGif ask for one side length after another. Each
 * attempt renders the source anew with renderGifFrames and hands the frames to encodeGif on a pool
 * thread. encodeGif drives giflib, whose calls have to follow the order of a GIF stream.
 */
#include "shared/avatar/avatar_placement.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <gif_lib.h>
#include <vector>

namespace belmiq {

namespace {

// With y pointing down, a positive angle turns clockwise on screen, the same sense as
// QPainter::rotate.
QPointF turned(const QPointF& p, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {p.x() * c - p.y() * s, p.x() * s + p.y() * c};
}

double squareExtent(double rotation) {
    return std::abs(std::cos(rotation)) + std::abs(std::sin(rotation));
}

} // namespace

double AvatarPlacement::minZoomFor(AvatarShape shape) const {
    // A circle looks the same at every angle, so only a turned square needs more zoom to keep its
    // corners covered.
    if (shape == AvatarShape::circle || std::abs(rotation) < 1e-9)
        return 1.0;
    return squareExtent(rotation);
}

AvatarPlacement AvatarPlacement::legal(QSize size, AvatarShape shape) const {
    const double w = size.width();
    const double h = size.height();
    // Without a picture size there is nothing to limit against, and the division below would be by
    // zero.
    if (w <= 0 || h <= 0)
        return *this;
    const double m = minZoomFor(shape);
    // std::clamp needs its lower bound not to exceed the upper one, hence the max.
    const double z = std::clamp(zoom, m, std::max(m, kMaxZoom));
    // Frame sides per picture pixel. For a 400 x 200 picture in a circle at zoom 1, k is 1/200 and
    // e below is 100 pixels, so limitX is 100 and limitY is 0. An offset of 0.8 sides then becomes
    // p.x = -160, is clamped to -100 and returns as 0.5.
    const double k = z / std::min(w, h);
    const double e = (shape == AvatarShape::circle ? 1.0 : squareExtent(rotation)) * 0.5 / k;
    // The picture point under the frame's centre, in pixels from the picture's middle and along
    // the picture's own axes, where the limits are a plain rectangle. flipX can be ignored because
    // those limits are symmetric.
    QPointF p = turned(-offset, -rotation) / k;
    const double limitX = std::max(0.0, w / 2 - e);
    const double limitY = std::max(0.0, h / 2 - e);
    p.setX(std::clamp(p.x(), -limitX, limitX));
    p.setY(std::clamp(p.y(), -limitY, limitY));
    AvatarPlacement result = *this;
    result.offset = -turned(p * k, rotation);
    result.zoom = z;
    return result;
}

// Mixes the same values that operator== compares, so equal placements hash alike; a field added to
// one has to be added to the other.
size_t qHash(const AvatarPlacement& placement, size_t seed) {
    return qHashMulti(seed, placement.offset.x(), placement.offset.y(), placement.zoom, placement.rotation,
                      placement.flipX);
}

void paintPlacedImage(QPainter& painter, const QRectF& square, const QImage& picture,
                      const AvatarPlacement& placement) {
    if (picture.isNull())
        return;
    const double side = square.width();
    // Target pixels per picture pixel: a 400 x 200 picture at zoom 1 in a 512 square gets 2.56 and
    // is drawn 1024 x 512.
    const double k = placement.zoom * side / std::min(picture.width(), picture.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // These transforms reach the picture in reverse order: it is centred on its own middle, scaled
    // and mirrored, turned, then moved. Mirroring after the turn would make the rotation appear to
    // go the other way.
    painter.translate(square.center() + placement.offset * side);
    painter.rotate(placement.rotation * 180.0 / M_PI);
    painter.scale(placement.flipX ? -k : k, k);
    painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
    painter.restore();
}

QByteArray bakeAvatar(const QImage& picture, const AvatarPlacement& placement) {
    QImage baked(kBakedStillSide, kBakedStillSide, QImage::Format_ARGB32_Premultiplied);
    baked.fill(Qt::transparent);
    {
        // The painter has to be finished before the image is saved, hence the inner scope.
        QPainter painter(&baked);
        paintPlacedImage(painter, QRectF(0, 0, kBakedStillSide, kBakedStillSide), picture, placement);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    baked.save(&buffer, "PNG");
    return bytes;
}

std::optional<QSize> boundedPictureSize(QImageReader& reader, qint64 byteCount) {
    if (byteCount > kMaxBakeSourceBytes || !reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    // The product is taken in 64 bits, since two large int sides could overflow. A format that
    // cannot tell its size before decoding is refused as well.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxBakeSourcePixels)
        return std::nullopt;
    // The limit is in megabytes: 4096 x 4096 pixels at 4 bytes make 64, and one is added as
    // headroom.
    reader.setAllocationLimit(int(kMaxBakeSourcePixels * 4 / (1024 * 1024)) + 1);
    return size;
}

std::optional<QList<GifFrame>> renderGifFrames(const QByteArray& source, const AvatarPlacement& placement,
                                               int side) {
    QBuffer buffer;
    buffer.setData(source);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!boundedPictureSize(reader, source.size()))
        return std::nullopt;
    QList<GifFrame> frames;
    // All frames stay in memory until they are encoded: 240 frames at 256 x 256 x 4 bytes come to
    // 60 MiB. A read that fails ends the loop and keeps the frames before it.
    while (frames.size() < kMaxBakedFrames) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        const int delay = reader.nextImageDelay();
        QImage rendered(side, side, QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        {
            QPainter painter(&rendered);
            paintPlacedImage(painter, QRectF(0, 0, side, side), frame, placement);
        }
        // Releases the decoded source frame, which may be far larger than the rendered one, before
        // the conversion allocates again.
        frame = QImage();
        QImage rgba = rendered.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull())
            return std::nullopt;
        frames.append({std::move(rgba), std::max(delay, kMinFrameMs)});
        // A still source gives one frame. A count of 0 means the reader cannot tell, so reading
        // goes on until it fails.
        if (!reader.supportsAnimation() || reader.imageCount() == 1)
            break;
    }
    if (frames.isEmpty())
        return std::nullopt;
    return frames;
}

namespace {

// Colours are counted and matched on 5 bits per channel.
constexpr int kBins = 32 * 32 * 32;
// The last palette slot is kept for transparency, so colours use indices 0 to 254.
constexpr int kTransparentIndex = 255;
constexpr int kPaletteColours = 255;

// Packs the top five bits of each channel as red, green, blue: (255, 128, 0) gives 31, 16, 0 and
// so bin 32256.
int binOf(int r, int g, int b) {
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

struct ColourBox {
    std::vector<int> bins; // bins with a count, all inside the box
    qint64 pixels = 0;
    int spread[3] = {0, 0, 0};

    // Has to run again whenever bins changes, because score() and widest() read the stored
    // results.
    void measure(const std::vector<quint32>& counts) {
        int lo[3] = {31, 31, 31};
        int hi[3] = {0, 0, 0};
        pixels = 0;
        for (int bin : bins) {
            const int c[3] = {bin >> 10, (bin >> 5) & 31, bin & 31};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
            pixels += counts[bin];
        }
        for (int i = 0; i < 3; ++i)
            spread[i] = hi[i] - lo[i];
    }
    int widest() const { return int(std::max_element(spread, spread + 3) - spread); }
    // Favours boxes that are both wide in colour and heavily used, so a few stray pixels do not
    // claim palette entries first.
    qint64 score() const { return qint64(spread[widest()]) * pixels; }
};

// Median cut over the frame's colour histogram, at most 255 boxes; each box's colour is the
// pixel-weighted mean of its bins.
QList<GifColorType> quantise(const std::vector<quint32>& counts) {
    std::vector<ColourBox> boxes(1);
    for (int bin = 0; bin < kBins; ++bin)
        if (counts[bin])
            boxes[0].bins.push_back(bin);
    boxes[0].measure(counts);
    while (int(boxes.size()) < kPaletteColours) {
        auto split = std::max_element(boxes.begin(), boxes.end(), [](const ColourBox& a, const ColourBox& b) {
            return a.score() < b.score();
        });
        // A best score of 0 means that no box holds two different bins, so further splitting would
        // gain nothing.
        if (split == boxes.end() || split->bins.size() < 2 || split->score() == 0)
            break;
        const int axis = split->widest();
        const int shift = axis == 0 ? 10 : axis == 1 ? 5 : 0;
        std::sort(split->bins.begin(), split->bins.end(),
                  [shift](int a, int b) { return ((a >> shift) & 31) < ((b >> shift) & 31); });
        qint64 half = split->pixels / 2;
        size_t cut = 0;
        for (qint64 seen = 0; cut < split->bins.size() - 1; ++cut) {
            seen += counts[split->bins[cut]];
            if (seen >= half)
                break;
        }
        ColourBox upper;
        upper.bins.assign(split->bins.begin() + qsizetype(cut) + 1, split->bins.end());
        split->bins.resize(cut + 1);
        split->measure(counts);
        upper.measure(counts);
        // push_back may move the boxes and invalidate split, so it comes after the last use of
        // split.
        boxes.push_back(std::move(upper));
    }
    QList<GifColorType> palette;
    for (const ColourBox& box : boxes) {
        // A box without pixels has no mean to divide out. A frame with no opaque pixel therefore
        // yields an empty palette.
        if (box.pixels == 0)
            continue;
        double sum[3] = {0, 0, 0};
        for (int bin : box.bins) {
            const double n = counts[bin];
            // Adding 4 takes the middle of the eight values a bin spans: bin value 31 covers 248
            // to 255 and counts as 252.
            sum[0] += n * (((bin >> 10) << 3) + 4);
            sum[1] += n * ((((bin >> 5) & 31) << 3) + 4);
            sum[2] += n * (((bin & 31) << 3) + 4);
        }
        const auto channel = [&](int i) {
            return GifByteType(std::clamp(std::lround(sum[i] / box.pixels), 0L, 255L));
        };
        palette.append({channel(0), channel(1), channel(2)});
    }
    return palette;
}

// Weighs green most and blue least, roughly as the eye does; on a tie the lower index wins. The
// largest possible distance, 9 x 255 x 255, fits an int.
int nearest(const QList<GifColorType>& palette, int r, int g, int b) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].Red - r;
        const int dg = palette[i].Green - g;
        const int db = palette[i].Blue - b;
        const int distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// giflib's output callback. UserData is the byte array given to EGifOpen, and returning the full
// length reports success.
int writeToByteArray(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }
};

struct MapFree {
    ColorMapObject* map;
    ~MapFree() { GifFreeMapObject(map); }
};

bool writeFrame(GifFileType* gif, const GifFrame& frame) {
    const QImage& pixels = frame.pixels;
    const int w = pixels.width();
    const int h = pixels.height();
    std::vector<quint32> counts(kBins, 0);
    bool transparent = false;
    for (int y = 0; y < h; ++y) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* p = line + x * 4;
            // GIF has no partial transparency, so alpha is cut at one half: 127 becomes
            // transparent, 128 opaque.
            if (p[3] < 128)
                transparent = true;
            else
                ++counts[binOf(p[0], p[1], p[2])];
        }
    }
    QList<GifColorType> palette = quantise(counts);
    if (palette.isEmpty())
        palette.append({0, 0, 0});
    // GifMakeMapObject accepts only powers of two, so the palette is padded to 256 entries.
    // nearest() searches the unpadded list and cannot pick the padding.
    std::array<GifColorType, 256> colours{};
    std::copy(palette.begin(), palette.end(), colours.begin());
    MapFree map{GifMakeMapObject(256, colours.data())};
    if (!map.map)
        return false;
    // Remembers the palette index for each bin, with -1 for not yet matched, so the palette is
    // searched once per bin and not once per pixel.
    std::vector<qint16> lookup(kBins, -1);
    GraphicsControlBlock control{};
    // Clears each frame before the next; otherwise old pixels would show through the next frame's
    // transparent parts.
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    // Whole hundredths of a second, rounded down: 100 ms becomes 10 and 25 ms becomes 2.
    control.DelayTime = frame.durationMs / 10;
    control.TransparentColor = transparent ? kTransparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows it, so it is written before the
    // image descriptor.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
        return false;
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, map.map) == GIF_ERROR)
        return false;
    std::vector<GifPixelType> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* p = line + x * 4;
            if (p[3] < 128) {
                row[size_t(x)] = kTransparentIndex;
                continue;
            }
            const int bin = binOf(p[0], p[1], p[2]);
            if (lookup[bin] < 0)
                lookup[bin] = qint16(nearest(palette, ((bin >> 10) << 3) + 4, (((bin >> 5) & 31) << 3) + 4,
                                             ((bin & 31) << 3) + 4));
            row[size_t(x)] = GifPixelType(lookup[bin]);
        }
        if (EGifPutLine(gif, row.data(), w) == GIF_ERROR)
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> encodeGif(const QList<GifFrame>& frames) {
    if (frames.isEmpty())
        return std::nullopt;
    const QSize size = frames.first().pixels.size();
    // Declared before the closer so that it outlives it: on an early return, closing the file may
    // still write into this array.
    QByteArray bytes;
    int error = 0;
    GifCloser file{EGifOpen(&bytes, writeToByteArray, &error)};
    if (!file.gif)
        return std::nullopt;
    // The version goes out with the header, so it has to be set before the screen descriptor is
    // written.
    EGifSetGifVersion(file.gif, true);
    if (EGifPutScreenDesc(file.gif, size.width(), size.height(), 8, 0, nullptr) == GIF_ERROR)
        return std::nullopt;
    // Loop forever: the NETSCAPE2.0 application extension with a loop count of 0.
    const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(file.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file.gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(file.gif, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(file.gif) == GIF_ERROR)
        return std::nullopt;
    for (const GifFrame& frame : frames) {
        // Every frame is written at the full screen size, and writeFrame reads four bytes per
        // pixel in R, G, B, A order.
        if (frame.pixels.size() != size || frame.pixels.format() != QImage::Format_RGBA8888)
            return std::nullopt;
        if (!writeFrame(file.gif, frame))
            return std::nullopt;
    }
    // Closing writes the GIF trailer, so bytes is complete only afterwards. The pointer is then
    // cleared to keep GifCloser from closing the file twice.
    const int closed = EGifCloseFile(file.gif, &error);
    file.gif = nullptr;
    if (closed == GIF_ERROR)
        return std::nullopt;
    return bytes;
}

QCoro::Task<std::optional<QByteArray>>
firstFittingGif(std::function<QCoro::Task<std::optional<QByteArray>>(int side)> bakeAt) {
    // If 256 gives 5 MiB and 192 gives 3 MiB, the 192 bake is returned and 128 is not tried.
    for (const int side : {256, 192, 128}) {
        std::optional<QByteArray> baked = co_await bakeAt(side);
        if (!baked)
            co_return std::nullopt;
        if (baked->size() <= kAnimatedAvatarLimit)
            co_return baked;
    }
    co_return std::nullopt;
}

namespace {

// Only the encoding leaves the calling thread; decoding and painting run on it. The parameters are
// taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<std::optional<QByteArray>> bakeGifAt(QByteArray source, AvatarPlacement placement, int side) {
    std::optional<QList<GifFrame>> frames = renderGifFrames(source, placement, side);
    if (!frames)
        co_return std::nullopt;
    QFuture<std::optional<QByteArray>> encoding = QtConcurrent::run(encodeGif, std::move(*frames));
    std::optional<QByteArray> bytes = co_await encoding;
    co_return bytes;
}

} // namespace

QCoro::Task<std::optional<QByteArray>> bakeAnimatedAvatar(QByteArray source, AvatarPlacement placement) {
    // This lambda is no coroutine itself: it copies its captures into bakeGifAt's parameters, so
    // the returned task does not depend on the lambda's lifetime.
    std::function<QCoro::Task<std::optional<QByteArray>>(int)> bakeAt = [source, placement](int side) {
        return bakeGifAt(source, placement, side);
    };
    std::optional<QByteArray> baked = co_await firstFittingGif(std::move(bakeAt));
    co_return baked;
}

} // namespace belmiq
