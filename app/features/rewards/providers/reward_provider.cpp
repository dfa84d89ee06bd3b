/*
 * Keeps one user's rewards in a provider and reloads them on the reward service's change signal,
 * on socket events and after changes. A change first goes to the reward service; wearing something
 * also refreshes the profile and member data that show it. When a load settles, the worn hat is
 * worked out again and announced if it differs.
 */
#include "features/rewards/providers/reward_provider.h"

#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/profile_service.h"
#include "core/services/reward_service.h"
#include "features/servers/providers/server_providers.h"
#include "shared/banners/banner_catalog.h"
#include "shared/hats/hat_tints.h"
#include "shared/weapons/weapon_catalog.h"

namespace belmiq {

RewardsState& RewardsState::instance() {
    static RewardsState* state = new RewardsState;
    return *state;
}

RewardsState::RewardsState(QObject* parent)
    : QObject(parent)
    , _rewards(
          QStringLiteral("loading rewards"), [] { return RewardService::loadMine(); }, this) {
    connect(&_rewards, &ProviderBase::changed, this, &RewardsState::noteLoaded);
    connect(&RewardService::instance(), &RewardService::changed, this, &RewardsState::reload);
}

// The outer optional is empty while nothing has loaded, the inner one when a load brought no
// rewards. The pointer leads into the provider's value, so don't hold it across a reload or a
// co_await.
const Rewards* RewardsState::current() const {
    const std::optional<std::optional<Rewards>>& value = _rewards.value();
    return value && *value ? &**value : nullptr;
}

void RewardsState::noteLoaded() {
    // The provider also signals while a load is under way; acting then could drop the hat for a
    // moment and make views flicker.
    if (_rewards.isLoading())
        return;
    const Rewards* loaded = current();
    const std::optional<QString> hat =
        loaded && loaded->wornHatId ? resolveGlobalHat(Json(loaded->wornHatId->toStdString())) : std::nullopt;
    if (hat != _wornHat) {
        _wornHat = hat;
        emit wornHatChanged();
    }
}

void RewardsState::reload() {
    // The loading test covers a first load still in flight, which has no value yet but is already
    // in use.
    if (_rewards.hasValue() || _rewards.isLoading())
        _rewards.refresh();
    else
        _rewards.invalidate();
}

QCoro::Task<> RewardsState::markSeen() {
    QPointer<RewardsState> self(this);
    // The outcome is not looked at, so the state reloads either way.
    co_await RewardService::markSeen();
    if (self)
        reload();
}

QCoro::Task<bool> RewardsState::wear(std::optional<QString> hatId) {
    QPointer<RewardsState> self(this);
    const std::optional<Rewards> answer = co_await RewardService::wearHat(std::move(hatId));
    // False also covers this object having gone during the wait, when there is nothing left to
    // refresh.
    if (!answer || !self)
        co_return false;
    refreshHatSurfaces();
    co_return true;
}

QCoro::Task<bool> RewardsState::wearWeapon(std::optional<QString> weaponId) {
    QPointer<RewardsState> self(this);
    const std::optional<Rewards> answer = co_await RewardService::wearWeapon(std::move(weaponId));
    if (!answer || !self)
        co_return false;
    // The weapon is taken from the server's answer, not from the argument, and is remembered
    // before the refresh so that redrawn views find it. A null value records that none is worn.
    if (const std::optional<QString> me = TokenManager::instance().currentUserId())
        rememberWeapon(*me, answer->wornWeaponId ? Json(answer->wornWeaponId->toStdString()) : Json());
    refreshHatSurfaces();
    co_return true;
}

QCoro::Task<bool> RewardsState::setCollectionPublic(bool isPublic) {
    QPointer<RewardsState> self(this);
    const std::optional<Rewards> answer = co_await RewardService::setCollectionPublic(isPublic);
    if (!answer || !self)
        co_return false;
    reload();
    co_return true;
}

void RewardsState::refreshHatSurfaces() {
    reload();
    if (const std::optional<QString> me = TokenManager::instance().currentUserId())
        ProfileService::instance().invalidateCache(*me);
    // Member records are dropped for all servers, since the hat is not tied to one of them.
    ServerProviders& servers = ServerProviders::instance();
    servers.myMember().invalidate();
    servers.members().invalidateAll();
}

void RewardsState::applyEvent(const QString& type, const Json& event) {
    if (type == u"reward_granted") {
        reload();
        ProfileService::instance().invalidateAll();
        return;
    }
    if (type != u"banners_changed" || !event.is_object())
        return;
    // A missing "banners" key gives null and ends here, before anything is applied.
    const Json banners = event.value("banners", Json());
    if (!banners.is_object())
        return;
    applyBannersChanged(event);
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    // The change is applied for everyone named, but the own state reloads only when the user is
    // among them: with banners for "a" and "b", user "b" reloads and user "c" does not.
    if (me && banners.contains(me->toStdString()))
        reload();
}

QList<StreamSubscription> RewardsState::listenForRewardEvents(WsClient& core, QObject* context) {
    if (AppModeController::isRivovur())
        return {};
    QList<StreamSubscription> subscriptions;
    for (const char* type : {"reward_granted", "banners_changed"}) {
        const QString name = QString::fromLatin1(type);
        // The name is captured by value because the handler runs long after this loop has ended.
        subscriptions << listen(core.on(name), &WsEventChannel::event, context,
                                [name](const Json& event) { instance().applyEvent(name, event); });
    }
    return subscriptions;
}

} // namespace belmiq
