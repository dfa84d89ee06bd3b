/*
 * Draws a bot's picture, or a robot glyph on a tinted square while no decoded picture is at hand.
 * paintBotAvatar asks ImageStore on each paint; the first request starts the load and answers
 * none, so the glyph shows until a later paint finds the picture. BotAvatar wraps that function in
 * a widget and repaints on the store's signal, whereas code that calls the function directly has
 * to arrange its own repaint. botGlyphArt reuses the glyph alone.
 */
#include "shared/widgets/bot_avatar.h"

#include "core/constants/app_colors.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/cached_image.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

// A tint wins over the theme and makes `accent` irrelevant. Without one the primary colour is
// thinned to 16% or 8% opacity, so what lies beneath the square shows through.
QColor BotAvatarLook::background() const {
    if (tint)
        return tint->first;
    QColor wash = AppColors::primary();
    wash.setAlphaF(accent ? 0.16 : 0.08);
    return wash;
}

QColor BotAvatarLook::glyph() const {
    if (tint)
        return tint->second;
    return accent ? AppColors::primary() : AppColors::textSecondary();
}

void paintBotGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
    // The shorter side decides, so a box that is not square still gets an undistorted glyph. A 38
    // by 38 box gives a side of 19.76, and the measures below are fractions of it.
    const double side = std::min(box.width(), box.height()) * 0.52;
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen thins with the glyph but stops at 1.2 so that small ones stay legible: a 20 px box
    // has a side of 10.4, whose 9% would be only 0.94.
    QPen pen(color, std::max(1.2, side * 0.09));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A toy robot's head: antenna, rounded face with ears, two eyes and a mouth.
    const QRectF head(r.left() + side * 0.12, r.top() + side * 0.28, side * 0.76, side * 0.62);
    painter.drawRoundedRect(head, side * 0.14, side * 0.14);
    painter.drawLine(QPointF(r.center().x(), head.top()), QPointF(r.center().x(), r.top() + side * 0.1));
    painter.drawLine(QPointF(r.left(), head.center().y() - side * 0.08),
                     QPointF(r.left(), head.center().y() + side * 0.08));
    painter.drawLine(QPointF(r.right(), head.center().y() - side * 0.08),
                     QPointF(r.right(), head.center().y() + side * 0.08));
    // The remaining parts are filled without an outline, as the pen's width would swell shapes
    // this small.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double eye = side * 0.13;
    const double eyeY = head.top() + head.height() * 0.38 - eye / 2;
    painter.drawEllipse(QRectF(head.left() + head.width() * 0.28 - eye / 2, eyeY, eye, eye));
    painter.drawEllipse(QRectF(head.right() - head.width() * 0.28 - eye / 2, eyeY, eye, eye));
    // The knob reaches from 0.01 to 0.15 of the side, which keeps it inside the glyph's square and
    // covers the upper end of the antenna line.
    painter.drawEllipse(QPointF(r.center().x(), r.top() + side * 0.08), side * 0.07, side * 0.07);
    painter.drawRoundedRect(
        QRectF(head.center().x() - side * 0.15, head.top() + head.height() * 0.68, side * 0.3, side * 0.07),
        side * 0.03, side * 0.03);
    painter.restore();
}

void paintBotAvatar(QPainter& painter, const QRectF& box, const BotAvatarLook& look, const QString& iconUrl) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(box, look.radius, look.radius);
    const QString url = iconUrl.trimmed();
    std::optional<QImage> image;
    if (!url.isEmpty()) {
        ImageRequest request;
        request.url = url;
        // Twice the box keeps the picture sharp at a device pixel ratio of 2. The bound is part of
        // the entry key, so one address painted at two sizes takes two entries in the store.
        request.decodeBound = QSize(int(2 * box.width()), int(2 * box.height()));
        image = ImageStore::instance().image(request);
    }
    if (image && !image->isNull()) {
        painter.setClipPath(rounded);
        // Covering the square: the picture's shorter side fills it.
        const QSizeF scaled = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // The overhang is shared by both ends and cut by the clip: a 200 by 100 picture in a 38 px
        // box is drawn 76 by 38, losing 19 px left and right.
        painter.drawImage(QRectF(box.center().x() - scaled.width() / 2,
                                 box.center().y() - scaled.height() / 2, scaled.width(), scaled.height()),
                          *image);
    } else {
        painter.fillPath(rounded, look.background());
        paintBotGlyph(painter, box, look.glyph());
    }
    painter.restore();
}

QWidget* botGlyphArt(int size) {
    auto* art = new QLabel;
    art->setFixedSize(size, size);
    // Growing each edge by 0.46 makes the box 1.92 times as wide, and 1.92 * 0.52 is about 1: at
    // size 100 the glyph is 99.84 across.
    followPaintedPixmap(art, QSize(size, size), [](QPainter& painter, const QRectF& box) {
        // The glyph fills the box: its painter draws it at 0.52 of the side it is given.
        paintBotGlyph(
            painter,
            box.adjusted(-box.width() * 0.46, -box.height() * 0.46, box.width() * 0.46, box.height() * 0.46),
            AppColors::textTertiary());
    });
    return art;
}

BotAvatar::BotAvatar(QString iconUrl, BotAvatarLook look, QWidget* parent)
    : QWidget(parent)
    , _url(std::move(iconUrl).trimmed())
    , _look(look) {
    setFixedSize(int(look.size), int(look.size));
    // The signal comes for every entry the store finishes, so the widget also repaints for other
    // pictures. A failure needs no repaint, because the glyph is already showing.
    if (!_url.isEmpty())
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
}

QSize BotAvatar::sizeHint() const {
    return {int(_look.size), int(_look.size)};
}

void BotAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBotAvatar(painter, QRectF(rect()), _look, _url);
}

} // namespace belmiq
