#pragma once

#include <QByteArray>
#include <QImage>

#include <QCoro/QCoroTask>

#include <optional>

namespace belmiq {

// A voice background image over 600 KiB, decoded, fitted into 1920 x 1080 with box
// filtering and re-encoded as JPEG at quality 88 on a worker thread; none when the input
// is small enough, cannot be decoded, or the JPEG would not be smaller.
QCoro::Task<std::optional<QByteArray>> shrinkBackgroundImage(QByteArray bytes);

// The worker's part, synchronous; exposed for tests.
std::optional<QByteArray> shrinkImageBytes(const QByteArray& bytes, int maxWidth, int maxHeight);

// Area-averaging downscale to exactly `width` x `height` (each at most the source's).
QImage boxDownscale(const QImage& source, int width, int height);

inline constexpr qsizetype kBackgroundShrinkThreshold = 614400; // 600 KiB

} // namespace belmiq
