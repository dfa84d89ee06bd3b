#pragma once

#include "tools/devserver/demo_state.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

namespace belmiq::devserver {

// Custom emojis: the community's own (as a community server) and the users' personal ones (as
// the core server), and how many ids each "/emojis/resolve" asked for.
struct EmojiState {
    Json serverEmojis = Json::array();
    Json personal = Json::object(); // by user id: a list
    int limit = 50;
    QList<int> resolveSizes;
    // The uploaded images by emoji id: content type and bytes, served at "/emojis/" + id + "/image".
    QHash<QString, QPair<QByteArray, QByteArray>> images;
};

} // namespace belmiq::devserver
