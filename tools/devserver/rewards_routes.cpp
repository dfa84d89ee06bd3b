/*
 * Keeps users' rewards, a shop paid in Sparks and servers' banners in JSON tables, and serves them
 * over HTTP. Entries appear on first access through objectAt, and missing fields are read as
 * defaults. A user's items lie in two lists: "grants" holds full records of what was given,
 * "owned" holds bare ids of what was bought, and rewardsOf joins them. Users pay from _balances
 * and servers from _serverWallets. Handlers change the tables first and then tell others through
 * callbacks or pushed events, since those read the new state.
 */
#include "tools/devserver/rewards_routes.h"

#include "tools/devserver/demo_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <algorithm>
#include <set>

namespace belmiq::devserver {

namespace {
using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Returns a reference into the table, so writes through it are kept. Even a mere read through this
// function creates the entry.
Json& objectAt(Json& table, const std::string& key) {
    Json& entry = table[key];
    // A missing key arrives here as null, so new and malformed entries are both replaced by an
    // empty object, on which value() can be called without throwing.
    if (!entry.is_object())
        entry = Json::object();
    return entry;
}

// Works for user and server entries alike, as both keep an "owned" array of id strings. The
// comparison is exact, including case and any kind prefix.
bool owns(const Json& entry, const std::string& id) {
    const Json owned = entry.value("owned", Json::array());
    return std::find(owned.begin(), owned.end(), Json(id)) != owned.end();
}

// Appends without looking for a duplicate; both purchase paths call owns first.
void addOwned(Json& entry, const std::string& id) {
    if (!entry["owned"].is_array())
        entry["owned"] = Json::array();
    entry["owned"].push_back(id);
}

// Whether the user holds what they ask to wear in `slot`, bought or granted. The app names a
// worn item by its ref ("fedora"); its id ("hat:fedora") names it as well.
bool holds(const Json& user, const std::string& slot, const std::string& worn) {
    // Purchases and grants are stored under the full id. For "fedora" in slot "hat" the built id
    // "hat:fedora" matches; for "hat:fedora" the built id is "hat:hat:fedora", which matches
    // nothing, and the text as sent does.
    const std::string id = slot + ":" + worn;
    if (owns(user, worn) || owns(user, id))
        return true;
    const Json grants = user.value("grants", Json::array());
    return std::any_of(grants.begin(), grants.end(), [&](const Json& grant) {
        const std::string granted = grant.value("item_id", "");
        return granted == worn || granted == id;
    });
}

// The catalogue's plain colours, one of which a clan tag brings for free.
bool isPlainBanner(const std::string& id) {
    // Bare names without a kind prefix, the form in which a server's "owned" list keeps banners.
    static const std::set<std::string> plain{"red",  "orange", "yellow", "green", "teal",
                                             "blue", "purple", "pink",   "black", "white"};
    return plain.contains(id);
}

// Looks up by ref, unlike itemIn, because banner requests name the ref. The pointer leads into the
// given array and holds only while that array isn't changed; null means not on sale.
const Json* bannerOnSale(const Json& items, const std::string& bannerId) {
    for (const Json& item : items)
        if (item.value("ref", "") == bannerId)
            return &item;
    return nullptr;
}

// Looks up by full id, such as "hat:beanie", in the catalogue or the shop list. The pointer is
// valid only until that list changes.
const Json* itemIn(const Json& items, const std::string& id) {
    for (const Json& item : items)
        if (item.value("id", "") == id)
            return &item;
    return nullptr;
}

// Taking an item off stores an empty string, so this makes an emptied slot and one never filled
// look the same to clients: both are null.
Json orNull(const Json& entry, const char* key) {
    const Json value = entry.value(key, Json());
    return value.is_string() && value.get<std::string>().empty() ? Json() : value;
}
} // namespace

// Each id is built as kind, colon, ref, and the lookups by full id depend on that form. welcome
// looks for "hat:beanie" here, so a catalogue without it gives new users nothing.
Json RewardsRoutes::defaultCatalog() {
    const auto item = [](const char* kind, const char* ref, const char* name, const char* rarity, int order) {
        return Json{{"id", std::string(kind) + ":" + ref},
                    {"kind", kind},
                    {"ref", ref},
                    {"name", name},
                    {"rarity", rarity},
                    {"sort_order", order}};
    };
    // Built apart from the others because it is the one catalogue entry that carries a price.
    Json crown = item("hat", "crown", "Crown", "legendary", 40);
    crown["price_sparks"] = 300;
    return Json::array(
        {item("hat", "beanie", "Beanie", "common", 1), item("hat", "fedora", "Fedora", "common", 2),
         item("hat", "party_hat", "Party Hat", "common", 3), item("hat", "cat_ears", "Cat Ears", "rare", 4),
         item("hat", "top_hat", "Top Hat", "rare", 5), item("hat", "wizard", "Wizard Hat", "uncommon", 6),
         item("hat", "halo", "Halo", "legendary", 7), item("hat", "santa", "Santa Hat", "uncommon", 8),
         item("hat", "viking", "Viking Helmet", "rare", 9),
         item("hat", "usurper_crown", "Usurper's Crown", "legendary", 10),
         item("weapon", "katana", "Katana", "rare", 20), item("weapon", "dagger", "Dagger", "common", 21),
         item("token", "banner_choice", "Banner of your choice", "rare", 30), crown});
}

// Same id form as the catalogue, but with a price in place of a sort order. The lists differ:
// "hat:pirate", for one, is sold here but isn't in the default catalogue, so rewardsOf reports it
// without kind or name. The perk's id is also tested by name in buy.
Json RewardsRoutes::defaultShop() {
    const auto item = [](const char* kind, const char* ref, const char* name, const char* rarity, int price) {
        return Json{{"id", std::string(kind) + ":" + ref},
                    {"kind", kind},
                    {"ref", ref},
                    {"name", name},
                    {"rarity", rarity},
                    {"price_sparks", price}};
    };
    return Json::array(
        {item("perk", "animated_avatar", "Animated avatar", "legendary", 150),
         item("hat", "fedora", "Fedora", "common", 40), item("hat", "pirate", "Pirate Hat", "uncommon", 80),
         item("hat", "viking", "Viking Helmet", "rare", 120), item("hat", "crown", "Crown", "legendary", 300),
         item("weapon", "sword", "Sword", "uncommon", 90),
         item("weapon", "crystal_staff", "Crystal Staff", "legendary", 260)});
}

// Each item_id names an entry of defaultCatalog, which matters because grant refuses an id that
// the catalogue lacks.
Json RewardsRoutes::defaultRules() {
    const auto rule = [](const char* trigger, const char* itemId, int sparks) {
        return Json{{"trigger", trigger}, {"item_id", itemId}, {"is_enabled", true}, {"sparks", sparks}};
    };
    return Json::array({rule("friends_3", "hat:cat_ears", 0), rule("feedback", "hat:party_hat", 25),
                        rule("referral", "hat:top_hat", 50), rule("streak_7", "hat:wizard", 0),
                        rule("streak_30", "hat:halo", 100), rule("create_server", "token:banner_choice", 0),
                        rule("marble_battle_won", "weapon:katana", 0)});
}

// Copies the grants and appends each purchase in the same record shape, so clients see one list. A
// granted beanie and a bought fedora give two entries, the second with source "shop". The copy
// keeps the stored grants free of these added records.
Json RewardsRoutes::rewardsOf(const std::string& userId) {
    const Json& user = objectAt(users, userId);
    Json owned = user.value("grants", Json::array());
    for (const Json& id : user.value("owned", Json::array())) {
        // The user chose a purchase themselves, so it is never flagged as new and never adds to
        // unseen_count.
        Json bought{{"item_id", id}, {"source", "shop"}, {"is_new", false}};
        // An id missing from the catalogue is still listed, just without its descriptive fields.
        if (const Json* item = itemIn(catalog, id.get<std::string>()))
            for (const char* key : {"kind", "ref", "name", "rarity"})
                bought[key] = item->value(key, Json(""));
        owned.push_back(bought);
    }
    qint64 unseen = 0;
    // Counts over the joined list, though only grants can be new, so marking the grants seen
    // brings this to 0.
    for (const Json& grant : owned)
        unseen += grant.value("is_new", false) ? 1 : 0;
    return {{"items", catalog},
            {"owned", owned},
            {"rules", rules},
            {"progress", user.value("progress", Json::object())},
            {"streak_days", user.value("streak_days", 0)},
            {"unseen_count", unseen},
            {"worn_hat_id", orNull(user, "hat")},
            {"worn_weapon_id", orNull(user, "weapon")},
            {"worn_banner_id", wornBannerOf(userId)},
            {"collection_public", user.value("public", true)},
            {"onboarded", user.value("onboarded", false)}};
}

// Returns false and changes nothing when the catalogue lacks the item. There is no check for an
// earlier grant, so granting an item twice leaves two records.
bool RewardsRoutes::grant(const QString& userId, const QString& itemId, const QString& source,
                          const std::optional<QString>& note) {
    const Json* item = itemIn(catalog, itemId.toStdString());
    if (!item)
        return false;
    // The descriptive fields are copied from the catalogue into the record, so a later catalogue
    // change doesn't alter what was already granted.
    Json record{{"item_id", itemId.toStdString()}, {"source", source.toStdString()}, {"is_new", true}};
    for (const char* key : {"kind", "ref", "name", "rarity"})
        record[key] = item->value(key, Json(""));
    // Without a note the field is present as null, as in the record that welcome writes.
    record["note"] = note ? Json(note->toStdString()) : Json();
    Json& user = objectAt(users, userId.toStdString());
    if (!user["grants"].is_array())
        user["grants"] = Json::array();
    user["grants"].push_back(record);
    // Pushed after the record is stored, so a client that reloads its rewards on this event finds
    // the new item.
    _core.pushToUser(userId, {{"type", "reward_granted"}, {"item_id", itemId.toStdString()}});
    return true;
}

// Gives the starting beanie once. The "/rewards/me" handlers built by the two helpers in addRoutes
// call it first, so a user is set up on first use without a separate registration step.
void RewardsRoutes::welcome(const QString& userId) {
    Json& user = objectAt(users, userId.toStdString());
    // The key itself is the marker, even if its array is empty. A user whose first record came
    // from grant therefore counts as welcomed and gets no beanie.
    if (user.contains("grants"))
        return;
    const Json* beanie = itemIn(catalog, "hat:beanie");
    // Leaves no "grants" behind, so the next call tries again.
    if (!beanie)
        return;
    Json record{{"item_id", "hat:beanie"}, {"source", "register"}, {"is_new", true}, {"note", Json()}};
    for (const char* key : {"kind", "ref", "name", "rarity"})
        record[key] = beanie->value(key, Json(""));
    user["grants"] = Json::array({record});
    // Stores the ref, not the full id. A slot that exists is kept even when empty, so a hat the
    // user took off isn't put back on.
    if (!user.contains("hat"))
        user["hat"] = "beanie";
    // Passes false for announce, since the user didn't choose this hat; a change through the wear
    // routes passes true.
    tellWorn(userId, false);
}

// Reads a copy with a default, because a const lookup of a missing user must not create an entry.
// Empty slots are passed on as null.
void RewardsRoutes::tellWorn(const QString& userId, bool announce) const {
    if (!wornChanged)
        return;
    const Json user = users.value(userId.toStdString(), Json::object());
    wornChanged(userId, orNull(user, "hat"), orNull(user, "weapon"), announce);
}

// Lists only bought ids under "owned", without grants, unlike rewardsOf. The balance comes from a
// table of its own, with 0 for a user not in it.
Json RewardsRoutes::shopOf(const std::string& userId) {
    const Json& user = objectAt(users, userId);
    return {{"items", shopItems},
            {"owned", user.value("owned", Json::array())},
            {"balance", _balances.value(userId, qint64(0))},
            {"blocked", user.value("spending_blocked", false)},
            {"avatar_animated_until", user.value("avatar_animated_until", Json())}};
}

// Buys at most once per user and request_id. The order is: replay a finished purchase, refuse what
// can't be bought, charge, deliver, store the answer. Refusals aren't stored, so after a failed
// attempt the same request_id can be used again, for instance once the balance is high enough.
QHttpServerResponse RewardsRoutes::buy(const QString& userId, const Json& body) {
    const std::string itemId = textMember(body, "item_id").toStdString();
    const QString requestId = textMember(body, "request_id");
    if (itemId.empty() || requestId.isEmpty())
        return errorResponse(Status::BadRequest, QStringLiteral("item_id and request_id are required"));
    // Recorded before any lookup, so repeats and refused attempts appear in the list too.
    buyRequestIds.push_back(requestId.toStdString());
    const auto answered = [this](const Json& answer) {
        // Loses the answer but not the purchase. With a count of 1, the first try charges and gets
        // 503, and a retry with the same request_id gets the stored answer without a second
        // charge. Refusals don't pass through here and don't use up the count.
        if (loseBuyAnswers > 0) {
            --loseBuyAnswers;
            return errorResponse(Status::ServiceUnavailable, QStringLiteral("the answer was lost"));
        }
        return jsonResponse(answer);
    };
    // Includes the user, so two users may send the same request_id without meeting each other's
    // purchase.
    const QString purchase = userId + QLatin1Char('/') + requestId;
    // Has to come before the ownership and balance checks, or a retry of a finished purchase would
    // be refused as already owned.
    if (const auto done = _purchases.constFind(purchase); done != _purchases.constEnd())
        return answered(*done);
    const std::string user = userId.toStdString();
    Json& entry = objectAt(users, user);
    const Json* item = itemIn(shopItems, itemId);
    if (!item)
        return errorResponse(Status::NotFound, QStringLiteral("not for sale"));
    // The perk is time and not a possession: it can be bought again and is never put in "owned".
    const bool perk = itemId == "perk:animated_avatar";
    if (!perk && owns(entry, itemId))
        return errorResponse(Status::Conflict, QStringLiteral("already owned"));
    if (entry.value("spending_blocked", false))
        return errorResponse(Status::Forbidden, QStringLiteral("spending is paused"));
    const qint64 price = item->value("price_sparks", qint64(0));
    const qint64 balance = _balances.value(user, qint64(0));
    // A balance equal to the price is enough and leaves 0.
    if (balance < price)
        return errorResponse(Status::PaymentRequired, QStringLiteral("not enough Sparks"));
    _balances[user] = balance - price;
    if (perk) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const Json current = entry.value("avatar_animated_until", Json());
        QDateTime from =
            current.is_string()
                ? QDateTime::fromString(QString::fromStdString(current.get<std::string>()), Qt::ISODateWithMs)
                : QDateTime();
        // Extends from the current end if that is still ahead, otherwise from now. With 10 days
        // left the new end is 40 days away; with an expired, missing or unreadable date it is 30.
        if (!from.isValid() || from < now)
            from = now;
        entry["avatar_animated_until"] =
            from.addSecs(30 * 24 * 3600).toString(Qt::ISODateWithMs).toStdString();
        if (animatedUntilChanged)
            animatedUntilChanged(userId, entry["avatar_animated_until"]);
    } else {
        addOwned(entry, itemId);
    }
    // Taken after charge and delivery. A replay returns this same snapshot, so its balance is the
    // one right after the purchase, whatever has happened since.
    const Json answer = shopOf(user);
    _purchases.insert(purchase, answer);
    return answered(answer);
}

