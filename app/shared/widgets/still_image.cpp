/*
 * Decides whether a picture may move, names its cache entry, and checks and decodes its bytes. The
 * functions keep no changing state between calls, so each can be used without the others.
 */
#include "shared/widgets/still_image.h"

#include "core/config/app_mode_controller.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

namespace belmiq::still_image {

// Comparing the path alone lets a valid URL ending in "a.anim.gif?x=1" match despite its query.
bool isCappedAnimatedImage(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString path = parsed.isValid() ? parsed.path() : url;
    return path.toLower().endsWith(QStringLiteral(".anim.gif"));
}

bool keepsAnimation(const QString& url, bool animate) {
    return animate || AppModeController::isRivovur() || isCappedAnimatedImage(url);
}

QString keyFor(const QString& sourceKey, bool still) {
    return still ? QStringLiteral("still:") + sourceKey : sourceKey;
}

bool isOutsidePictureFormat(const QByteArray& bytes) {
    static const QByteArray signatures[] = {QByteArray("\x89PNG\r\n\x1A\n", 8), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("GIF87a"), QByteArray("GIF89a")};
    for (const QByteArray& signature : signatures)
        if (bytes.startsWith(signature))
            return true;
    // In a RIFF file bytes 4 to 7 hold the length, so the format tag starts at 8. Shorter input
    // yields a shorter slice and does not match.
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

QImage decodeFirstFrame(const QByteArray& bytes, QSize bound, qint64 maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // A huge picture is refused from its header, before anything is allocated for it.
    if (natural.isValid() && qint64(natural.width()) * natural.height() > maxPixels)
        return {};
    // expandedTo keeps very thin pictures from vanishing: 4000 by 10 in a bound of 100 by 100
    // scales to 100 by 0 and becomes 100 by 1.
    if (bound.isValid() && natural.isValid() &&
        (natural.width() > bound.width() || natural.height() > bound.height()))
        reader.setScaledSize(natural.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // Reading once yields frame 0; no later frame is ever decoded.
    return reader.read();
}

} // namespace belmiq::still_image
