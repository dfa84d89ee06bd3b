#pragma once

#include "tools/devserver/area_routes.h"

#include <QSet>

namespace belmiq::devserver {

// Sparks and billing on the core server. Packs are sold through a made-up checkout page; a
// transfer moves Sparks from the giver's balance into a server's wallet once per request id
// (402 "SPARKS_INSUFFICIENT" without enough); levels follow from what each member gave.
//   GET  /billing/sparks/packs, /billing/sparks/me, /billing/sparks/me/history
//   POST /billing/sparks/checkout {"pack", "server_id"?}, /billing/sparks/transfer
//   GET  /billing/sparks/servers/{id}, .../member-levels, .../history
//   PUT  /billing/sparks/servers/{id}/levels, .../contribution/visibility
//   POST /sparks/level-roles/sync (community side)
//   GET  /billing/subscription/{id} (404 without one), POST /billing/checkout, /billing/portal
// History pages take "limit" and "before" (an item id) and answer "next_cursor".
class SparksRoutes : public AreaRoutes {
public:
    using AreaRoutes::AreaRoutes;

    void addRoutes(QHttpServer& http) override;

    Json packs = Json::array({{{"key", "small"}, {"sparks", 100}, {"price_amount", 199}, {"currency", "eur"}},
                              {{"key", "large"}, {"sparks", 1200}, {"price_amount", 1999}, {"currency", "eur"}}});
    // By user id.
    Json balances = Json::object();
    // By server id: {"balance", "levels", "given": {user id: total}, "hidden": [user ids]}.
    Json wallets = Json::object();
    // Newest last: {"id", "created_at", "delta", "user_id", "server_id", "source"}.
    Json history = Json::array();
    // By server id: a subscription record.
    Json subscriptions = Json::object();
    // Bodies of "/billing/checkout" and "/billing/portal", in order.
    Json billingRequests = Json::array();
    int levelRoleSyncs = 0;

private:
    Json walletOf(const std::string& serverId, const std::string& userId) const;
    Json historyPage(const QHttpServerRequest& request, const std::function<bool(const Json&)>& belongs) const;
    void record(const std::string& userId, const std::string& serverId, qint64 delta, const Json& source);

    QSet<QString> _transfers;
};

} // namespace belmiq::devserver
