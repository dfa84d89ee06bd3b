#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QSet>
#include <QString>

namespace belmiq {

// What the add-bot picker offers: the user's own bots, then the public ones that are not the
// user's, each group in the order received.
struct BotPickerChoices {
    QList<Json> bots;
    QSet<QString> ownIds;
};
BotPickerChoices botPickerChoices(const QList<Json>& mine, const QList<Json>& publicBots);
// The bots whose name or description holds the trimmed query, case aside; all for an empty one.
QList<Json> matchingBots(const QList<Json>& bots, const QString& query);

} // namespace belmiq
