/*
 * Checks that painting a scene in horizontal bands gives exactly the pixels of painting it in one
 * go. Each case renders the same scene both ways into equal images and compares them inside the
 * painted area. The cases vary band height, starting row, pixel ratio and any clip set beforehand.
 */
#include "shared/widgets/row_bands.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Antialiased round ends, a slanted edge, a translucent gradient and text: what the people cards
// paint in bands.
void paintScene(QPainter& painter) {
    // The scene sets each pen and brush it uses, so it can run once per band on the same painter.
    // Its translucent fills reveal overlapping bands, since a row painted twice would come out
    // stronger.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 200, 90), 1.5));
    painter.setBrush(QColor(200, 40, 90, 180));
    painter.drawRoundedRect(QRectF(3.5, 2.25, 90, 41), 20, 20);
    QPainterPath slant;
    slant.addPolygon(QPolygonF{{40, 0}, {120, 0}, {100, 70}, {20, 70}});
    slant.closeSubpath();
    QLinearGradient wash(0, 0, 0, 70);
    wash.setColorAt(0, QColor(255, 255, 255, 40));
    wash.setColorAt(1, QColor(0, 0, 255, 220));
    painter.fillPath(slant, wash);
    painter.setPen(QColor(250, 250, 0));
    painter.drawText(QRectF(10, 20, 100, 30), Qt::AlignCenter, QStringLiteral("Chess & Go"));
}

QImage painted(qreal ratio, const QRect& outerClip, const std::function<void(QPainter&)>& paint) {
    QImage image(QSize(128, 75) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(30, 30, 40));
    QPainter painter(&image);
    // A default QRect is null and leaves the painter unclipped; an empty clip rectangle would hide
    // everything.
    if (!outerClip.isNull())
        painter.setClipRect(outerClip);
    paint(painter);
    return image;
}

} // namespace

TEST(RowBandsTest, PaintingInBandsGivesTheSamePixelsAsPaintingAtOnce) {
    // With 24 rows a band, the 75 rows make three full bands and one of 3 rows.
    const struct {
        const char* name;
        qreal ratio;
        QRect area;
        int rows;
        QRect outerClip; // null: none
    } cases[] = {
        {"bands of 8 over the whole picture", 1, QRect(0, 0, 128, 75), 8, {}},
        {"the last band shorter than the others", 1, QRect(0, 0, 128, 75), 24, {}},
        {"an area starting part way down", 1, QRect(0, 5, 128, 70), 8, {}},
        {"twice the pixels a point", 2, QRect(0, 0, 128, 75), 8, {}},
        {"a clip the painter already had is kept", 1, QRect(0, 0, 128, 75), 8, QRect(10, 12, 60, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage atOnce = painted(c.ratio, c.outerClip, paintScene);
        const QImage banded = painted(c.ratio, c.outerClip, [&](QPainter& painter) {
            paintInRowBands(painter, c.area, c.rows, paintScene);
        });
        // What falls outside the area is left out in bands: compare inside it only.
        const QRect inside(c.area.topLeft() * c.ratio, c.area.size() * c.ratio);
        // copy counts device pixels, hence the scaled rectangle: at ratio 2 the 128 by 75 area
        // becomes 256 by 150.
        EXPECT_EQ(banded.copy(inside), atOnce.copy(inside));
    }
}
