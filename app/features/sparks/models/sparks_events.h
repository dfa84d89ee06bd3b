#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace belmiq {

// Sparks that reached the user's own balance ("sparks_credited"): a paid pack or a quest reward.
struct SparksCredit {
    qint64 sparks = 0;
    QString pack;
    QString serverName;
    QString topupId;
    QString source = QStringLiteral("pack"); // "quest" or "pack"
    QString quest;
    QString id;

    // None without a number of at least 1 Spark, or when a member has the wrong type.
    static std::optional<SparksCredit> fromEvent(const Json& event);
    // What tells two events of one credit apart: the id, else the top-up id (may be empty).
    QString key() const { return id.isEmpty() ? topupId : id; }
};

// Sparks that the service's staff sent to the user ("sparks_granted").
struct SparksGrant {
    qint64 amount = 0;
    QString note;

    static std::optional<SparksGrant> fromEvent(const Json& event);
    // "The Belmiq team sent you {n} Sparks." and the note in quotation marks.
    QString message() const;
};

// Sparks that somebody gave to a community the user is in ("sparks_received").
struct SparksGift {
    QString serverId;
    QString serverName;
    QString giverName;
    qint64 amount = 0;
    qint64 givers = 1;

    static std::optional<SparksGift> fromEvent(const Json& event);
    QString message() const;
};

} // namespace belmiq
