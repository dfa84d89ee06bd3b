/*
 * Lays out a list of card widgets in equal columns and reports the height they need. Measuring and
 * placing share arrange(), so both follow the same row logic. heightForWidth() and sizeHint() run
 * it as a dry pass that moves nothing; resizeEvent() runs it again to place the cards and store
 * the column count.
 */
#include "features/servers/widgets/bot_card_grid.h"

#include "features/servers/models/bot_catalogue_layout.h"
#include "features/servers/widgets/bot_card.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {
constexpr int kBotGridTop = 16;
constexpr int kBotGridBottom = 24;
} // namespace

BotCardGrid::BotCardGrid(QList<QWidget*> cards, int sideInset, QWidget* parent)
    : QWidget(parent)
    , _cards(std::move(cards))
    , _inset(sideInset) {
    setObjectName(QStringLiteral("bot_card_grid"));
    for (QWidget* card : _cards)
        card->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int BotCardGrid::heightForWidth(int width) const {
    return const_cast<BotCardGrid*>(this)->arrange(width, false);
}

QSize BotCardGrid::sizeHint() const {
    return {640, heightForWidth(640)};
}

void BotCardGrid::resizeEvent(QResizeEvent* event) {
    arrange(event->size().width(), true);
}

int BotCardGrid::arrange(int width, bool apply) {
    const double available = width - 2.0 * _inset;
    const int columns = bot_catalogue::columnsFor(available);
    const double cardWidth = bot_catalogue::cardWidth(available, columns);
    if (apply)
        _columns = columns;
    int y = kBotGridTop;
    // With 5 cards in 2 columns the rows start at 0, 2 and 4, and the last is cut at 5, leaving
    // one card of normal width.
    for (int first = 0; first < _cards.size(); first += columns) {
        const int last = std::min(int(_cards.size()), first + columns);
        int rowHeight = 0;
        for (int i = first; i < last; ++i) {
            // Done before measuring, so the height belongs to the new width. Other widgets, such
            // as skeletons, fail the cast and get geometry only.
            if (apply)
                if (auto* card = qobject_cast<BotCard*>(_cards[i]))
                    card->setCardWidth(cardWidth, columns > 1);
            rowHeight = std::max(rowHeight, _cards[i]->heightForWidth(int(cardWidth)));
        }
        if (apply)
            for (int i = first; i < last; ++i) {
                // Rounded from the exact column width, so fractions do not add up across a row.
                const double x = _inset + (i - first) * (cardWidth + bot_catalogue::kGap);
                _cards[i]->setGeometry(int(std::round(x)), y, int(cardWidth), rowHeight);
            }
        y += rowHeight + int(bot_catalogue::kGap);
    }
    // Takes back the gap added after the last row. An empty grid is 16 + 24 = 40 high.
    if (!_cards.isEmpty())
        y -= int(bot_catalogue::kGap);
    return y + kBotGridBottom;
}

} // namespace belmiq
