/*
 * Answers the records' questions about the signed-in user and selected community server by asking
 * the token manager and endpoints on every call, so changes show without reinstalling.
 */
#include "core/services/session_record_context.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/services/presence_service.h"

namespace belmiq {

void SessionRecordContext::install() {
    // Built on the first call and kept until the process ends, so the pointer handed over stays
    // valid.
    static SessionRecordContext session(ApiConfig::instance(), PresenceService::instance());
    RecordContext::setInstance(&session);
}

SessionRecordContext::SessionRecordContext(ApiConfig& endpoints, PresenceService& presence)
    : _endpoints(endpoints), _presence(presence) {}

QString SessionRecordContext::signedInUserId() const {
    return TokenManager::instance().currentUserId().value_or(QString());
}

QString SessionRecordContext::communityBaseUrl() const {
    return _endpoints.currentCommunityBaseUrl();
}

QCoro::Task<> SessionRecordContext::sendUserStatus(QString status) {
    auto sending = _presence.updateUserStatus(std::move(status));
    co_await sending;
}

} // namespace belmiq
