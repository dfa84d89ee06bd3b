#pragma once

#include <QString>

namespace belmiq::SemanticIds {

// Identifiers of rows and tiles for UI automation, set as objectName.
inline QString serverTile(const QString& id) { return QStringLiteral("server-tile-") + id; }
inline QString selectedServer(const QString& id) { return QStringLiteral("selected-server-") + id; }
inline QString channelRow(const QString& id) { return QStringLiteral("channel-row-") + id; }
inline QString selectedChannel(const QString& id) { return QStringLiteral("selected-channel-") + id; }
inline QString memberRow(const QString& id) { return QStringLiteral("member-row-") + id; }

} // namespace belmiq::SemanticIds
