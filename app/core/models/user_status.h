#pragma once

#include "core/models/user.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

// What a status line shows next to a person: an optional icon and a name.
struct ActiveItem {
    std::optional<QString> icon;
    QString name;

    bool operator==(const ActiveItem&) const = default;
};

// The status to show. Presence counts only while the last heartbeat is at most two minutes old;
// the signed-in user's own choice wins for two minutes after it was made.
QString getActualUserStatus(const User& user);
// A profile map (any JSON value; null and non-objects show "offline").
QString getActualUserStatus(const Json& profile);

// The game activity shown, none while offline or when it was last reported over 12 hours ago.
std::optional<ActiveItem> getActiveActivity(const User& user);
std::optional<ActiveItem> getActiveActivity(const Json& profile);
// Music shown only from a profile map, for 90 seconds after its report.
std::optional<ActiveItem> getActiveMusic(const Json& profile);

// Remembers the signed-in user's own choice for the status override; an empty id does nothing.
void rememberOwnStatus(const QString& userId, const QString& status);
// Remembers the choice for the signed-in user and sends it; completes when it was sent.
QCoro::Task<> updateUserStatus(QString status);

} // namespace belmiq
