#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ApiConfig;

// Sends the status the user chose (online, idle, do not disturb, ...): to the core server in
// core mode; in self-hosted mode to the selected community server, and there only when it
// differs from the status sent last.
class PresenceService {
public:
    // Over the process's endpoints.
    static PresenceService& instance();
    explicit PresenceService(ApiConfig& endpoints);

    // Never fails: a failure is printed and dropped.
    QCoro::Task<> updateUserStatus(QString status);

private:
    ApiConfig& _endpoints;
    std::optional<QString> _lastSentToCommunity;
};

} // namespace belmiq
