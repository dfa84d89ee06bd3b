#pragma once

#include <QByteArray>

namespace belmiq {

// Whether an image file moves: every GIF, a WebP with an "ANIM" chunk in its first 1024 bytes,
// a PNG with an "acTL" chunk in its first 4096.
bool isAnimatedImageBytes(const QByteArray& bytes);

} // namespace belmiq
