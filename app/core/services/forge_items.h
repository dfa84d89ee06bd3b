#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace belmiq {

// The catalogue items sold in the forge: those that carry a Sparks price.
void rememberForgeItems(const QList<std::pair<QString, std::optional<qint64>>>& items);
bool isForgeItem(const QString& itemId);

} // namespace belmiq
