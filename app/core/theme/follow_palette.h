#pragma once

#include <QColor>
#include <functional>

class QLabel;
class QObject;

namespace belmiq {

// Runs `apply` now and again whenever the app's palette changes, for as long as `owner` lives.
// For colours a widget copies out of AppColors into its own palette, style sheet or pictures:
// a change of the application's palette reaches none of those by itself.
void followPalette(QObject* owner, std::function<void()> apply);

// Gives the label's text the theme colour `colour` returns, now and after every palette change.
void followTextColour(QLabel* label, QColor (*colour)());

} // namespace belmiq
