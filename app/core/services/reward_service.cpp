/*
 * Talks to the core server about rewards and the shop and turns the answers into Rewards and
 * ShopState values. Reward calls go through coreOnlyCall() or its void form, so a caller sees a
 * failure as the fallback value and not as an exception; buying catches its own exceptions because
 * the HTTP status decides the result. Loading the user's rewards also refreshes the local cosmetic
 * and forge caches. Two process-wide flags keep the one-time reports from repeating, and a report
 * that went through is announced by RewardEvents, whose signals RewardService relays once its
 * instance exists.
 */
#include "core/services/reward_service.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/safe_api_call.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/models/cosmetic_cache_hooks.h"
#include "core/services/core_client.h"
#include "core/services/forge_items.h"
#include "core/services/reward_events.h"

#include <openssl/rand.h>

namespace belmiq {

namespace {

// Both flags go up when a report starts, not when it succeeds, and come down again if it fails.
// They live in memory only, so a new run reports again.
bool marbleKingdomReported = false;
bool dndReported = false;

QString signedInUser() {
    return TokenManager::instance().currentUserId().value_or(QString());
}

// A slot with nothing worn is stored as JSON null, which replaces an item remembered earlier. With
// `banner` false the remembered banner stays as it was.
void rememberWorn(const Rewards& rewards, bool banner) {
    const QString user = signedInUser();
    CosmeticCacheHooks& caches = CosmeticCacheHooks::instance();
    caches.rememberWeapon(user, rewards.wornWeaponId ? Json(rewards.wornWeaponId->toStdString()) : Json());
    if (banner)
        caches.rememberBanner(user, rewards.wornBannerId ? Json(rewards.wornBannerId->toStdString()) : Json());
}

// Path and body are taken by value: the coroutine's frame then owns them while the request is
// pending, whatever happens to the caller's temporaries.
QCoro::Task<Rewards> putRewards(QString path, Json body) {
    const Json answer = co_await requireCoreApi()->put(path, body);
    co_return Rewards::fromJson(answer);
}

} // namespace

// The lambda runs once, on the first call, so each relay is connected a single time and one event
// never arrives twice. The object is never deleted, so the connections last for the whole process.
RewardService& RewardService::instance() {
    static RewardService* service = [] {
        auto* made = new RewardService;
        connect(&RewardEvents::instance(), &RewardEvents::changed, made, &RewardService::changed);
        connect(&RewardEvents::instance(), &RewardEvents::celebrate, made, &RewardService::celebrate);
        return made;
    }();
    return *service;
}

void RewardService::resetReports() {
    marbleKingdomReported = false;
    dndReported = false;
}

// Besides returning the rewards it updates what the rest of the app remembers: the worn weapon and
// banner, the king's sword variant and the forge items. This happens inside the lambda, after
// parsing, so a failed request leaves those caches alone.
QCoro::Task<std::optional<Rewards>> RewardService::loadMine() {
    return coreOnlyCall<std::optional<Rewards>>(
        std::nullopt,
        []() -> QCoro::Task<std::optional<Rewards>> {
            const Json answer = co_await requireCoreApi()->get(QStringLiteral("/rewards/me"));
            Rewards rewards = Rewards::fromJson(answer);
            rememberWorn(rewards, true);
            CosmeticCacheHooks::instance().rememberKingsSwordVariant(rewards.kingsSwordVariantFromCatalog());
            // Every item is passed on, with no filter on kind or price.
            QList<std::pair<QString, std::optional<qint64>>> prices;
            for (const RewardItem& item : rewards.items)
                prices.append({item.id, item.priceSparks});
            rememberForgeItems(prices);
            co_return rewards;
        },
        QStringLiteral("loadRewards"));
}

QCoro::Task<std::optional<bool>> RewardService::markOnboarded() {
    return coreOnlyCall<std::optional<bool>>(
        std::nullopt,
        []() -> QCoro::Task<std::optional<bool>> {
            const Json answer = co_await requireCoreApi()->post(QStringLiteral("/rewards/me/onboarded"));
            co_return JsonReader(answer).boolean("first");
        },
        QStringLiteral("rewardsOnboarded"));
}

QCoro::Task<> RewardService::markSeen() {
    return coreOnlyCallVoid(
        []() -> QCoro::Task<> { co_await requireCoreApi()->post(QStringLiteral("/rewards/me/seen")); },
        QStringLiteral("rewardsMarkSeen"));
}

// Taking the hat off sends an empty "hat_id" and does not leave the field out. This function is no
// coroutine: its locals are gone once it returns the task, so the lambda must capture `body` by
// copy, never by reference. The same holds for the other setters here.
QCoro::Task<std::optional<Rewards>> RewardService::wearHat(std::optional<QString> hatId) {
    const Json body{{"hat_id", hatId.value_or(QString()).toStdString()}};
    return coreOnlyCall<std::optional<Rewards>>(
        std::nullopt, [body]() -> QCoro::Task<std::optional<Rewards>> {
            Rewards rewards = co_await putRewards(QStringLiteral("/rewards/me/hat"), body);
            co_return rewards;
        },
        QStringLiteral("wearHat"));
}

QCoro::Task<std::optional<Rewards>> RewardService::wearWeapon(std::optional<QString> weaponId) {
    const Json body{{"weapon_id", weaponId.value_or(QString()).toStdString()}};
    return coreOnlyCall<std::optional<Rewards>>(
        std::nullopt, [body]() -> QCoro::Task<std::optional<Rewards>> {
            Rewards rewards = co_await putRewards(QStringLiteral("/rewards/me/weapon"), body);
            co_return rewards;
        },
        QStringLiteral("wearWeapon"));
}

QCoro::Task<std::optional<Rewards>> RewardService::setCollectionPublic(bool isPublic) {
    const Json body{{"public", isPublic}};
    return coreOnlyCall<std::optional<Rewards>>(
        std::nullopt, [body]() -> QCoro::Task<std::optional<Rewards>> {
            Rewards rewards = co_await putRewards(QStringLiteral("/rewards/me/visibility"), body);
            co_return rewards;
        },
        QStringLiteral("setCollectionVisibility"));
}

// The path is built before the task starts, so the lambda carries the finished text and needs
// nothing from `userId` later.
QCoro::Task<std::optional<RewardCollection>> RewardService::loadUserCollection(QString userId) {
    const QString path = QStringLiteral("/rewards/users/") + pathSegment(userId);
    return coreOnlyCall<std::optional<RewardCollection>>(
        std::nullopt, [path]() -> QCoro::Task<std::optional<RewardCollection>> {
            const Json answer = co_await requireCoreApi()->get(path);
            co_return RewardCollection::fromJson(answer);
        },
        QStringLiteral("loadUserRewards"));
}

// None has two meanings here: the report was already made or is under way, or this attempt failed.
// Only the second leaves the way open for another try.
QCoro::Task<std::optional<Rewards>> RewardService::reportMarbleKingdom() {
    if (marbleKingdomReported)
        co_return std::nullopt;
    // Set before the first co_await: a second call arriving while the request is pending returns
    // at once and does not post again.
    marbleKingdomReported = true;
    std::optional<Rewards> rewards = co_await coreOnlyCall<std::optional<Rewards>>(
        std::nullopt,
        []() -> QCoro::Task<std::optional<Rewards>> {
            const Json answer = co_await requireCoreApi()->post(QStringLiteral("/rewards/me/marble-kingdom"));
            co_return Rewards::fromJson(answer);
        },
        QStringLiteral("rewardsMarbleKingdom"));
    if (!rewards) {
        marbleKingdomReported = false;
        co_return std::nullopt;
    }
    // Only the weapon is remembered from this answer; the banner cache is left to loadMine().
    rememberWorn(*rewards, false);
    RewardEvents::notifyChanged(false);
    co_return rewards;
}

// The answer's content is not used, so the lambda returns true just to tell a finished post from
// the fallback. In self-hosted mode the fallback is false, which lowers the flag again, so a later
// call in core mode still reports.
QCoro::Task<> RewardService::reportDnd() {
    if (dndReported)
        co_return;
    dndReported = true;
    const bool sent = co_await coreOnlyCall<bool>(
        false,
        []() -> QCoro::Task<bool> {
            co_await requireCoreApi()->post(QStringLiteral("/rewards/me/dnd"));
            co_return true;
        },
        QStringLiteral("rewardsDnd"));
    if (!sent) {
        dndReported = false;
        co_return;
    }
    RewardEvents::notifyChanged(false);
}

void RewardService::notifyChanged(bool celebrate) {
    instance(); // relays from now on
    RewardEvents::notifyChanged(celebrate);
}

// Tolerates gaps: a missing or non-array "owned" gives an empty set, and entries in it that are
// not strings are skipped one by one.
ShopState ShopState::fromJson(const Json& json) {
    const JsonReader reader(json);
    ShopState state;
    state.items = reader.looseList<RewardItem>("items", RewardItem::fromJson);
    if (const Json* owned = reader.find("owned"); owned && owned->is_array())
        for (const Json& id : *owned)
            if (id.is_string())
                state.owned.insert(jsonToQString(id));
    state.balance = reader.truncated("balance");
    state.blocked = reader.boolean("blocked");
    // Stays none when the field is absent, not a string or not an ISO date, so a set value is
    // always a valid date.
    if (const Json* until = reader.find("avatar_animated_until"); until && until->is_string()) {
        const QDateTime parsed = QDateTime::fromString(jsonToQString(*until), Qt::ISODateWithMs);
        if (parsed.isValid())
            state.avatarAnimatedUntil = parsed;
    }
    return state;
}

std::optional<RewardItem> ShopState::animatePerk() const {
    for (const RewardItem& item : items)
        if (item.id == u"perk:animated_avatar")
            return item;
    return std::nullopt;
}

QList<RewardItem> ShopState::ofKind(const QString& kind) const {
    QList<RewardItem> matching;
    for (const RewardItem& item : items)
        if (item.kind == kind)
            matching.append(item);
    return matching;
}

QCoro::Task<std::optional<ShopState>> ShopService::load() {
    return coreOnlyCall<std::optional<ShopState>>(
        std::nullopt,
        []() -> QCoro::Task<std::optional<ShopState>> {
            const Json answer = co_await requireCoreApi()->get(QStringLiteral("/shop"));
            co_return ShopState::fromJson(answer);
        },
        QStringLiteral("loadShop"));
}

// Does not use coreOnlyCall(), whose single fallback could not tell the refusals apart; hence its
// own mode check before the core client is asked for. On success the variant holds the shop state
// from the answer, so no separate load() is needed.
QCoro::Task<BuyResult> ShopService::buy(QString itemId, QString requestId) {
    if (AppModeController::isRivovur())
        co_return BuyError::failed;
    const Json body{{"item_id", itemId.toStdString()}, {"request_id", requestId.toStdString()}};
    try {
        const Json answer = co_await requireCoreApi()->post(QStringLiteral("/shop/buy"), body);
        co_return ShopState::fromJson(answer);
    } catch (const ApiException& refusal) {
        // For example, status 402 becomes notEnoughSparks, while a 500 falls to the default and
        // becomes failed. Errors that are no ApiException end in the handler below, also as
        // failed.
        switch (refusal.status) {
        case 402: co_return BuyError::notEnoughSparks;
        case 409: co_return BuyError::alreadyOwned;
        case 404: co_return BuyError::notForSale;
        case 403: co_return BuyError::blocked;
        default: co_return BuyError::failed;
        }
    } catch (...) {
        co_return BuyError::failed;
    }
}

QString newRequestId() {
    unsigned char bytes[16];
    // RAND_bytes returns 1 only on success; otherwise the buffer must not be used, so this throws
    // and callers have to expect it.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no secure random bytes");
    // The explicit size matters because a random byte may be zero, where a plain C string would
    // end. Bytes 00 and 0f give "000f", so the length is 32 whatever the values.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

} // namespace belmiq
