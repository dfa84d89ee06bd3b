/*
 * Makes large images smaller: shrinkBackgroundImage checks the byte size and moves the work to a
 * thread pool, shrinkImageBytes decodes, fits and re-encodes, and boxDownscale does the
 * resampling. Scaling is split into a horizontal and a vertical pass, both driven by the weight
 * lists from spansFor. An empty result tells the caller that there is no replacement for its
 * bytes.
 */
#include "core/utils/platform/background_image_shrink.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <vector>

namespace belmiq {

namespace {

constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1080;
constexpr int kJpegQuality = 88;

// Output pixel o covers the source span [o * ratio, (o + 1) * ratio); each source pixel in it
// weighs by its overlap with the span.
struct Span {
    int first;
    std::vector<double> weights;
};

// The weights of one span add up to 1, so brightness is kept. Shrinking 3 pixels to 2 gives a
// ratio of 1.5: output 0 starts at pixel 0 with weights 2/3 and 1/3, output 1 starts at pixel 1
// with weights 1/3 and 2/3.
std::vector<Span> spansFor(int sourceSize, int targetSize) {
    const double ratio = double(sourceSize) / targetSize;
    std::vector<Span> spans(targetSize);
    for (int o = 0; o < targetSize; ++o) {
        const double start = o * ratio;
        const double end = std::min(double(sourceSize), (o + 1) * ratio);
        Span& span = spans[o];
        span.first = int(std::floor(start));
        for (int i = span.first; i < sourceSize && i < end; ++i)
            span.weights.push_back((std::min(end, i + 1.0) - std::max(start, double(i))) / ratio);
    }
    return spans;
}

} // namespace

QImage boxDownscale(const QImage& source, int width, int height) {
    // A fixed 32-bit format is what lets the scan lines be read as QRgb below.
    const QImage input = source.convertToFormat(QImage::Format_ARGB32);
    const std::vector<Span> columns = spansFor(input.width(), width);
    const std::vector<Span> rows = spansFor(input.height(), height);

    // Horizontal pass into a row buffer of doubles, then the vertical pass.
    const int channels = 4;
    // Already reduced in width but still of full source height; doubles put off rounding until the
    // vertical pass is done.
    std::vector<double> horizontal(size_t(input.height()) * width * channels);
    for (int y = 0; y < input.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(input.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            double sum[4] = {};
            const Span& span = columns[x];
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const QRgb pixel = line[span.first + int(k)];
                const double w = span.weights[k];
                sum[0] += w * qRed(pixel);
                sum[1] += w * qGreen(pixel);
                sum[2] += w * qBlue(pixel);
                sum[3] += w * qAlpha(pixel);
            }
            std::copy(sum, sum + 4, horizontal.begin() + (size_t(y) * width + x) * channels);
        }
    }
    QImage output(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(output.scanLine(y));
        const Span& span = rows[y];
        for (int x = 0; x < width; ++x) {
            double sum[4] = {};
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const double* pixel = &horizontal[(size_t(span.first + int(k)) * width + x) * channels];
                for (int c = 0; c < channels; ++c)
                    sum[c] += span.weights[k] * pixel[c];
            }
            auto channel = [&](int c) { return std::clamp(int(std::lround(sum[c])), 0, 255); };
            line[x] = qRgba(channel(0), channel(1), channel(2), channel(3));
        }
    }
    return output;
}

std::optional<QByteArray> shrinkImageBytes(const QByteArray& bytes, int maxWidth, int maxHeight) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    const qint64 width = image.width();
    const qint64 height = image.height();
    // Cross-multiplying compares the aspect ratios without division. For 4000 x 3000 in 1920 x
    // 1080, 4320000 is less than 5760000, so height is the limit and the result is 1440 x 1080.
    // The floor of 1 keeps a very thin image from rounding to zero.
    if (width > maxWidth || height > maxHeight) {
        // Fit the side that overflows more; the other follows the aspect ratio.
        if (width * maxHeight >= qint64(maxWidth) * height)
            image = boxDownscale(image, maxWidth, std::max<int>(1, int(std::lround(double(height) * maxWidth / width))));
        else
            image = boxDownscale(image, std::max<int>(1, int(std::lround(double(width) * maxHeight / height))), maxHeight);
    }

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(kJpegQuality);
    // JPEG has no alpha channel, so it is dropped before writing.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    if (jpeg.size() >= bytes.size())
        return std::nullopt;
    return jpeg;
}

QCoro::Task<std::optional<QByteArray>> shrinkBackgroundImage(QByteArray bytes) {
    if (bytes.size() <= kBackgroundShrinkThreshold)
        co_return std::nullopt;
    // An exception from the worker is rethrown by co_await and ends as no result, just as a failed
    // decode does.
    try {
        // Large images are never decoded on the event loop.
        QFuture<std::optional<QByteArray>> work =
            QtConcurrent::run(shrinkImageBytes, bytes, kMaxWidth, kMaxHeight);
        co_return co_await work;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace belmiq
