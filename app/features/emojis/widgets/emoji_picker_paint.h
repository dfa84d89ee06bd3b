#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace belmiq::emoji_picker_paint {

// The colour emoji font first, so keycaps and symbols show as emoji, then the app's fonts.
QFont emojiFont(qreal pixelSize);

// A small lock on a disc at the bottom end corner of `box`: the mark of a locked emoji.
void paintLockBadge(QPainter& painter, const QRectF& box, qreal size);

// The outlined smiley the footer shows while nothing is hovered.
void paintSmiley(QPainter& painter, const QRectF& box, const QColor& colour);

} // namespace belmiq::emoji_picker_paint
