#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// A community whose clan a bot may wear.
struct BotClanChoice {
    QString serverId;
    QString serverName;
    QString clanTag;
};

// The clans a bot may wear, and the one it wears.
struct BotClanChoices {
    std::optional<QString> wornServerId; // an empty id is none
    QList<BotClanChoice> choices;        // entries without text ids or a valid tag are skipped

    static BotClanChoices fromJson(const Json& json);
};

} // namespace belmiq
