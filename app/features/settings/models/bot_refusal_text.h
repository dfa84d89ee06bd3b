#pragma once

#include "core/services/bot_service.h"

#include <QString>

namespace belmiq {

// The text of a refused bot creation; "{limit}" is the server's limit, or the number of bots
// the user has listed when the server named none.
QString botRefusalText(const BotRefusal& refusal, qsizetype listedBots);

} // namespace belmiq
