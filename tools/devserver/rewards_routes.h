#pragma once

#include "tools/devserver/area_routes.h"
#include "tools/devserver/held_answer.h"

#include <functional>

namespace belmiq::devserver {

class RoleEvents;
struct DemoState;

// Rewards, the forge and clan banners on the core server.
//   GET /rewards/me: the catalogue, the grants, the rules, the quests' progress and the streak;
//   GET /rewards/users/{id}; POST /rewards/me/onboarded ({"first"} once),
//   /rewards/me/seen (every grant stops being new), /rewards/me/marble-kingdom, /rewards/me/dnd;
//   PUT /rewards/me/hat {"hat_id"}, /rewards/me/weapon {"weapon_id"}, /rewards/me/visibility
//   {"public"}, /rewards/me/clan-banner {"shown"} -> {"worn_banner_id"};
//   GET /shop; POST /shop/buy {"item_id", "request_id"}: 404 unknown, 409 owned, 403 while the
//   user's spending is paused, 402 too poor; paid from the user's Sparks balance. A request id
//   seen before answers what its purchase answered and charges nothing again. The perk
//   "perk:animated_avatar" is never owned: each purchase adds 30 days to "avatar_animated_until".
//   GET /servers/{id}/banners; POST .../banners/buy, .../banners/free; PUT /servers/{id}/banner:
//   only the community server's owner (403 otherwise), paid from the server's Sparks wallet;
//   the free plain colour needs a clan tag. Bodies and answers name banners by catalogue id.
// Core events: "reward_granted" to the user a grant went to; "banners_changed" {"banners":
// {user id: banner id or null}} to everyone when a user shows or hides their clan banner, and
// for every wearer of a clan's tag when the clan's banner changes.
class RewardsRoutes : public AreaRoutes {
public:
    // `balances`: the users' Sparks balances by user id, which the forge spends; `serverWallets`:
    // the community servers' Sparks wallets, which pay for clan banners; `demo`: the community
    // servers, whose owners and clan tags the banners follow.
    RewardsRoutes(const AuthModule& auth, const RoleEvents& core, Json& balances, Json& serverWallets,
                  DemoState& demo)
        : AreaRoutes(auth)
        , _core(core)
        , _balances(balances)
        , _serverWallets(serverWallets)
        , _demo(demo) {}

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
    // Told when a purchase of the animated avatar moves the time until which the user's avatar
    // moves (an ISO 8601 text), so that their profile tells everyone who sees the avatar.
    std::function<void(const QString& userId, const Json& until)> animatedUntilChanged;

    // The reward catalogue: {"id", "kind", "ref", "name", "rarity", "sort_order", "price_sparks"?}.
    Json catalog = defaultCatalog();
    // The rules that grant items: {"trigger", "item_id", "is_enabled", "sparks"}.
    Json rules = defaultRules();

    // The forge's and the banner shop's items: {"id", "kind", "ref", "name", "rarity"?, "price_sparks"}.
    Json shopItems = defaultShop();
    Json bannerItems = Json::array(
        {{{"id", "banner:red"}, {"kind", "banner"}, {"ref", "red"}, {"name", "Red"}, {"price_sparks", 200}},
         {{"id", "banner:aurora"},
          {"kind", "banner"},
          {"ref", "aurora"},
          {"name", "Aurora"},
          {"price_sparks", 900}}});
    // By user id: {"hat", "weapon", "banner", "public", "onboarded", "owned": [ids bought],
    // "grants": [grant records], "progress": {trigger: {"current", "target"}}, "streak_days",
    // "shown", "spending_blocked", "avatar_animated_until"}.
    Json users = Json::object();
    // By server id: {"owned": [banner ids], "active", "free_used"}.
    Json servers = Json::object();

    // The request ids of every purchase asked for, in order.
    Json buyRequestIds = Json::array();
    // The next purchases are carried out but answered 503, as when a reply is lost on its way.
    int loseBuyAnswers = 0;
    // While set, each GET /shop is answered at once but its answer is held back until
    // releaseShopLoads(), as by a slow connection.
    bool holdShopLoads = false;
    int releaseShopLoads() { return releaseHeldAnswers(_heldShopLoads); }

    static Json defaultCatalog();
    static Json defaultShop();
    static Json defaultRules();

private:
    void tellWorn(const QString& userId, bool announce) const;
    Json rewardsOf(const std::string& userId);
    Json shopOf(const std::string& userId);
    const Json* communityOf(const std::string& serverId) const;
    // The server's members who wear its tag and show its banner now fly `active`: their profiles
    // carry it and everyone is told with "banners_changed".
    void flyClanBanner(const std::string& serverId);
    // The banner of the clan whose tag the user wears, unless the user hides it.
    Json wornBannerOf(const std::string& userId) const;
    Json bannersOf(const std::string& serverId, const std::string& userId);
    QHttpServerResponse buy(const QString& userId, const Json& body);

    const RoleEvents& _core;
    Json& _balances;
    Json& _serverWallets;
    DemoState& _demo;
    // What each purchase answered, by user id and request id.
    QHash<QString, Json> _purchases;
    std::vector<HeldAnswer> _heldShopLoads;
};

} // namespace belmiq::devserver
