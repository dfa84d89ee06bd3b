#pragma once

#include "tools/devserver/area_routes.h"

#include <functional>

namespace belmiq::devserver {

class RoleEvents;

// Rewards, the forge and clan banners on the core server.
//   GET /rewards/me: the catalogue, the grants, the rules, the quests' progress and the streak;
//   GET /rewards/users/{id}; POST /rewards/me/onboarded ({"first"} once),
//   /rewards/me/seen (every grant stops being new), /rewards/me/marble-kingdom, /rewards/me/dnd;
//   PUT /rewards/me/hat {"hat_id"}, /rewards/me/weapon {"weapon_id"}, /rewards/me/visibility
//   {"public"}, /rewards/me/clan-banner {"shown"} -> {"worn_banner_id"};
//   GET /shop; POST /shop/buy {"item_id", "request_id"}: 404 unknown, 409 owned, 402 too poor;
//   GET /servers/{id}/banners; POST .../banners/buy, .../banners/free; PUT /servers/{id}/banner:
//   only the server's owner (403 otherwise), paid from the server's wallet.
// Core events: "reward_granted" to the user a grant went to; "banners_changed" {"banners":
// {user id: banner id or null}} to everyone when a user shows or hides their clan banner.
class RewardsRoutes : public AreaRoutes {
public:
    RewardsRoutes(const AuthModule& auth, const RoleEvents& core)
        : AreaRoutes(auth)
        , _core(core) {}

    void addRoutes(QHttpServer& http) override;

    // Gives `userId` the catalogue item `itemId` as a new grant from `source` and tells the
    // user's sockets; false for an item outside the catalogue.
    bool grant(const QString& userId, const QString& itemId, const QString& source,
               const std::optional<QString>& note = std::nullopt);
    // A new account's first grant, made when it first asks for its rewards: the welcome
    // beanie, worn unless the account already chose a hat. Not announced, as at sign-up.
    void welcome(const QString& userId);

    // Told whenever what a user wears changes, the welcome beanie included, so that the profiles
    // and the member lists carry it: the hat and the weapon ids (null for none); `announce` is
    // off for the welcome, which no one is told of.
    std::function<void(const QString& userId, const Json& hat, const Json& weapon, bool announce)>
        wornChanged;

    // The reward catalogue: {"id", "kind", "ref", "name", "rarity", "sort_order", "price_sparks"?}.
    Json catalog = defaultCatalog();
    // The rules that grant items: {"trigger", "item_id", "is_enabled", "sparks"}.
    Json rules = defaultRules();

    // The forge's and the banner shop's items: {"id", "kind", "ref", "name", "price_sparks"}.
    Json shopItems = Json::array({{{"id", "hat:crown"}, {"kind", "hat"}, {"ref", "crown"}, {"name", "Crown"},
                                   {"price_sparks", 300}}});
    Json bannerItems = Json::array({{{"id", "banner:red"}, {"kind", "banner"}, {"ref", "red"}, {"name", "Red"},
                                     {"price_sparks", 200}}});
    // By user id: {"hat", "weapon", "banner", "public", "onboarded", "owned": [ids bought],
    // "grants": [grant records], "progress": {trigger: {"current", "target"}}, "streak_days",
    // "balance", "shown"}.
    Json users = Json::object();
    // By server id: {"owner", "balance", "owned": [ids], "active", "free_used"}.
    Json servers = Json::object();

    static Json defaultCatalog();
    static Json defaultRules();

private:
    void tellWorn(const QString& userId, bool announce) const;
    Json rewardsOf(const std::string& userId);
    Json shopOf(const std::string& userId);
    Json bannersOf(const std::string& serverId, const std::string& userId);

    const RoleEvents& _core;
};

} // namespace belmiq::devserver
