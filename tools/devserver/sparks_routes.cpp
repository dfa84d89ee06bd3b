#include "tools/devserver/sparks_routes.h"

#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <QUrlQuery>

namespace belmiq::devserver {

namespace {
using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Anything but an array, such as the null of a list not yet created, counts as an empty list.
bool listHolds(const Json& list, const std::string& value) {
    return list.is_array() && std::find(list.begin(), list.end(), Json(value)) != list.end();
}

QHttpServerResponse refusal(Status status, const char* code, const char* error) {
    return jsonResponse({{"code", code}, {"error", error}}, status);
}

// The pointer leads into `demo.servers`, so use it before that list changes. Entries that are not
// objects are skipped because value() throws on them.
const Json* serverRecord(const DemoState& demo, const std::string& serverId) {
    for (const Json& server : demo.servers)
        if (server.is_object() && server.value("id", "") == serverId)
            return &server;
    return nullptr;
}
// Falls back to the id when the server is unknown or its record has no name, so events and ledger
// entries have something to show.
std::string serverNameOf(const DemoState& demo, const std::string& serverId) {
    const Json* server = serverRecord(demo, serverId);
    return server ? server->value("name", serverId) : serverId;
}
// An unknown server, or one without an owner, gives an empty string, which equals no user id that
// has any characters. Owner checks therefore fail for such a server.
std::string ownerOf(const DemoState& demo, const std::string& serverId) {
    const Json* server = serverRecord(demo, serverId);
    return server ? server->value("owner_id", "") : std::string();
}
} // namespace

// `auth`, `demo` and `core` are held by reference and must outlive this object. `address` is kept
// as a function and asked when an answer needs it, not once here.
SparksRoutes::SparksRoutes(const AuthModule& auth, const DemoState& demo, const RoleEvents& core,
                           std::function<QUrl()> address)
    : AreaRoutes(auth)
    , _demo(demo)
    , _core(core)
    , _address(std::move(address)) {}

// Checkouts are appended, so the first unpaid one from the back is the newest. With none left the
// result is empty, which matches no session the checkout route makes, and pay then returns false.
std::string SparksRoutes::newestUnpaidCheckout() const {
    for (auto it = checkouts.rbegin(); it != checkouts.rend(); ++it)
        if (!(*it).value("paid", false))
            return (*it).value("session_id", "");
    return {};
}

// Settles one checkout and returns true only if this call did so. The Sparks go either to the
// server named in the checkout or to the buyer, never to both.
bool SparksRoutes::pay(const std::string& sessionId) {
    for (Json& checkout : checkouts) {
        // A paid checkout is passed over like a foreign one, so paying the same session twice
        // credits it once and returns false the second time.
        if (checkout.value("session_id", "") != sessionId || checkout.value("paid", false))
            continue;
        checkout["paid"] = true;
        const std::string user = checkout["user_id"];
        const std::string server = checkout["server_id"];
        const qint64 sparks = checkout["sparks"];
        if (!server.empty()) {
            // The server's ledger names the buyer; the buyer's own wallet did not change.
            creditServer(server, sparks,
                         {{"type", "topup"}, {"user", {{"name", displayNameOf(_demo, user)}}}});
            return true;
        }
        // A user without an entry starts from 0. With 50 Sparks and a pack of 100, both the stored
        // balance and the one in the event are 150.
        const qint64 balance = balances.value(user, qint64(0)) + sparks;
        balances[user] = balance;
        record(user, "", sparks, {{"type", "topup"}});
        // The event id is derived from the session, so "cs_sparks_1" gives "credit-cs_sparks_1"
        // and each paid checkout has an id of its own. The balance is the one after the credit, so
        // the receiver need not add anything up.
        _core.pushToUser(QString::fromStdString(user), {{"type", "sparks_credited"},
                                                        {"id", "credit-" + sessionId},
                                                        {"topup_id", sessionId},
                                                        {"sparks", sparks},
                                                        {"pack", checkout["pack"]},
                                                        {"source", "pack"},
                                                        {"balance", balance}});
        return true;
    }
    return false;
}

// Creates the wallet on first use and leaves its other keys alone. It does not touch "given", so a
// top-up raises the server's balance without counting as anyone's contribution.
void SparksRoutes::creditServer(const std::string& serverId, qint64 amount, const Json& source) {
    Json& wallet = wallets[serverId];
    if (!wallet.is_object())
        wallet = Json::object();
    wallet["balance"] = wallet.value("balance", qint64(0)) + amount;
    record("", serverId, amount, source);
}

// Adds to the balance and logs the movement as "admin", with no checkout involved. The event type
// differs from the one a purchase sends, and the note is left out when it is empty.
void SparksRoutes::grant(const std::string& userId, qint64 amount, const std::string& note) {
    const qint64 balance = balances.value(userId, qint64(0)) + amount;
    balances[userId] = balance;
    record(userId, "", amount, {{"type", "admin"}});
    Json event = {{"type", "sparks_granted"}, {"amount", amount}, {"balance", balance}};
    if (!note.empty())
        event["note"] = note;
    _core.pushToUser(QString::fromStdString(userId), event);
}

// Builds the view of one server's wallet for one user. It reads through defaults only, so an
// unknown server yields a zero balance and empty lists and no wallet is created by asking.
Json SparksRoutes::walletOf(const std::string& serverId, const std::string& userId) const {
    const Json wallet = wallets.value(serverId, Json::object());
    const Json given = wallet.value("given", Json::object());
    const Json hidden = wallet.value("hidden", Json::array());
    // Highest total first; those who stay hidden are listed to the owner only.
    const bool owner = ownerOf(_demo, serverId) == userId;
    // The "public" flag matters to the owner, whose list mixes both kinds; for others it is true
    // on every row.
    Json contributors = Json::array();
    for (const auto& [user, total] : given.items())
        if (owner || !listHolds(hidden, user))
            contributors.push_back({{"user_id", user}, {"total", total}, {"public", !listHolds(hidden, user)}});
    // The stable sort keeps contributors with equal totals in the order they had in `given`, so
    // repeated requests list them alike.
    std::stable_sort(contributors.begin(), contributors.end(), [](const Json& a, const Json& b) {
        return a["total"].get<qint64>() > b["total"].get<qint64>();
    });
    Json answer = {{"balance", wallet.value("balance", 0)},
                   {"contributors", contributors},
                   {"levels", wallet.value("levels", Json::array())}};
    // Present only for a user who has given something. It is filled even when that user is hidden
    // from the list, so they can still see their own total and setting.
    if (given.contains(userId))
        answer["me"] = {{"total", given[userId]}, {"show_publicly", !listHolds(hidden, userId)}};
    return answer;
}

// Pages backwards through the shared history, showing just the entries that `belongs` accepts. The
// cursor is the id of the last entry sent, and the next page starts below it. With matching ids 1
// to 5 and a limit of 2, the pages are 5 and 4, then 3 and 2, then 1, with the cursors "4", "2"
// and "".
QHttpServerResponse SparksRoutes::historyPage(const QHttpServerRequest& request,
                                              const std::function<bool(const Json&)>& belongs) {
    // Each failed request uses up one count, so a value of 2 fails the next two pages, whoever
    // asks, and the third succeeds.
    if (failHistoryPages > 0) {
        --failHistoryPages;
        return errorResponse(Status::InternalServerError, QStringLiteral("the history is unavailable"));
    }
    const QUrlQuery query(request.url());
    // A missing or unreadable limit converts to 0 and is raised to 1; 500 is lowered to 100. The
    // lower bound also guarantees that the page has an entry to take the cursor from when `more`
    // is set.
    const int limit = std::clamp(query.queryItemValue("limit").toInt(), 1, 100);
    const QString before = query.queryItemValue("before");
    Json items = Json::array();
    bool more = false;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (!belongs(*it) || (!before.isEmpty() && (*it)["id"].get<qint64>() >= before.toLongLong()))
            continue;
        // The loop goes on past a full page until it meets one more matching entry. A last page
        // that is exactly full therefore ends with an empty cursor and causes no further, empty
        // request.
        if (qsizetype(items.size()) == limit) {
            more = true;
            break;
        }
        // The copy leaves out "user_id" and "server_id", which serve only to filter.
        items.push_back({{"id", (*it)["id"]}, {"created_at", (*it)["created_at"]}, {"delta", (*it)["delta"]},
                         {"source", (*it)["source"]}});
    }
    return jsonResponse(
        {{"items", items}, {"next_cursor", more ? std::to_string(items.back()["id"].get<qint64>()) : ""}});
}

