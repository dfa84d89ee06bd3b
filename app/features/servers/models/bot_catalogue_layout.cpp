#include "features/servers/models/bot_catalogue_layout.h"

#include <algorithm>

namespace belmiq::bot_catalogue {

int columnsFor(double available) {
    if (available < 640)
        return 1;
    return available < 1000 ? 2 : 3;
}

double cardWidth(double available, int columns) {
    return std::max(0.0, (available - (columns - 1) * kGap) / columns);
}

int sideInset(bool narrowWindow) {
    return narrowWindow ? 12 : 24;
}

AddButtonShape addButtonShape(double cardWidth, const std::function<double(const QString& key)>& labelWidth) {
    const bool wide = cardWidth >= kWideCard;
    const QString key = wide ? QStringLiteral("add_bot_to_server") : QStringLiteral("bot_card_add");
    // What is left beside the avatar, the name's gaps, the card's margins and the labelled button.
    const double room = cardWidth - 28 - 44 - 12 - 8 - (labelWidth(key) + 30 + 14);
    if (room < 150 || room < 0.48 * cardWidth)
        return {QString(), true};
    return {key, !wide};
}

} // namespace belmiq::bot_catalogue
