#pragma once

#include <QtGlobal>

class QWidget;

namespace belmiq {

// Prepares a top-level popup that paints itself as a rounded card, before it is first shown.
// Where the display composites, its corners are see-through; where it does not (X11 without a
// compositing manager), see-through pixels would show black, so the window is cut to its
// rounded outline instead, following every resize.
void shapeAsRoundedPopup(QWidget* popup, qreal radius);
void shapeAsRoundedPopup(QWidget* popup, qreal radius, bool displayComposites);

} // namespace belmiq
