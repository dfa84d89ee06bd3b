#pragma once

#include "core/services/activity/activity_snapshot.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class ApiConfig;

// Publishes the signed-in user's presence: the status the user chose (online, away, busy,
// offline) to the core server, or in self-hosted mode to the selected community server and
// there only when it differs from the status sent last; and the game being played, to the
// core server only.
class PresenceService {
public:
    // Over the process's endpoints.
    static PresenceService& instance();
    explicit PresenceService(ApiConfig& endpoints);

    // Never fails: a failure is printed and dropped.
    QCoro::Task<> updateUserStatus(QString status);
    // Core mode only; none clears the published activity. Failures reach the caller, which
    // retries.
    QCoro::Task<> publishActivityRecord(std::optional<ActivitySnapshot> snapshot);

    // Whether a game activity is published right now; installed by the activity service while
    // it runs, so that a status change does not read as the game having ended.
    void setActivityLiveProbe(std::function<bool()> probe) { _activityLive = std::move(probe); }
    // Forgotten whenever the self-hosted server, its account or the app mode changes, so the
    // next status goes out again.
    void forgetLastSentStatus() { _lastSentToCommunity.reset(); }

    // The body of a published activity record.
    static Json activityRecordBody(const std::optional<ActivitySnapshot>& snapshot);

private:
    ApiConfig& _endpoints;
    std::optional<QString> _lastSentToCommunity;
    std::function<bool()> _activityLive;
};

} // namespace belmiq
