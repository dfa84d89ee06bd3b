#pragma once

#include <QColor>
#include <functional>

class QLabel;
class QObject;
class QPainter;
class QRectF;
class QSize;

namespace belmiq {

// Runs `apply` now and again whenever the app's palette changes, for as long as `owner` lives.
// For colours a widget copies out of AppColors into its own palette, style sheet or pictures:
// a change of the application's palette reaches none of those by itself.
void followPalette(QObject* owner, std::function<void()> apply);

// Gives the label's text the theme colour `colour` returns, now and after every palette change.
void followTextColour(QLabel* label, QColor (*colour)());

// Gives the label the picture `paint` draws in a box of `size` at the label's pixel ratio, now and
// after every palette change, for art that reads theme colours.
void followPaintedPixmap(QLabel* label, QSize size, std::function<void(QPainter&, const QRectF&)> paint);

} // namespace belmiq
