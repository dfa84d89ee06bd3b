#pragma once

#include "core/models/record_context.h"

namespace belmiq {

class ApiConfig;
class PresenceService;

// What records read of the running app: the signed-in user of the session store and the
// community server the endpoints have selected; statuses go out through the presence service.
class SessionRecordContext : public RecordContext {
public:
    // Makes the context over the process's endpoints that of every record; called once the
    // endpoints exist.
    static void install();

    SessionRecordContext(ApiConfig& endpoints, PresenceService& presence);

    QString signedInUserId() const override;
    QString communityBaseUrl() const override;
    QCoro::Task<> sendUserStatus(QString status) override;

private:
    ApiConfig& _endpoints;
    PresenceService& _presence;
};

} // namespace belmiq
