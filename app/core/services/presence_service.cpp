#include "core/services/presence_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/debug_print.h"

namespace belmiq {

PresenceService& PresenceService::instance() {
    static PresenceService process(ApiConfig::instance());
    return process;
}

PresenceService::PresenceService(ApiConfig& endpoints) : _endpoints(endpoints) {}

QCoro::Task<> PresenceService::updateUserStatus(QString status) {
    // No game activity is detected on this desktop, so the body never carries "activity_live".
    const Json body{{"status", status}};
    try {
        if (AppModeController::isRivovur()) {
            if (_lastSentToCommunity == status)
                co_return;
            auto sending = _endpoints.communityApi()->patch(QStringLiteral("/profiles/me"), body);
            co_await sending;
            _lastSentToCommunity = status;
        } else {
            const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
            if (!core)
                throw std::logic_error("the endpoints are not set up yet");
            auto sending = core->post(QStringLiteral("/profiles/me/presence"), body);
            co_await sending;
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error updating user status: ") + errorText(error));
    }
}

} // namespace belmiq
