/*
 * Arranges tiles in equal columns whose number follows from the width. The height reported to a
 * parent layout and the positions given to the tiles both come from layoutFor, so they agree for
 * the same width.
 */
#include "features/forge/widgets/forge_grid.h"

#include "features/forge/widgets/forge_card.h"

#include <cmath>

namespace belmiq {

namespace {
constexpr double kMaxTile = 128;
constexpr double kSpacing = 10;
constexpr double kAspect = 0.78;
} // namespace

ForgeGrid::ForgeGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("forge_grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes ownership of the cards. The old ones are hidden at once but deleted later, so a card's own
// tap handler may replace the tiles. No old card may be in the new list, or it would be deleted
// too.
void ForgeGrid::setCards(const QList<ForgeCard*>& cards) {
    for (ForgeCard* card : std::as_const(_cards)) {
        card->hide();
        card->deleteLater();
    }
    _cards = cards;
    for (ForgeCard* card : std::as_const(_cards)) {
        card->setParent(this);
        card->show();
    }
    place();
    updateGeometry();
}

ForgeGrid::Layout ForgeGrid::layoutFor(int width) const {
    const double available = std::max(1, width);
    // Rounding up keeps tiles within the maximum: at 600 wide, 610 / 138 gives 5 columns, each
    // (600 - 40) / 5 = 112 wide and about 143.6 tall.
    const int columns = std::max(1, int(std::ceil((available + kSpacing) / (kMaxTile + kSpacing))));
    const double tileWidth = (available - kSpacing * (columns - 1)) / columns;
    return {columns, tileWidth, tileWidth / kAspect};
}

int ForgeGrid::heightForWidth(int width) const {
    if (_cards.isEmpty())
        return 0;
    const Layout layout = layoutFor(width);
    // Rounds up to whole rows: 7 cards in 5 columns make 11 / 5 = 2 rows, about 297.2 high,
    // returned as 298.
    const int rows = int((_cards.size() + layout.columns - 1) / layout.columns);
    return int(std::ceil(rows * layout.tileHeight + (rows - 1) * kSpacing));
}

QSize ForgeGrid::sizeHint() const {
    return {600, heightForWidth(600)};
}

void ForgeGrid::resizeEvent(QResizeEvent*) {
    place();
}

void ForgeGrid::place() {
    const Layout layout = layoutFor(width());
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        const int column = int(i % layout.columns);
        const int row = int(i / layout.columns);
        const QPointF corner(column * (layout.tileWidth + kSpacing), row * (layout.tileHeight + kSpacing));
        _cards[i]->setGeometry(QRectF(corner, QSizeF(layout.tileWidth, layout.tileHeight)).toRect());
    }
}

} // namespace belmiq
