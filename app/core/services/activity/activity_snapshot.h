#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace belmiq {

// How a friend can join a game session: the platform ("roblox") and its parameters.
struct JoinTarget {
    QString platform;
    QMap<QString, QString> params;

    // {"platform": ..., "params": {...}}.
    Json toJson() const;
    bool operator==(const JoinTarget& other) const = default;
};

// One detected game activity. The start time takes no part in equality.
struct ActivitySnapshot {
    QString gameKey; // "process:<key>" or "roblox:<universe id>"
    QString activityName;
    std::optional<QString> details;
    std::optional<QString> state;
    std::optional<QDateTime> startedAt;
    std::optional<JoinTarget> join;

    bool operator==(const ActivitySnapshot& other) const {
        return gameKey == other.gameKey && activityName == other.activityName && details == other.details &&
               state == other.state && join == other.join;
    }
};

// A snapshot, or none when a source sees no activity.
using MaybeActivity = std::optional<ActivitySnapshot>;

} // namespace belmiq
