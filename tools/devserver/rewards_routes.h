#pragma once

#include "tools/devserver/area_routes.h"

namespace belmiq::devserver {

// Rewards, the forge and clan banners on the core server.
//   GET /rewards/me, /rewards/users/{id}; POST /rewards/me/onboarded ({"first"} once),
//   /rewards/me/seen, /rewards/me/marble-kingdom, /rewards/me/dnd;
//   PUT /rewards/me/hat {"hat_id"}, /rewards/me/weapon {"weapon_id"}, /rewards/me/visibility
//   {"public"}, /rewards/me/clan-banner {"shown"} -> {"worn_banner_id"};
//   GET /shop; POST /shop/buy {"item_id", "request_id"}: 404 unknown, 409 owned, 402 too poor;
//   GET /servers/{id}/banners; POST .../banners/buy, .../banners/free; PUT /servers/{id}/banner:
//   only the server's owner (403 otherwise), paid from the server's wallet.
class RewardsRoutes : public AreaRoutes {
public:
    using AreaRoutes::AreaRoutes;

    void addRoutes(QHttpServer& http) override;

    // The forge's and the banner shop's items: {"id", "kind", "ref", "name", "price_sparks"}.
    Json shopItems = Json::array({{{"id", "hat:crown"}, {"kind", "hat"}, {"ref", "crown"}, {"name", "Crown"},
                                   {"price_sparks", 300}}});
    Json bannerItems = Json::array({{{"id", "banner:red"}, {"kind", "banner"}, {"ref", "red"}, {"name", "Red"},
                                     {"price_sparks", 200}}});
    // By user id: {"hat", "weapon", "banner", "public", "onboarded", "owned": [ids], "balance", "shown"}.
    Json users = Json::object();
    // By server id: {"owner", "balance", "owned": [ids], "active", "free_used"}.
    Json servers = Json::object();

private:
    Json rewardsOf(const std::string& userId);
    Json shopOf(const std::string& userId);
    Json bannersOf(const std::string& serverId, const std::string& userId);
};

} // namespace belmiq::devserver
