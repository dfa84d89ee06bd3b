#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QString>

namespace belmiq::devserver {

// The tabletop of the community's game channels: characters, the players' right to create
// them, and one encounter per channel.
struct TabletopState {
    Json characters = Json::array();
    QHash<QString, bool> playersMayCreate; // by channel; true when unset
    QHash<QString, Json> encounters;       // by channel: {"channel_id", "data", "updated_at"}
    int nextId = 1;
    // The demo community's game channel while it waits for its game master: the first account
    // seated in the community takes that seat. Empty once taken, or when there is none.
    QString openTableId;

    Json* character(const QString& id) {
        for (Json& c : characters)
            if (c.value("id", std::string()) == id.toStdString())
                return &c;
        return nullptr;
    }
};

} // namespace belmiq::devserver
