/*
 * Runs a colour-dependent update immediately and again on each palette change. The label helpers
 * wrap their work in such an update, so it reads the current colours.
 */
#include "core/theme/follow_palette.h"

#include "core/theme/theme_provider.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace belmiq {

void followPalette(QObject* owner, std::function<void()> apply) {
    apply();
    // With the owner as context object, Qt drops the connection when it is destroyed, so captured
    // label pointers are not used afterwards.
    QObject::connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, owner,
                     [apply = std::move(apply)] { apply(); });
}

void followTextColour(QLabel* label, QColor (*colour)()) {
    followPalette(label, [label, colour] {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour().name(QColor::HexArgb)));
    });
}

void followPaintedPixmap(QLabel* label, QSize size, std::function<void(QPainter&, const QRectF&)> paint) {
    followPalette(label, [label, size, paint = std::move(paint)] {
        const qreal ratio = label->devicePixelRatioF();
        // At ratio 2 a 24 by 24 box gets 48 by 48 pixels, while paint still works in 24 by 24.
        QPixmap art(size * ratio);
        art.setDevicePixelRatio(ratio);
        art.fill(Qt::transparent);
        QPainter painter(&art);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        label->setPixmap(art);
    });
}

} // namespace belmiq
