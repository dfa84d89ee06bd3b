#pragma once

#include "core/models/bot_command.h"
#include "core/utils/json.h"

namespace belmiq {

// The bot command a channel runs above its composer. A new run is told from the previous one by
// its start time.
struct RunningCommand {
    BotCommand command;
    Json options = Json::object(); // option name to text, whole number or boolean
    QString channelId;
    qint64 startedAtMicros = 0; // since the epoch, on the local clock
};

} // namespace belmiq
