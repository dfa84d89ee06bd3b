#pragma once

#include "core/models/dm_message.h"

#include <QList>
#include <QString>

namespace belmiq {

// The hits for `query` among the readable, settled messages, newest first; none for an empty query.
QList<DmMessage> searchDmMessages(const QList<DmMessage>& messages, const QString& query);

} // namespace belmiq
