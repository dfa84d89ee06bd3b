#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace belmiq {

// The pixel size from the header of a PNG, GIF, WebP or JPEG; nothing is decoded.
std::optional<QSize> imageDimensions(const QByteArray& bytes);

// A JPEG without its end marker gets one; a truncated PNG or GIF is only reported.
QByteArray repairTruncatedImage(const QByteArray& bytes);

// What an image upload sends: the bytes, the file name's extension and the MIME type.
struct ResolvedImageUpload {
    QByteArray bytes;
    QString ext;
    QString mime;
};

// JPEG, PNG, GIF and WebP as they are; BMP re-encoded as PNG; anything else refused (none).
QCoro::Task<std::optional<ResolvedImageUpload>> resolveImageUpload(QByteArray bytes);

// A pasted bitmap becomes PNG; everything else stays as it is.
QCoro::Task<QByteArray> normalizePastedImage(QByteArray bytes);

// The first frame re-encoded as PNG; none when it does not decode or encode.
std::optional<QByteArray> bitmapAsPng(const QByteArray& bytes);

// This build has no HEIC converter: always none.
QCoro::Task<std::optional<QByteArray>> convertHeicToJpegImpl(QByteArray bytes);

} // namespace belmiq
