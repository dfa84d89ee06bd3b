#include "core/services/profile_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/spawn.h"

namespace belmiq {

ProfileService& ProfileService::instance() {
    static ProfileService process(ApiConfig::instance());
    return process;
}

ProfileService::ProfileService(ApiConfig& endpoints, QObject* parent) : QObject(parent), _endpoints(endpoints) {}

QCoro::Task<std::optional<User>> ProfileService::readOwnProfile(std::shared_ptr<ApiClient> api) {
    if (!api)
        co_return std::nullopt; // before the endpoints exist
    try {
        const Json profile = co_await api->get(QStringLiteral("/profiles/me"));
        co_return User::fromJson(profile);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<User>> ProfileService::getMyProfile() {
    StillShown alive(this);
    QCoro::Task<std::optional<User>> read =
        readOwnProfile(AppModeController::isRivovur() ? _endpoints.communityApi() : _endpoints.coreApi());
    const std::optional<User> profile = co_await std::move(read);
    if (!alive)
        co_return std::nullopt;
    if (profile)
        _cached = profile;
    co_return profile;
}

} // namespace belmiq
