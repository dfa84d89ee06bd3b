#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace belmiq {

// Animated pictures stay on their first frame unless a view asks for animation.
namespace still_image {

// The URL's path (the whole text when it is not a URL), lower-cased, ends in ".anim.gif": such
// images are already capped by the server and may always move.
bool isCappedAnimatedImage(const QString& url);

// Whether a picture of `url` keeps its animation: asked for, self-hosted mode, or a capped one.
bool keepsAnimation(const QString& url, bool animate);

// The cache entry of a picture: a still picture and the moving one of the same source are
// separate entries.
QString keyFor(const QString& sourceKey, bool still);

// Whether the bytes start as a PNG, JPEG, GIF or WebP file: the only formats decoded from
// outside addresses, whose other decoders (SVG above all) can cost seconds for a small picture.
bool isOutsidePictureFormat(const QByteArray& bytes);

// The first frame only, scaled down (never up) to fit `bound` when it is valid; a null image
// when the bytes do not decode or the picture has more than `maxPixels`. Safe on a worker
// thread.
QImage decodeFirstFrame(const QByteArray& bytes, QSize bound, qint64 maxPixels = 100'000'000);

} // namespace still_image

} // namespace belmiq
