/*
 * Holds one process-wide set of item ids, replaced as a whole by each new catalogue; a price of 0
 * still counts, only a missing one does not.
 */
#include "core/services/forge_items.h"

#include <QSet>

namespace belmiq {

namespace {
QSet<QString>& forgeItemIds() {
    static QSet<QString> ids;
    return ids;
}
} // namespace

void rememberForgeItems(const QList<std::pair<QString, std::optional<qint64>>>& items) {
    QSet<QString> priced;
    for (const auto& [id, price] : items)
        if (price)
            priced.insert(id);
    forgeItemIds() = priced;
}

bool isForgeItem(const QString& itemId) {
    return forgeItemIds().contains(itemId);
}

} // namespace belmiq
