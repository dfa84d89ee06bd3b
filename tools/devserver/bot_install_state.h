#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QString>

namespace belmiq::devserver {

// The bots installed on the community and the interactions members started with them.
struct BotInstallState {
    QHash<QString, Json> installed;    // by bot id: {bot_id, permissions, installed_by}
    QHash<QString, Json> interactions; // by id: {id, state, bot_id, channel_id, type, user_id, ...}
    // By interaction id: the answer only its invoker sees, once the bot sent one.
    QHash<QString, Json> ephemeral;
    int nextInteraction = 1;
};

} // namespace belmiq::devserver
