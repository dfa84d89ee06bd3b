#pragma once

#include <QString>
#include <functional>

namespace belmiq {

// The catalogue's responsive grid: one column below 640 logical pixels of room, two below
// 1000, three from there; cards of a row are 10 apart.
namespace bot_catalogue {

inline constexpr double kGap = 10;
inline constexpr double kWideCard = 480;

int columnsFor(double available);
double cardWidth(double available, int columns);
// The side inset of the page: narrower on a narrow window.
int sideInset(bool narrowWindow);

// How a card's add button looks at a card width: the label's key (empty: the icon alone) and
// whether the full label is shown without needing a tooltip. `labelWidth` measures a label.
struct AddButtonShape {
    QString labelKey;
    bool tooltip = true;
};
AddButtonShape addButtonShape(double cardWidth, const std::function<double(const QString& key)>& labelWidth);

} // namespace bot_catalogue

} // namespace belmiq