// Returns a pointer into the demo's server list, or null for an unknown id, which callers have to
// test.
const Json* RewardsRoutes::communityOf(const std::string& serverId) const {
    for (const Json& server : _demo.servers)
        if (server.value("id", "") == serverId)
            return &server;
    return nullptr;
}

// Follows a chain: the user shows the banner (the default), their profile names a clan server, and
// that server has an active banner. A break anywhere gives null.
Json RewardsRoutes::wornBannerOf(const std::string& userId) const {
    if (!users.value(userId, Json::object()).value("shown", true) || !_demo.profiles.contains(userId))
        return Json();
    const Json clan = _demo.profiles[userId].value("clan_server_id", Json());
    // Both tables are const here, and a const lookup with [] needs an existing key, hence the
    // contains tests.
    if (!clan.is_string() || !servers.contains(clan.get<std::string>()))
        return Json();
    return servers[clan.get<std::string>()].value("active", Json());
}

// Copies the server's active banner into the profile of each clan member and announces all of them
// in one event. Callers must store "active" first, because wornBannerOf reads it back.
void RewardsRoutes::flyClanBanner(const std::string& serverId) {
    Json banners = Json::object();
    for (auto& [userId, profile] : _demo.profiles.items()) {
        if (!profile.is_object() || profile.value("clan_server_id", Json()) != Json(serverId))
            continue;
        // Null for a member who hides the banner or when none is active. It still goes into the
        // event, so clients learn that a banner is gone.
        const Json worn = wornBannerOf(userId);
        profile["worn_banner_id"] = worn;
        banners[userId] = worn;
    }
    if (!banners.empty())
        _core.push({{"type", "banners_changed"}, {"banners", banners}});
}

