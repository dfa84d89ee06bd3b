#pragma once

#include "tools/devserver/area_routes.h"

#include <QSet>
#include <QUrl>
#include <functional>
#include <string>

namespace belmiq::devserver {

class RoleEvents;

// Sparks and billing on the core server. Packs are sold through a stand-in checkout page; a
// transfer moves Sparks from the giver's balance into a server's wallet once per request id
// (402 "SPARKS_INSUFFICIENT" without enough); levels follow from what each member gave.
//   GET  /billing/sparks/packs, /billing/sparks/me, /billing/sparks/me/history
//   POST /billing/sparks/checkout {"pack", "server_id"?}, /billing/sparks/transfer
//   GET  /billing/sparks/servers/{id}, .../member-levels, .../history
//   PUT  /billing/sparks/servers/{id}/levels, .../contribution/visibility
//   POST /sparks/level-roles/sync (community side)
//   GET  /billing/subscription/{id} (404 without one), POST /billing/checkout, /billing/portal
//   GET  /billing/prices: {"prices": {key: {"amount", "currency"}}}
// History pages take "limit" and "before" (an item id) and answer "next_cursor".
// Core events: a paid checkout for oneself sends "sparks_credited" to the buyer, a gift sends
// "sparks_received" to the server's other members, a grant "sparks_granted" to its receiver.
// The checkout and portal addresses are stand-in pages of this server ("/_checkout/...",
// "/_billing/portal"); paying and the staff grant are stood in for by test controls:
//   POST /_test/sparks/pay {"session_id"?} (the newest unpaid checkout without one)
//   POST /_test/sparks/grant {"user_id", "amount", "note"?}
// A subscription checkout ("/billing/checkout") is paid by a test control too, which makes
// the server's subscription active for a month (a year when yearly); another changes its state:
//   POST /_test/billing/pay {"session_id"?} (the newest unpaid one without one)
//   POST /_test/billing/subscription {"server_id", "status"?, "cancel_at"?}
class SparksRoutes : public AreaRoutes {
public:
    // `address`: where this server answers, for the checkout and portal addresses it hands out.
    SparksRoutes(const AuthModule& auth, const DemoState& demo, const RoleEvents& core,
                 std::function<QUrl()> address);

    void addRoutes(QHttpServer& http) override;

    // Pays a checkout: the buyer's (or the server's) Sparks grow and the buyer hears of it.
    // False for an unknown or already paid session.
    bool pay(const std::string& sessionId);
    // The newest unpaid checkout's session id, or "".
    std::string newestUnpaidCheckout() const;
    void grant(const std::string& userId, qint64 amount, const std::string& note);
    // Adds to a community server's wallet and records it in the server's ledger.
    void creditServer(const std::string& serverId, qint64 amount, const Json& source);

    Json packs = Json::array({{{"key", "s"}, {"sparks", 50}, {"price_amount", 499}, {"currency", "usd"}},
                              {{"key", "m"}, {"sparks", 110}, {"price_amount", 999}, {"currency", "usd"}},
                              {{"key", "l"}, {"sparks", 300}, {"price_amount", 2499}, {"currency", "usd"}},
                              {{"key", "xl"}, {"sparks", 650}, {"price_amount", 4999}, {"currency", "usd"}}});
    Json prices = {{"hosting_small_monthly", {{"amount", 500}, {"currency", "usd"}}},
                   {"hosting_medium_monthly", {{"amount", 1200}, {"currency", "usd"}}},
                   {"hosting_large_monthly", {{"amount", 2500}, {"currency", "usd"}}}};
    // Newest last: {"session_id", "user_id", "pack", "sparks", "server_id" ("" for oneself), "paid"}.
    Json checkouts = Json::array();
    // By user id.
    Json balances = Json::object();
    // By server id: {"balance", "levels", "given": {user id: total}, "hidden": [user ids]}.
    Json wallets = Json::object();
    // Newest last: {"id", "created_at", "delta", "user_id", "server_id", "source"}; a user's own
    // movements carry no server id, a server's carry no user id.
    Json history = Json::array();
    // By server id: a subscription record.
    Json subscriptions = Json::object();
    // Where the subscription checkout and the billing portal addresses point: this server's own
    // stand-in pages unless set. A test sets an https address standing for the provider's pages,
    // which the app opens only over https, and catches the opening itself.
    QUrl paymentPages;
    // Newest last: {"session_id", "server_id", "tier", "interval", "paid"} of "/billing/checkout".
    Json subscriptionCheckouts = Json::array();
    // Bodies of "/billing/checkout" and "/billing/portal", in order.
    Json billingRequests = Json::array();
    int levelRoleSyncs = 0;
    // The request ids of every transfer asked for, in order.
    Json transferRequestIds = Json::array();
    // The next transfers are carried out but answered 503, as when a reply is lost on its way.
    int loseTransferAnswers = 0;
    // The next history pages are answered 500.
    int failHistoryPages = 0;

private:
    QUrl paymentPagesAddress() const;
    Json walletOf(const std::string& serverId, const std::string& userId) const;
    QHttpServerResponse historyPage(const QHttpServerRequest& request,
                                    const std::function<bool(const Json&)>& belongs);
    void record(const std::string& userId, const std::string& serverId, qint64 delta, const Json& source);

    QSet<QString> _transfers;
    const DemoState& _demo;
    const RoleEvents& _core;
    std::function<QUrl()> _address;
};

} // namespace belmiq::devserver
