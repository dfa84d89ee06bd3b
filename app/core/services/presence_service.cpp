/*
 * Posts the chosen status and the played game to the same presence route of the core server; in
 * self-hosted mode the status patches the community profile instead and the game is not sent. The
 * status sent last is remembered on the community path alone. A probe set from outside adds the
 * live activity flag to status updates.
 */
#include "core/services/presence_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

// Throws instead of returning null, so a call before the endpoints exist takes the ordinary
// failure path: updateUserStatus prints it, publishActivityRecord passes it on.
std::shared_ptr<ApiClient> presenceCoreApi(ApiConfig& endpoints) {
    std::shared_ptr<ApiClient> core = endpoints.coreApi();
    if (!core)
        throw NetworkException(QStringLiteral("the endpoints are not set up yet"));
    return core;
}

} // namespace

PresenceService& PresenceService::instance() {
    static PresenceService process(ApiConfig::instance());
    return process;
}

PresenceService::PresenceService(ApiConfig& endpoints) : _endpoints(endpoints) {}

QCoro::Task<> PresenceService::updateUserStatus(QString status) {
    Json body{{"status", status}};
    // The probe is tested before the call because calling an empty std::function throws, and this
    // line stands outside the try.
    if (_activityLive && _activityLive())
        body["activity_live"] = true;
    try {
        if (AppModeController::isRivovur()) {
            if (_lastSentToCommunity == status)
                co_return;
            auto sending = _endpoints.communityApi()->patch(QStringLiteral("/profiles/me"), body);
            co_await sending;
            // Reached after the request succeeded; a failed one throws past it, so the same status
            // is sent again next time.
            _lastSentToCommunity = status;
        } else {
            const std::shared_ptr<ApiClient> core = presenceCoreApi(_endpoints);
            auto sending = core->post(QStringLiteral("/profiles/me/presence"), body);
            co_await sending;
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error updating user status: ") + errorText(error));
    }
}

// Without a snapshot the body still has "game_key" and "activity_name", both empty, which is how a
// cleared activity is expressed. Optional details are left out when absent, not sent as null.
Json PresenceService::activityRecordBody(const std::optional<ActivitySnapshot>& snapshot) {
    Json body{{"game_key", snapshot ? snapshot->gameKey : QString()},
              {"activity_name", snapshot ? snapshot->activityName : QString()},
              {"activity_kind", "game"}};
    if (!snapshot)
        return body;
    if (snapshot->details)
        body["details"] = *snapshot->details;
    if (snapshot->state)
        body["state"] = *snapshot->state;
    // Converted to UTC first: a start at 14:30 in UTC+2 goes out as 12:30 with a trailing Z.
    if (snapshot->startedAt)
        body["started_at"] = snapshot->startedAt->toUTC().toString(Qt::ISODateWithMs);
    if (snapshot->join)
        body["join"] = snapshot->join->toJson();
    return body;
}

QCoro::Task<> PresenceService::publishActivityRecord(std::optional<ActivitySnapshot> snapshot) {
    if (AppModeController::isRivovur())
        co_return;
    const Json body = activityRecordBody(snapshot);
    const std::shared_ptr<ApiClient> core = presenceCoreApi(_endpoints);
    auto sending = core->post(QStringLiteral("/profiles/me/presence"), body);
    co_await sending;
}

} // namespace belmiq
