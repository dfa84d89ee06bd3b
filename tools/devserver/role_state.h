#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QString>

namespace belmiq::devserver {

// The community's roles (members carry copies of the roles they hold) and the channels'
// permission overrides for roles and members.
struct RoleState {
    Json roles = Json::array();
    QHash<QString, Json> overrides; // by channel id: a list of {id, channel_id, target_type, target_id, allow, deny}
    int nextId = 1;

    Json* find(const QString& roleId);
    QString newId(const char* prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(nextId++); }
};

} // namespace belmiq::devserver
