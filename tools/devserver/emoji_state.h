#pragma once

#include "tools/devserver/demo_state.h"

#include <QList>

namespace belmiq::devserver {

// Custom emojis: the community's own (as a community server) and the users' personal ones (as
// the core server), and how many ids each "/emojis/resolve" asked for.
struct EmojiState {
    Json serverEmojis = Json::array();
    Json personal = Json::object(); // by user id: a list
    int limit = 50;
    QList<int> resolveSizes;
};

} // namespace belmiq::devserver
