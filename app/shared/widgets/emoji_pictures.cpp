#include "shared/widgets/emoji_pictures.h"

#include "shared/widgets/text_sizes.h"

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

// Where a box of text starts within a device pixel counts in steps this fine, as fine as the font
// engine places glyphs, so that a few pictures serve that text wherever it stands.
constexpr int kPhaseSteps = 64;
// Ink may stand a little outside the text's box (side bearings, a tall glyph); a text picture
// keeps room around the box for it, in parts of the box's height.
constexpr double kInkMarginPerHeight = 0.25;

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

void drawCentred(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                 const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

EmojiPictures& EmojiPictures::instance() {
    static EmojiPictures pictures;
    return pictures;
}

EmojiPictures::EmojiPictures(qsizetype capacity)
    : _pictures(capacity) {}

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

void EmojiPictures::paintText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                              const QColor& color) {
    painter.save();
    if (!paintTextPicture(painter, box, text, font))
        drawCentred(painter, box, text, font, color);
    painter.restore();
}

void EmojiPictures::repaintWhenDue(QObject* context, const std::function<void()>& repaint) {
    connect(this, &EmojiPictures::picturesDue, context, repaint, Qt::SingleShotConnection);
}

bool EmojiPictures::paintTextPicture(QPainter& painter, const QRectF& box, const QString& text,
                                     const QFont& font) {
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = toDevice.m11();
    // A copy matches the drawn text only where the painter moves and scales evenly.
    if (toDevice.type() > QTransform::TxScale || scale <= 0 || !qFuzzyCompare(scale, toDevice.m22()))
        return false;
    const QPointF corner = toDevice.map(box.topLeft());
    const QPointF whole(std::floor(corner.x()), std::floor(corner.y()));
    const QPointF phase = QPointF(std::round((corner.x() - whole.x()) * kPhaseSteps),
                                  std::round((corner.y() - whole.y()) * kPhaseSteps)) /
                          kPhaseSteps;
    const TextPicture picture =
        textPicture(text, font, box.size(), scale, phase, painter.device()->logicalDpiY());
    if (picture.image.isNull())
        return false;
    // One pixel of the picture on one of the device, so that it is copied rather than resampled.
    painter.resetTransform();
    const QTransform toDeviceUnscaled = painter.deviceTransform();
    QImage shown = picture.image;
    shown.setDevicePixelRatio(toDeviceUnscaled.m11());
    painter.drawImage(toDeviceUnscaled.inverted().map(whole - picture.offset), shown);
    return true;
}

EmojiPictures::TextPicture EmojiPictures::textPicture(const QString& text, const QFont& font,
                                                      const QSizeF& box, qreal scale, const QPointF& phase,
                                                      int dpi) {
    const QString key = QStringList{QStringLiteral("text"), fontKeyOf(font),
                                    QString::number(box.width()), QString::number(box.height()),
                                    QString::number(scale), QString::number(phase.x()), QString::number(phase.y()),
                                    QString::number(dpi), text}
                            .join(u'|');
    const double margin = std::ceil(kInkMarginPerHeight * box.height() * scale);
    const QPointF offset(margin, margin);
    if (auto found = _pictures.get(key))
        return {*found, offset};
    const QSizeF covered = QSizeF(phase.x(), phase.y()) + box * scale + QSizeF(2 * margin, 2 * margin);
    const auto drawnIn = [&](const QColor& pen) {
        QImage image(int(std::ceil(covered.width())), int(std::ceil(covered.height())),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Point sizes turn into pixels at the target's resolution.
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        QPainter painter(&image);
        painter.translate(offset + phase);
        painter.scale(scale, scale);
        drawCentred(painter, QRectF(QPointF(), box), text, font, pen);
        return image;
    };
    // Only what a colour font draws is kept, the same in every pen. Text in the pen's colour stays
    // text: the painter blends its edges against what lies under them, which a copy cannot repeat.
    QImage image = drawnIn(Qt::black);
    if (image != drawnIn(Qt::white))
        image = QImage();
    _pictures.put(key, image);
    return {image, offset};
}

} // namespace belmiq