// Builds the same answer for owners and others, who differ only in is_owner. An unknown server
// yields empty lists, a balance of 0 and no ownership instead of an error.
Json RewardsRoutes::bannersOf(const std::string& serverId, const std::string& userId) {
    const Json& server = objectAt(servers, serverId);
    const Json* community = communityOf(serverId);
    const Json clanTag = community ? community->value("clan_tag", Json()) : Json();
    const Json& wallet = objectAt(_serverWallets, serverId);
    return {{"items", bannerItems},
            {"owned", server.value("owned", Json::array())},
            {"active", server.value("active", Json())},
            {"balance", wallet.value("balance", qint64(0))},
            {"clan_tag", clanTag},
            {"free_available", clanTag.is_string() && !server.value("free_used", false)},
            {"is_owner", community && community->value("owner_id", "") == userId}};
}

// The local helpers use the server reference only during this call. The handlers they register
// keep this object's pointer, so it must outlive them.
void RewardsRoutes::addRoutes(QHttpServer& http) {
    // For routes on the user's own entry that can't be refused. A change that returns null is
    // answered with the full rewards, anything else is sent as it is.
    const auto me = [this, &http](const char* path, Method method,
                                  std::function<Json(Json & user, const Json& body)> change) {
        http.route(path, method, [this, change](const QHttpServerRequest& request) {
            return signedIn(request, [this, change](const QString& user, const QHttpServerRequest& r) {
                // Comes before the change so that even the first request works on an entry that
                // holds the beanie.
                welcome(user);
                const Json answer = change(objectAt(users, user.toStdString()), jsonBody(r));
                return jsonResponse(answer.is_null() ? rewardsOf(user.toStdString()) : answer);
            });
        });
    };
    me("/rewards/me", Method::Get, [](Json&, const Json&) { return Json(); });
    me("/rewards/me/onboarded", Method::Post, [](Json& user, const Json&) {
        // Read before the flag is set, so only the first call answers true and repeats answer
        // false.
        const bool first = !user.value("onboarded", false);
        user["onboarded"] = true;
        return Json{{"first", first}};
    });
    me("/rewards/me/seen", Method::Post, [](Json& user, const Json&) {
        // When the catalogue has no beanie, welcome writes no grants, and there may be no array to
        // walk.
        if (user["grants"].is_array())
            for (Json& grant : user["grants"])
                grant["is_new"] = false;
        return Json{{"ok", true}};
    });
    // Separate from the other helper because wearing can be refused with 403 and has to be
    // reported through tellWorn.
    const auto wear = [this, &http](const char* path, const char* slot, const char* field) {
        http.route(path, Method::Put, [this, slot, field](const QHttpServerRequest& request) {
            return signedIn(request, [this, slot, field](const QString& userId,
                                                         const QHttpServerRequest& put) {
                welcome(userId);
                Json& user = objectAt(users, userId.toStdString());
                const std::string worn = textMember(jsonBody(put), field).toStdString();
                // Taking the item off needs nothing; wearing one needs owning it.
                if (!worn.empty() && !holds(user, slot, worn))
                    return errorResponse(Status::Forbidden, QStringLiteral("not owned"));
                // Keeps the text as sent, ref or full id. An empty one empties the slot, and
                // orNull turns it into null when read.
                user[slot] = worn;
                tellWorn(userId, true);
                return jsonResponse(rewardsOf(userId.toStdString()));
            });
        });
    };
    wear("/rewards/me/hat", "hat", "hat_id");
    wear("/rewards/me/weapon", "weapon", "weapon_id");
    me("/rewards/me/visibility", Method::Put, [](Json& user, const Json& body) {
        // A body without the field makes the collection public.
        user["public"] = body.value("public", true);
        return Json();
    });
    // This route and the next accept the call and store nothing for it beyond the welcome.
    me("/rewards/me/marble-kingdom", Method::Post, [](Json&, const Json&) { return Json(); });
    me("/rewards/me/dnd", Method::Post, [](Json&, const Json&) { return Json{{"ok", true}}; });
    http.route("/rewards/me/clan-banner", Method::Put, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& userId, const QHttpServerRequest& put) {
            Json& user = objectAt(users, userId.toStdString());
            const Json body = jsonBody(put);
            user["shown"] = body.value("shown", true);
            // Worked out after "shown" is stored, since wornBannerOf reads it: hiding gives null,
            // showing again brings back the clan's current banner.
            const Json worn = wornBannerOf(userId.toStdString());
            if (_demo.profiles.contains(userId.toStdString()))
                _demo.profiles[userId.toStdString()]["worn_banner_id"] = worn;
            _core.push({{"type", "banners_changed"}, {"banners", {{userId.toStdString(), worn}}}});
            return jsonResponse({{"worn_banner_id", worn}});
        });
    });
    http.route("/rewards/users/<arg>", Method::Get, [this](const QString& id, const QHttpServerRequest& request) {
        return signedIn(request, [this, id](const QString&, const QHttpServerRequest&) {
            const Json owned = rewardsOf(id.toStdString())["owned"];
            // The total covers grants and purchases together, as rewardsOf has joined them.
            return jsonResponse({{"owned", owned}, {"total", owned.size()}});
        });
    });
    http.route(
        "/shop", Method::Get, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            QHttpServerResponse answer =
                signedIn(request, [this](const QString& user, const QHttpServerRequest&) {
                    return jsonResponse(shopOf(user.toStdString()));
                });
            // The shop's state is already in the answer at this point, so a held load shows the
            // balance from before any purchase made while it waits.
            answerOrHold(std::move(answer), std::move(responder), holdShopLoads, _heldShopLoads);
        });
    http.route("/shop/buy", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [this](const QString& userId, const QHttpServerRequest& post) {
            return buy(userId, jsonBody(post));
        });
    });
    http.route("/servers/<arg>/banners", Method::Get, [this](const QString& id, const QHttpServerRequest& request) {
        return signedIn(request, [this, id](const QString& user, const QHttpServerRequest&) {
            return jsonResponse(bannersOf(id.toStdString(), user.toStdString()));
        });
    });
    // For banner changes by a server's owner. The change returns a refusal, or nothing on success,
    // and then the server's new banner state is sent.
    const auto ownerOnly = [this, &http](const char* path, Method method,
                                         std::function<std::optional<QHttpServerResponse>(
                                             const std::string& id, Json& server, const Json& body)>
                                             change) {
        http.route(path, method, [this, change](const QString& id, const QHttpServerRequest& request) {
            return signedIn(request, [this, id, change](const QString& user, const QHttpServerRequest& r) {
                const Json* community = communityOf(id.toStdString());
                // An unknown server gets the same 403 as a foreign one, and neither gets as far as
                // creating an entry in the table.
                if (!community || community->value("owner_id", "") != user.toStdString())
                    return errorResponse(Status::Forbidden, QStringLiteral("only the owner may change banners"));
                Json& server = objectAt(servers, id.toStdString());
                std::optional<QHttpServerResponse> refused = change(id.toStdString(), server, jsonBody(r));
                if (refused)
                    return std::move(*refused);
                return jsonResponse(bannersOf(id.toStdString(), user.toStdString()));
            });
        });
    };
    // Paid from the server's wallet, not from the owner's own balance. All checks come before the
    // charge, so a refusal leaves wallet and "owned" unchanged.
    ownerOnly(
        "/servers/<arg>/banners/buy", Method::Post,
        [this](const std::string& id, Json& server, const Json& body) -> std::optional<QHttpServerResponse> {
            const std::string bannerId = textMember(body, "banner_id").toStdString();
            const Json* item = bannerOnSale(bannerItems, bannerId);
            if (!item)
                return errorResponse(Status::NotFound, QStringLiteral("not for sale"));
            if (owns(server, bannerId))
                return errorResponse(Status::Conflict, QStringLiteral("already owned"));
            const qint64 price = item->value("price_sparks", qint64(0));
            Json& wallet = objectAt(_serverWallets, id);
            if (wallet.value("balance", qint64(0)) < price)
                return errorResponse(Status::PaymentRequired, QStringLiteral("not enough Sparks"));
            wallet["balance"] = wallet.value("balance", qint64(0)) - price;
            addOwned(server, bannerId);
            return std::nullopt;
        });
    // Needs no price and no entry in the list on sale; the colour only has to be one of the plain
    // ones.
    ownerOnly(
        "/servers/<arg>/banners/free", Method::Post,
        [this](const std::string& id, Json& server, const Json& body) -> std::optional<QHttpServerResponse> {
            const std::string bannerId = textMember(body, "banner_id").toStdString();
            if (!isPlainBanner(bannerId))
                return errorResponse(Status::NotFound, QStringLiteral("not a plain colour"));
            const Json* community = communityOf(id);
            if (!community || !community->value("clan_tag", Json()).is_string())
                return errorResponse(Status::Forbidden, QStringLiteral("the free colour needs a clan tag"));
            if (server.value("free_used", false))
                return errorResponse(Status::Conflict, QStringLiteral("the free colour was claimed"));
            // Kept on the server's entry, so the claim stays used even if the clan tag later goes
            // or changes.
            server["free_used"] = true;
            addOwned(server, bannerId);
            // The clan's first banner flies at once.
            if (server.value("active", Json()).is_null()) {
                // Stored before the members' profiles are updated, because flyClanBanner reads it.
                // A banner already flying is left alone, and the new colour is then only owned.
                server["active"] = bannerId;
                flyClanBanner(id);
            }
            return std::nullopt;
        });
    // An empty banner_id takes the banner down and skips the ownership test.
    ownerOnly(
        "/servers/<arg>/banner", Method::Put,
        [this](const std::string& id, Json& server, const Json& body) -> std::optional<QHttpServerResponse> {
            const std::string bannerId = textMember(body, "banner_id").toStdString();
            if (!bannerId.empty() && !owns(server, bannerId))
                return errorResponse(Status::NotFound, QStringLiteral("not owned"));
            // Stored as null rather than an empty string, so the free claim sees that no banner
            // flies and members' profiles get null.
            server["active"] = bannerId.empty() ? Json() : Json(bannerId);
            flyClanBanner(id);
            return std::nullopt;
        });
}

} // namespace belmiq::devserver
