/*
 * Chooses between passing a picked picture through untouched and shrinking it, judging by the size
 * the reader reports up front, so that pixels are decoded only when a resize is needed.
 */
#include "features/settings/utils/avatar_image.h"

#include "core/utils/animated_image_bytes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace belmiq {

std::optional<FittedImage> fitPickedImage(QByteArray bytes, std::optional<QString> mimeType, QString name) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    if (size.width() <= kPickedImageMaxSide && size.height() <= kPickedImageMaxSide)
        return FittedImage{std::move(bytes), std::move(mimeType), std::move(name)};
    if (isAnimatedImageBytes(bytes))
        return std::nullopt;
    // Set before read(), so the decoded image already has the small size: 4000 x 3000 comes out as
    // 2048 x 1536.
    reader.setScaledSize(size.scaled(kPickedImageMaxSide, kPickedImageMaxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    // Only the last suffix is replaced: trip.day.jpg becomes trip.day.png, and a bare .jpg becomes
    // avatar.png.
    const QString base = QFileInfo(name).completeBaseName();
    return FittedImage{png, QStringLiteral("image/png"),
                       (base.isEmpty() ? QStringLiteral("avatar") : base) + ".png"};
}

} // namespace belmiq
