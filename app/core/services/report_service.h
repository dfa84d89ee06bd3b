#pragma once

#include "core/utils/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// An abuse report for the core server's moderation team.
struct AbuseReport {
    QString targetType; // "user", "message", ...
    QString targetId;
    QString reason;
    QString details;               // sent trimmed, and only when not blank
    Json context = Json::object(); // what the reporter saw (the user's name, ...); sent when not empty
};

enum class ReportDelivery {
    sent,
    // Self-hosted mode: there is no moderation team to send it to, and nothing was sent.
    unavailable,
};

class ReportService {
public:
    // A refusal reaches the caller as an ApiException (409: already reported), a transport
    // failure as a NetworkException.
    static QCoro::Task<ReportDelivery> report(AbuseReport report);
};

} // namespace belmiq
