#pragma once

#include "core/utils/json.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <functional>

class QPainter;
class QWidget;

namespace belmiq {
class RowListView;
struct ListRow;
}

namespace belmiq::testing {

// A text a widget draws, with where it starts in the widget's coordinates and how wide it is.
struct PaintedText {
    QString text;
    QPointF origin;
    double width = 0;
    QColor color; // the pen's
    double ascent = 0;

    // A point inside the drawn glyphs, where a user pointing at the text would click.
    QPoint middle() const { return (origin + QPointF(width / 2, -ascent / 2)).toPoint(); }
};

// A picture a widget draws, with the box it fills in the widget's coordinates.
struct PaintedImage {
    QRectF box;
    // What it shows, for pictures no larger than an avatar (0 for larger ones): a hash of its
    // pixels, so a reader tells an animation's frames apart.
    std::size_t pixelsKey = 0;
};

struct PaintedContent {
    QList<PaintedText> texts;
    QList<PaintedImage> images;
};

// What `widget` (and, unless told otherwise, its shown children) draws when painted now, in
// painting order: what a user reads and sees on a widget whose rows or labels are painted rather
// than held in child widgets.
PaintedContent paintedContent(QWidget& widget, bool withChildren = true);
// What `paint` draws on a surface of `size`, for painters that draw outside a widget of their own.
PaintedContent paintedContent(QSize size, const std::function<void(QPainter&)>& paint);
QList<PaintedText> paintedTexts(QWidget& widget);
// Of `texts`, those drawn starting inside `box`, in painting order: what one row reads.
Json textsWithin(const QList<PaintedText>& texts, const QRect& box);

// What the pointer finds on the pictures `row` paints in `box`: the names its tooltip gives there
// (a hat or a weapon names itself), each once, in painting order.
Json pictureTooltips(const ListRow& row, const QRect& box, const PaintedContent& painted);
// The rows a painted list shows now, top to bottom: [{"key", "texts": [what the row reads]}],
// rows that draw no text (gaps) left out.
Json shownRows(RowListView& list);

} // namespace belmiq::testing