// Ids count up from 1 in the order of the list, which historyPage relies on for its order and
// cursor; removing entries would make ids repeat. The callers here fill in either the user or the
// server and leave the other empty, so an entry belongs to one ledger. The time is the same for
// every entry, so only the id tells which is newer.
void SparksRoutes::record(const std::string& userId, const std::string& serverId, qint64 delta, const Json& source) {
    history.push_back({{"id", qint64(history.size()) + 1},
                       {"created_at", "2026-01-01T00:00:00Z"},
                       {"delta", delta},
                       {"user_id", userId},
                       {"server_id", serverId},
                       {"source", source}});
}

// Used for subscription checkouts and the portal. The Sparks checkout builds its link on
// `_address` directly and is not affected by `paymentPages`.
QUrl SparksRoutes::paymentPagesAddress() const {
    return paymentPages.isEmpty() ? _address() : paymentPages;
}

// The handlers capture `this`, so this object has to outlive the serving of requests on `http`.
void SparksRoutes::addRoutes(QHttpServer& http) {
    http.route("/billing/sparks/packs", Method::Get, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString&, const QHttpServerRequest&) {
            return jsonResponse({{"packs", packs}});
        });
    });
    http.route("/billing/sparks/checkout", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest& post) {
            const Json body = jsonBody(post);
            const std::string pack = textMember(body, "pack").toStdString();
            for (const Json& offered : packs)
                if (offered.value("key", "") == pack) {
                    // Numbered by the count of checkouts so far: the first is "cs_sparks_1". Ids
                    // stay unique as long as no checkout is removed.
                    const std::string session = "cs_sparks_" + std::to_string(checkouts.size() + 1);
                    // The amount is copied from the pack, so a later change of `packs` does not
                    // alter what an open checkout pays out. An empty "server_id" means that the
                    // buyer tops up their own wallet. The answer below gives only the link, not
                    // the session.
                    checkouts.push_back({{"session_id", session},
                                         {"user_id", user.toStdString()},
                                         {"pack", pack},
                                         {"sparks", offered.value("sparks", qint64(0))},
                                         {"server_id", textMember(body, "server_id").toStdString()},
                                         {"paid", false}});
                    return jsonResponse(
                        {{"checkout_url",
                          addressOn(_address(), {QStringLiteral("_checkout"), QStringLiteral("sparks"),
                                                 QString::fromStdString(pack)})}});
                }
            return refusal(Status::NotFound, "PACK_NOT_FOUND", "no such pack");
        });
    });
    http.route("/billing/prices", Method::Get, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString&, const QHttpServerRequest&) {
            return jsonResponse({{"prices", prices}});
        });
    });
    http.route("/_test/sparks/pay", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        std::string session = textMember(body, "session_id").toStdString();
        // Without a session the newest unpaid checkout is meant, which suits a caller who knows
        // only the checkout link.
        if (session.empty())
            session = newestUnpaidCheckout();
        if (!pay(session))
            return errorResponse(Status::NotFound, QStringLiteral("no unpaid checkout"));
        return jsonResponse({{"paid", session}});
    });
    http.route("/_test/billing/pay", Method::Post, [this](const QHttpServerRequest& request) {
        const QString session = textMember(jsonBody(request), "session_id");
        // Goes from the newest checkout back. A named session restricts the search to that one;
        // without a name the first unpaid checkout found is taken.
        for (auto checkout = subscriptionCheckouts.rbegin(); checkout != subscriptionCheckouts.rend();
             ++checkout) {
            if ((*checkout)["paid"] == true ||
                (!session.isEmpty() && textMember(*checkout, "session_id") != session))
                continue;
            (*checkout)["paid"] = true;
            // Any interval other than "yearly" gets the 30 days of a month.
            const bool yearly = (*checkout)["interval"] == "yearly";
            const QDateTime periodEnd = QDateTime::currentDateTimeUtc().addDays(yearly ? 365 : 30);
            // Replaces the server's whole subscription, so a cancellation date set earlier is gone
            // after a new payment.
            subscriptions[textMember(*checkout, "server_id").toStdString()] = {
                {"tier", (*checkout)["tier"]},
                {"interval", (*checkout)["interval"]},
                {"status", "active"},
                {"current_period_end", periodEnd.toString(Qt::ISODate).toStdString()},
                {"cancel_at", nullptr}};
            return jsonResponse({{"paid", (*checkout)["session_id"]}});
        }
        return errorResponse(Status::NotFound, QStringLiteral("no unpaid checkout"));
    });
    http.route("/_test/billing/subscription", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const std::string server = textMember(body, "server_id").toStdString();
        // Asked first because the subscript below would create an entry for a server that has
        // none.
        if (!subscriptions.contains(server))
            return errorResponse(Status::NotFound, QStringLiteral("no subscription"));
        // Only these two keys can be changed. A key that is absent keeps its value, while an
        // explicit null is copied, which is how "cancel_at" is cleared again.
        for (const char* key : {"status", "cancel_at"})
            if (body.contains(key))
                subscriptions[server][key] = body[key];
        return jsonResponse(subscriptions[server]);
    });
    http.route("/_test/sparks/grant", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const std::string user = textMember(body, "user_id").toStdString();
        // A missing amount becomes null and fails the integer test, as do 1.5 and the text "5".
        // This keeps the get below from throwing.
        if (user.empty() || !body.value("amount", Json()).is_number_integer())
            return errorResponse(Status::BadRequest, QStringLiteral("user_id and amount are required"));
        grant(user, body["amount"].get<qint64>(), textMember(body, "note").toStdString());
        return jsonResponse({{"ok", true}});
    });
    http.route("/billing/sparks/me", Method::Get, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest&) {
            Json contributions = Json::array();
            // Contributions are stored per server, so the user's own are gathered by going through
            // all wallets and skipping those without a gift from them.
            for (const auto& [server, wallet] : wallets.items()) {
                const Json given = wallet.value("given", Json::object());
                if (!given.contains(user.toStdString()))
                    continue;
                // The bare thresholds in the order the owner's levels are stored; a level without
                // one counts as 0.
                Json thresholds = Json::array();
                for (const Json& level : wallet.value("levels", Json::array()))
                    thresholds.push_back(level.value("threshold", 0));
                const Json* record = serverRecord(_demo, server);
                // A missing record, a missing icon and a null icon all end up as an empty string,
                // so the field has one type in the answer.
                const Json icon = record ? record->value("icon_url", Json()) : Json();
                contributions.push_back({{"server_id", server},
                                         {"icon_url", icon.is_string() ? icon : Json("")},
                                         {"total", given[user.toStdString()]},
                                         {"thresholds", thresholds}});
            }
            return jsonResponse({{"balance", balances.value(user.toStdString(), 0)}, {"contributions", contributions}});
        });
    });
    http.route("/billing/sparks/me/history", Method::Get, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest& get) {
            // Gifts show up here with a negative delta. Their counterpart in the server's ledger
            // has an empty "user_id" and is filtered out.
            return historyPage(get, [&](const Json& item) { return item["user_id"] == user.toStdString(); });
        });
    });
    http.route("/billing/sparks/transfer", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& user, const QHttpServerRequest& post) {
            const Json body = jsonBody(post);
            const std::string server = textMember(body, "server_id").toStdString();
            const QString requestId = textMember(body, "request_id");
            // The integer test comes before the get, which depends on it. Amounts below 1 are
            // refused because a negative one would move Sparks from the server to the giver.
            if (server.empty() || requestId.isEmpty() || !body.value("amount", Json()).is_number_integer() ||
                body["amount"].get<qint64>() < 1)
                return errorResponse(Status::BadRequest, QStringLiteral("server_id, amount and request_id are required"));
            // Every well-formed request is noted, repeats included, so the list shows how often a
            // client retried and with which id.
            transferRequestIds.push_back(requestId.toStdString());
            // Used at both successful exits. While `loseTransferAnswers` is above 0 the caller
            // gets 503 although the transfer stands, which is the case that a retry with the same
            // request id has to survive.
            const auto answered = [this]() {
                if (loseTransferAnswers > 0) {
                    --loseTransferAnswers;
                    return errorResponse(Status::ServiceUnavailable, QStringLiteral("the answer was lost"));
                }
                return jsonResponse({{"ok", true}});
            };
            // A known request id is answered without moving anything again. This has to come
            // before the balance check: someone who gives all of their 100 Sparks and loses the
            // answer has 0 left, and the retry must not be told that the Sparks are insufficient.
            if (_transfers.contains(requestId))
                return answered();
            const qint64 amount = body["amount"].get<qint64>();
            const qint64 balance = balances.value(user.toStdString(), 0);
            if (balance < amount)
                return refusal(Status::PaymentRequired, "SPARKS_INSUFFICIENT", "not enough Sparks");
            // The id is stored only once the balance suffices, so a refused transfer can be sent
            // again under the same id after a top-up.
            _transfers.insert(requestId);
            // From 100 Sparks a gift of 30 leaves the giver 70, and raises both the server's
            // balance and the giver's total in "given" by 30.
            balances[user.toStdString()] = balance - amount;
            Json& wallet = wallets[server];
            if (!wallet.is_object())
                wallet = Json::object();
            wallet["balance"] = wallet.value("balance", 0) + amount;
            if (!wallet["given"].is_object())
                wallet["given"] = Json::object();
            // A running total per giver, from which the contributor list and the member levels are
            // worked out. Nothing here lowers it.
            wallet["given"][user.toStdString()] = wallet["given"].value(user.toStdString(), 0) + amount;
            const std::string serverName = serverNameOf(_demo, server);
            // One movement in each ledger: out of the giver's wallet, into the server's.
            record(user.toStdString(), "", -amount,
                   {{"type", "gift_out"}, {"server", {{"name", serverName}}}});
            record("", server, amount,
                   {{"type", "gift"}, {"user", {{"name", displayNameOf(_demo, user.toStdString())}}}});
            const Json gift = {
                {"type", "sparks_received"}, {"server_id", server},
                {"server_name", serverName}, {"from_name", displayNameOf(_demo, user.toStdString())},
                {"amount", amount},          {"givers", 1}};
            // Tells the other members of the server, found by going through everyone's server
            // list. The giver is left out.
            for (const auto& [member, list] : _demo.serverLists.items()) {
                if (member == user.toStdString() || !list.is_array())
                    continue;
                for (const Json& entry : list)
                    if (entry.value("server_id", "") == server) {
                        // Leaving the loop after the first match means one event per member, even
                        // if their list names the server twice.
                        _core.pushToUser(QString::fromStdString(member), gift);
                        break;
                    }
            }
            return answered();
        });
    });
    http.route("/billing/sparks/servers/<arg>", Method::Get, [this](const QString& server, const QHttpServerRequest& request) {
        return signedIn(request, [this, server](const QString& user, const QHttpServerRequest&) {
            return jsonResponse(walletOf(server.toStdString(), user.toStdString()));
        });
    });
    http.route("/billing/sparks/servers/<arg>/levels", Method::Put,
               [this](const QString& server, const QHttpServerRequest& request) {
                   return signedIn(request, [this, server](const QString& user, const QHttpServerRequest& put) {
                       // Only the community's owner sets its levels.
                       if (ownerOf(_demo, server.toStdString()) != user.toStdString())
                           return refusal(Status::Forbidden, "FORBIDDEN", "only the owner sets the levels");
                       const Json body = jsonBody(put);
                       if (!body.value("levels", Json()).is_array())
                           return errorResponse(Status::BadRequest, QStringLiteral("levels is required"));
                       // Replaces the whole list and does not look into its entries, which is why
                       // the readers of "levels" use a default for each field. The wallet is
                       // created if the server has none yet.
                       wallets[server.toStdString()]["levels"] = body["levels"];
                       return jsonResponse({{"levels", body["levels"]}});
                   });
               });
    http.route("/billing/sparks/servers/<arg>/contribution/visibility", Method::Put,
               [this](const QString& server, const QHttpServerRequest& request) {
                   return signedIn(request, [this, server](const QString& user, const QHttpServerRequest& put) {
                       Json& hidden = wallets[server.toStdString()]["hidden"];
                       if (!hidden.is_array())
                           hidden = Json::array();
                       // The list is rebuilt without the user, who is then added back only when
                       // hiding, so an id this user sends twice is stored once. With a and b
                       // hidden, b sending false leaves a and b, and b sending true leaves a.
                       Json kept = Json::array();
                       for (const Json& id : hidden)
                           if (id != user.toStdString())
                               kept.push_back(id);
                       // A body without "show_publicly" means visible.
                       if (!jsonBody(put).value("show_publicly", true))
                           kept.push_back(user.toStdString());
                       hidden = kept;
                       return jsonResponse({{"ok", true}});
                   });
               });
    http.route("/billing/sparks/servers/<arg>/member-levels", Method::Get,
               [this](const QString& server, const QHttpServerRequest& request) {
                   return signedIn(request, [this, server](const QString&, const QHttpServerRequest&) {
                       const Json wallet = wallets.value(server.toStdString(), Json::object());
                       const Json given = wallet.value("given", Json::object());
                       const Json configs = wallet.value("levels", Json::array());
                       Json members = Json::array();
                       for (const auto& [user, total] : given.items()) {
                           // Takes the highest level whose threshold is reached, whatever the
                           // order of the list. With level 1 at 10 and level 2 at 50, a total of
                           // 60 gives 2, 10 gives 1, and 9 leaves the member out of the answer.
                           qint64 level = 0;
                           for (const Json& config : configs)
                               if (total.get<qint64>() >= config.value("threshold", qint64(0)))
                                   level = std::max(level, config.value("level", qint64(0)));
                           if (level > 0)
                               members.push_back({{"user_id", user}, {"level", level}});
                       }
                       return jsonResponse({{"members", members}});
                   });
               });
    http.route("/billing/sparks/servers/<arg>/history", Method::Get,
               [this](const QString& server, const QHttpServerRequest& request) {
                   return signedIn(request, [this, server](const QString&, const QHttpServerRequest& get) {
                       // The filter keeps the entries made for this server: top-ups paid for it
                       // and gifts to it.
                       return historyPage(
                           get, [&](const Json& item) { return item["server_id"] == server.toStdString(); });
                   });
               });
    http.route("/sparks/level-roles/sync", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString&, const QHttpServerRequest&) {
            // Only the number of requests is kept; no role is changed here.
            ++levelRoleSyncs;
            return jsonResponse({{"synced", true}});
        });
    });
    http.route("/billing/subscription/<arg>", Method::Get, [this](const QString& server, const QHttpServerRequest& request) {
        return signedIn(request, [this, server](const QString&, const QHttpServerRequest&) {
            // The test also keeps the subscript below from adding an empty entry for a server
            // without a subscription.
            if (!subscriptions.contains(server.toStdString()))
                return errorResponse(Status::NotFound, QStringLiteral("no subscription"));
            return jsonResponse(subscriptions[server.toStdString()]);
        });
    });
    http.route("/billing/checkout", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString&, const QHttpServerRequest& post) {
            const Json body = jsonBody(post);
            billingRequests.push_back(body);
            // Portal requests go into the same list, so the numbers can have gaps: a portal
            // request followed by a checkout gives "cs_2". They do not repeat while the list only
            // grows.
            const std::string session = "cs_" + std::to_string(billingRequests.size());
            // Stays unpaid until "/_test/billing/pay" settles it, and no subscription exists
            // before that. A missing interval is taken as monthly.
            subscriptionCheckouts.push_back({{"session_id", session},
                                             {"server_id", body.value("server_id", Json(""))},
                                             {"tier", body.value("tier", Json(""))},
                                             {"interval", body.value("interval", Json("monthly"))},
                                             {"paid", false}});
            return jsonResponse(
                {{"checkout_url",
                  addressOn(paymentPagesAddress(), {QStringLiteral("_checkout"), textMember(body, "tier")})},
                 {"session_id", session}});
        });
    });
    http.route("/billing/portal", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString&, const QHttpServerRequest& post) {
            billingRequests.push_back(jsonBody(post));
            return jsonResponse(
                {{"portal_url",
                  addressOn(paymentPagesAddress(), {QStringLiteral("_billing"), QStringLiteral("portal")})}});
        });
    });
    // Where the browser the app opens on those addresses lands; nothing is sold or charged here.
    http.route("/_checkout/<arg>", Method::Get, [](const QUrl& what) {
        // A QUrl argument matches the rest of the path, slashes included, so this one route serves
        // both the subscription links with a tier and the Sparks links with "sparks" and a pack.
        return standInPage(QStringLiteral("the checkout page of ") + what.path(QUrl::FullyDecoded));
    });
    http.route("/_billing/portal", Method::Get,
               [] { return standInPage(QStringLiteral("the billing portal")); });
}

} // namespace belmiq::devserver
