#pragma once

#include "core/models/server.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

// The two ways a player without a clan gets one before joining the world game: wearing one of
// their communities' tags, or giving one of their own servers a tag.

// The clan tag picker in a dialog; completes when it is closed.
QCoro::Task<> showWearClanTagDialog(QWidget* context);

// The listed servers the user owns that have no valid clan tag yet, in list order.
QList<Server> serversWantingClanTag();

// The one candidate at once, else the one chosen in a dialog; none when dismissed.
QCoro::Task<std::optional<Server>> chooseServerForClanTag(QWidget* context, QList<Server> candidates);

// The server's settings; completes when they are closed. A change reloads the server list, so a
// new clan tag reaches whoever reads it.
QCoro::Task<> openServerSettingsAndWait(QWidget* context, Server server);

} // namespace belmiq
