#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

namespace belmiq {
class RowListView;
}

namespace belmiq::testing {

// A text a widget draws, with where it starts in the widget's coordinates.
struct PaintedText {
    QString text;
    QPointF origin;
};

// The texts `widget` and its shown children draw when painted now, in painting order: what a
// user reads on a widget whose rows or labels are painted rather than held in child widgets.
QList<PaintedText> paintedTexts(QWidget& widget);

// The rows a painted list shows now, top to bottom: [{"key", "texts": [what the row reads]}],
// rows that draw no text (gaps) left out.
Json shownRows(RowListView& list);

} // namespace belmiq::testing
