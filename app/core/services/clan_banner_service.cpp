/*
 * Reads and changes the banners of a server's clan through the core API. Buying, activating and
 * claiming each build a path and body for bannerCall, which returns the server's new state or an
 * error chosen by HTTP status, and starts a refresh of the user's own banner after a success.
 * Loading and the shown switch go through coreOnlyCall instead, with none as their fallback. The
 * refresh function is the one piece of state held here, shared by all banner changes.
 */
#include "core/services/clan_banner_service.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/safe_api_call.h"
#include "core/api/token_manager.h"
#include "core/models/cosmetic_cache_hooks.h"
#include "core/services/core_client.h"
#include "core/services/reward_service.h"
#include "core/utils/spawn.h"

namespace belmiq {

namespace {

QCoro::Task<> refreshOwnRewards() {
    co_await RewardService::loadMine();
}

// Returns a reference to the static so that setRefreshMyBanner can assign through it; bannerCall
// reads it anew after each change.
std::function<QCoro::Task<>()>& refreshMyBanner() {
    static std::function<QCoro::Task<>()> refresh = refreshOwnRewards;
    return refresh;
}

QString bannersPath(const QString& serverId, const QString& rest) {
    return QStringLiteral("/servers/") + pathSegment(serverId) + rest;
}

// Runs one banner change; a refusal maps by its status.
QCoro::Task<ClanBannerResult> bannerCall(QByteArray method, QString path, Json body) {
    try {
        // Fetched inside the try so that an exception from it ends as failed. The local pointer
        // also keeps the client alive while the request is awaited.
        std::shared_ptr<ApiClient> core = requireCoreApi();
        Json answer;
        // Only "PUT" is told apart; every other method name is sent as a POST.
        if (method == "PUT")
            answer = co_await core->put(path, body);
        else
            answer = co_await core->post(path, body);
        ServerBannerState state = ServerBannerState::fromJson(answer);
        // The first call fetches the function, the second runs it. It comes after parsing, so an
        // unreadable answer starts no refresh, and it isn't awaited, so the caller gets the new
        // state without waiting for it.
        spawn(refreshMyBanner()(), nullptr, QStringLiteral("refreshMyBanner"));
        co_return state;
    } catch (const ApiException& refusal) {
        // One mapping serves all three operations. A 402 becomes notEnoughSparks, while an
        // unlisted status such as 500 becomes failed.
        switch (refusal.status) {
        case 402: co_return ClanBannerError::notEnoughSparks;
        case 409: co_return ClanBannerError::alreadyOwned;
        case 404: co_return ClanBannerError::notForSale;
        case 403: co_return ClanBannerError::notOwner;
        default: co_return ClanBannerError::failed;
        }
    } catch (...) {
        co_return ClanBannerError::failed;
    }
}

} // namespace

ServerBannerState ServerBannerState::fromJson(const Json& json) {
    const JsonReader reader(json);
    ServerBannerState state;
    state.items = reader.looseList<RewardItem>("items", RewardItem::fromJson);
    // Tolerates a missing or malformed list: entries that aren't strings are skipped and repeats
    // merge, so "a", 5, "a" leaves just "a".
    if (const Json* owned = reader.find("owned"); owned && owned->is_array())
        for (const Json& id : *owned)
            if (id.is_string())
                state.owned.insert(jsonToQString(id));
    // The value goes through the cosmetic hook, not straight into the state, and the hook decides
    // which banner it stands for. Without the key, active stays none.
    if (const Json* active = reader.find("active"))
        state.active = CosmeticCacheHooks::instance().resolveBanner(*active);
    state.balance = reader.truncated("balance");
    state.clanTag = reader.optText("clan_tag");
    state.freeAvailable = reader.boolean("free_available");
    state.isOwner = reader.boolean("is_owner");
    return state;
}

void ClanBannerService::setRefreshMyBanner(std::function<QCoro::Task<>()> refresh) {
    // An empty function restores the default, so bannerCall never invokes an empty std::function.
    refreshMyBanner() = refresh ? std::move(refresh) : refreshOwnRewards;
}

QCoro::Task<std::optional<ServerBannerState>> ClanBannerService::load(QString serverId) {
    const QString path = bannersPath(serverId, QStringLiteral("/banners"));
    // This method returns before the request has ended, so the lambda captures the path by value;
    // a reference to the local would dangle.
    return coreOnlyCall<std::optional<ServerBannerState>>(
        std::nullopt, [path]() -> QCoro::Task<std::optional<ServerBannerState>> {
            const Json answer = co_await requireCoreApi()->get(path);
            co_return ServerBannerState::fromJson(answer);
        },
        QStringLiteral("loadServerBanners"));
}

QCoro::Task<ClanBannerResult> ClanBannerService::buy(QString serverId, QString bannerId, QString requestId) {
    return bannerCall("POST", bannersPath(serverId, QStringLiteral("/banners/buy")),
                      {{"banner_id", bannerId.toStdString()}, {"request_id", requestId.toStdString()}});
}

QCoro::Task<ClanBannerResult> ClanBannerService::setActive(QString serverId, std::optional<QString> bannerId) {
    // Flying no banner is sent as an empty banner_id, not as null or a missing key.
    return bannerCall("PUT", bannersPath(serverId, QStringLiteral("/banner")),
                      {{"banner_id", bannerId.value_or(QString()).toStdString()}});
}

QCoro::Task<ClanBannerResult> ClanBannerService::claimFree(QString serverId, QString bannerId) {
    return bannerCall("POST", bannersPath(serverId, QStringLiteral("/banners/free")),
                      {{"banner_id", bannerId.toStdString()}});
}

QCoro::Task<bool> ClanBannerService::setShown(bool shown) {
    const Json body{{"shown", shown}};
    QCoro::Task<std::optional<Json>> call = coreOnlyCall<std::optional<Json>>(
        std::nullopt,
        [body]() -> QCoro::Task<std::optional<Json>> {
            Json reply = co_await requireCoreApi()->put(QStringLiteral("/rewards/me/clan-banner"), body);
            co_return reply;
        },
        QStringLiteral("setClanBannerShown"));
    const std::optional<Json> answer = co_await std::move(call);
    // Without an answer the remembered banner stays as it was.
    if (!answer)
        co_return false;
    // Takes the worn banner from the answer instead of deriving it from the shown flag; a missing
    // worn_banner_id is passed on as JSON null.
    CosmeticCacheHooks::instance().rememberBanner(TokenManager::instance().currentUserId().value_or(QString()),
                                                  answer->value("worn_banner_id", Json()));
    co_return true;
}

} // namespace belmiq
