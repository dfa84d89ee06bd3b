#include "shared/widgets/emoji_pictures.h"


#include <QFont>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace belmiq {

namespace {

// So many new pictures may be drawn in every window (each takes about a millisecond) before the
// rest wait for the next one.
constexpr int kNewPicturesPerWindow = 12;
constexpr qint64 kWindowMs = 40;

QImage drawn(const QString& sequence, int devicePixels) {
    QImage image(devicePixels, devicePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("Noto Color Emoji"));
    // The font draws its pictures at about nine tenths of its size: about as large as the box.
    font.setPixelSize(devicePixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, devicePixels, devicePixels), Qt::AlignCenter | Qt::TextDontClip, sequence);
    return image;
}

} // namespace

EmojiPictures& EmojiPictures::instance() {
    static EmojiPictures pictures;
    return pictures;
}

EmojiPictures::EmojiPictures(qsizetype capacity) : _pictures(capacity) {}

bool EmojiPictures::withinBudget() {
    if (!_windowOpen) {
        _windowOpen = true;
        _drawnInWindow = 0;
        // A timer rather than a stopwatch: the window cannot close in the middle of a slow paint
        // and let that one paint draw every picture after all. Real time, not the app's clock: the
        // window bounds the work of a frame, and a clock that went away would hold it open.
        QTimer::singleShot(kWindowMs, this, [this] {
            _windowOpen = false;
            if (std::exchange(_refusedInWindow, false))
                emit picturesDue();
        });
    }
    return _drawnInWindow < kNewPicturesPerWindow;
}

std::optional<QImage> EmojiPictures::picture(const QString& sequence, int devicePixels) {
    const QString key = QString::number(devicePixels) + u':' + sequence;
    if (auto found = _pictures.get(key))
        return found;
    if (!withinBudget()) {
        _refusedInWindow = true;
        return std::nullopt;
    }
    QImage image = drawn(sequence, devicePixels);
    ++_drawnInWindow;
    _pictures.put(key, image);
    return image;
}

bool EmojiPictures::paint(QPainter& painter, const QRectF& box, const QString& sequence) {
    const double side = std::min(box.width(), box.height());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const int devicePixels = std::max(1, int(std::lround(side * ratio)));
    const std::optional<QImage> image = picture(sequence, devicePixels);
    if (!image)
        return false;
    // At whole pixels and the picture's own size, drawing it is a copy rather than a resampling.
    QImage shown = *image;
    shown.setDevicePixelRatio(ratio);
    const double logicalSide = devicePixels / ratio;
    const QPointF corner = box.center() - QPointF(logicalSide / 2, logicalSide / 2);
    painter.drawImage(QPointF(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio), shown);
    return true;
}

} // namespace belmiq
