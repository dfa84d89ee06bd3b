#pragma once

#include "core/utils/text/styled_run.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace belmiq {

// A plain text with some stretches marked (the hits of a search): the marks are semi-bold in
// `markColor` on `markFill`; the text wraps into at most `maxLines` lines, the last cut with an
// ellipsis.
struct MarkedText {
    QString text;
    QList<TextRange> marks; // in `text`'s positions, ordered, not overlapping
    QFont font;
    QColor color;
    QColor markColor;
    QColor markFill;
    int maxLines = 1;
};

void paintMarkedText(QPainter& painter, const QRectF& box, const MarkedText& marked);

} // namespace belmiq
