/*
 * Serves a directory in which users publish their languages, games and interests and search for
 * others by them. A save turns the chosen slugs into labelled answers in the user's listing; the
 * people, facet and catalogue reads are then worked out from the listings on each request, with
 * nothing cached. Hidden ids are kept per user and applied in visiblePeople, which the people
 * list, the facet counts and the catalogue all go through. A test route can make chosen calls fail
 * once, or hold the two main reads and answer them in another order.
 */
#include "tools/devserver/people_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

#include <QUrlQuery>
#include <algorithm>
#include <functional>

namespace belmiq::devserver {

// The keys are the singular facet names, the first column of kPeopleFacets, since catalogueOf
// looks entries up by that name. A facet added here also needs a row in that table before it can
// be saved, filtered or counted.
Json curatedPeopleCatalogue() {
    const auto entries = [](std::initializer_list<std::pair<const char*, const char*>> answers) {
        Json list = Json::array();
        for (const auto& [slug, label] : answers)
            list.push_back({{"slug", slug}, {"label", label}});
        return list;
    };
    return {{"lang", entries({{"en", "English"},
                              {"pl", "Polish"},
                              {"de", "German"},
                              {"ru", "Russian"},
                              {"es", "Spanish"},
                              {"fr", "French"},
                              {"pt", "Portuguese"},
                              {"tr", "Turkish"},
                              {"ar", "Arabic"},
                              {"it", "Italian"},
                              {"uk", "Ukrainian"},
                              {"nl", "Dutch"},
                              {"sv", "Swedish"},
                              {"cs", "Czech"},
                              {"ja", "Japanese"},
                              {"ko", "Korean"},
                              {"zh", "Chinese"},
                              {"hi", "Hindi"}})},
            {"game", entries({{"minecraft", "Minecraft"},
                              {"factorio", "Factorio"},
                              {"terraria", "Terraria"},
                              {"stardew-valley", "Stardew Valley"},
                              {"dota-2", "Dota 2"},
                              {"counter-strike-2", "Counter-Strike 2"},
                              {"supertuxkart", "SuperTuxKart"},
                              {"0-ad", "0 A.D."},
                              {"openttd", "OpenTTD"},
                              {"wesnoth", "The Battle for Wesnoth"},
                              {"xonotic", "Xonotic"},
                              {"chess", "Chess"}})},
            {"interest", entries({{"music", "Music"},
                                  {"jazz", "Jazz"},
                                  {"programming", "Programming"},
                                  {"drawing", "Drawing"},
                                  {"books", "Books"},
                                  {"films", "Films"},
                                  {"tabletop-rpg", "Tabletop RPGs"},
                                  {"photography", "Photography"},
                                  {"cooking", "Cooking"},
                                  {"hiking", "Hiking"},
                                  {"science", "Science"},
                                  {"languages", "Learning languages"}})}};
}

// Takes the answer out of either end of the queue and sends it; false means that nothing was held.
// Taking the newest lets a later read overtake an earlier one, while repeated calls with false
// send them in the order they came.
bool PeopleDirectory::releaseOne(bool newest) {
    if (held.empty())
        return false;
    const auto it = newest ? held.end() - 1 : held.begin();
    // The answer is moved out before the erase, which destroys the entry and invalidates the
    // iterator.
    HeldAnswer answer = std::move(*it);
    held.erase(it);
    answer.response.write(std::move(*answer.responder));
    return true;
}

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// The first name is the one used in queries, facet options and the catalogue, the second the key
// of the list in a listing's answers and in the body of a save. Code that mixes them up finds an
// empty list rather than an error.
constexpr const char* kPeopleFacets[][2] = {{"lang", "langs"}, {"game", "games"}, {"interest", "interests"}};

// Fills in what the stored record lacks, so callers can rely on all three answer lists being
// there. A user without a record reads as not listed, visible and with empty lists. It works on a
// copy, so reading creates no record.
Json listingOf(const AccountRouteContext& c, const QString& userId) {
    Json listing = c.account.people.listings.value(userId.toStdString(), Json::object());
    Json answers = listing.value("answers", Json::object());
    for (const auto& facet : kPeopleFacets)
        if (!answers.contains(facet[1]))
            answers[facet[1]] = Json::array();
    return {{"listed", listing.value("listed", false)}, {"visible", listing.value("visible", true)}, {"answers", answers}};
}

// Answers are compared by slug alone; label and weight play no part.
bool hasAnswer(const Json& answers, const char* list, const QString& slug) {
    for (const Json& answer : answers.value(list, Json::array()))
        if (textMember(answer, "slug") == slug)
            return true;
    return false;
}

// Any of the chosen slugs of each facet that has a choice.
bool matchesChoices(const Json& answers, const QUrlQuery& query) {
    // Choices within a facet are alternatives, while the facets must all agree. With
    // lang=en&lang=pl&game=chess a person needs English or Polish, and chess as well; interests
    // are not looked at because none was chosen.
    for (const auto& facet : kPeopleFacets) {
        const QStringList chosen = query.allQueryItemValues(QString::fromLatin1(facet[0]), QUrl::FullyDecoded);
        if (chosen.isEmpty())
            continue;
        if (std::none_of(chosen.begin(), chosen.end(), [&](const QString& slug) { return hasAnswer(answers, facet[1], slug); }))
            return false;
    }
    return true;
}

// Counts the answers of `mine` that also stand in the same facet of `theirs`. With en, pl and
// chess against pl, chess and jazz the result is 2.
int sharedCount(const Json& mine, const Json& theirs) {
    int shared = 0;
    for (const auto& facet : kPeopleFacets)
        for (const Json& answer : mine.value(facet[1], Json::array()))
            shared += hasAnswer(theirs, facet[1], textMember(answer, "slug")) ? 1 : 0;
    return shared;
}

// The listed, visible people other than `me`, less the ones `me` hid.
Json visiblePeople(const AccountRouteContext& c, const QString& me) {
    Json people = Json::array();
    const QSet<QString> hidden = c.account.people.hidden.value(me);
    for (auto it = c.account.people.listings.begin(); it != c.account.people.listings.end(); ++it) {
        const QString id = QString::fromStdString(it.key());
        // The defaults match those of listingOf. A record made by the visibility route alone has
        // no "listed" and so stays out until its user saves answers.
        if (id == me || hidden.contains(id) || !it->value("listed", false) || !it->value("visible", true))
            continue;
        Json person = knownProfileOf(c.demo, id);
        // Without a known profile the id doubles as the user name, so the person can still be
        // shown and found by the name search.
        if (person.is_null())
            person = {{"id", it.key()}, {"username", it.key()}};
        person["answers"] = listingOf(c, id)["answers"];
        people.push_back(std::move(person));
    }
    return people;
}

// Filters first and pages afterwards, so "total" counts all matches and not just those on the
// page. The people come in the key order of the listings, which keeps pages steady between
// requests while the listings stay the same.
QHttpServerResponse listPeople(const AccountRouteContext& c, const QString& me, const QHttpServerRequest& request) {
    const QUrlQuery query = request.query();
    const QString search = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).toLower();
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
    // Read once before the loop, as the user's own answers are the same for each comparison.
    const Json mine = listingOf(c, me)["answers"];
    Json matching = Json::array();
    for (Json& person : visiblePeople(c, me)) {
        // User name and display name are joined, so one search covers both; lower case on both
        // sides makes it ignore case.
        const QString name = (textMember(person, "username") + QLatin1Char(' ') + textMember(person, "display_name")).toLower();
        if ((!search.isEmpty() && !name.contains(search)) || !matchesChoices(person["answers"], query))
            continue;
        // Set only on people who passed the filters, and before the move, after which `person` is
        // no longer usable.
        person["shared_count"] = sharedCount(mine, person["answers"]);
        person["friend_state"] = "none";
        matching.push_back(std::move(person));
    }
    Json page = Json::array();
    // With 25 matches, offset=20 and limit=20 give the last 5 people and a total of 25. A missing
    // limit reads as 0 and gives an empty page, still with the full total.
    for (int i = offset; i < int(matching.size()) && int(page.size()) < limit; ++i)
        page.push_back(matching[size_t(i)]);
    return jsonResponse({{"people", page}, {"total", matching.size()}});
}

// Every answer of the visible people with how many gave it.
Json facetOptions(const AccountRouteContext& c, const QString& me) {
    Json options = Json::array();
    QHash<QString, int> counts;
    QHash<QString, std::pair<std::string, Json>> firstSeen;
    // QHash keeps no order, so the keys are also listed as they first appear, which gives the
    // options a repeatable order.
    QStringList order;
    for (const Json& person : visiblePeople(c, me))
        for (const auto& facet : kPeopleFacets)
            for (const Json& answer : person["answers"].value(facet[1], Json::array())) {
                // The facet is part of the key, as in "game:chess", so that the same slug under
                // two facets is counted apart.
                const QString key = QString::fromLatin1(facet[0]) + QLatin1Char(':') + textMember(answer, "slug");
                if (!counts.contains(key)) {
                    // The first person's answer supplies the label; later answers with the same
                    // slug only raise the count.
                    firstSeen.insert(key, {facet[0], answer});
                    order.append(key);
                }
                ++counts[key];
            }
    for (const QString& key : order) {
        const auto& [facet, answer] = firstSeen.value(key);
        options.push_back({{"facet", facet},
                           {"slug", answer.value("slug", "")},
                           {"label", answer.value("label", "")},
                           {"count", counts.value(key)}});
    }
    return options;
}

// What the setup may pick for a facet: the curated answers, then those listed people gave that the
// curated list lacks, in the order first seen.
Json catalogueOf(const AccountRouteContext& c, const QString& me, const QString& facet) {
    // A facet the catalogue lacks starts from an empty list and then holds just what listed people
    // gave.
    Json entries = c.account.people.catalogue.value(facet.toStdString(), Json::array());
    QSet<QString> slugs;
    for (const Json& entry : entries)
        slugs.insert(textMember(entry, "slug"));
    for (const Json& option : facetOptions(c, me))
        if (textMember(option, "facet") == facet && !slugs.contains(textMember(option, "slug"))) {
            // Added to the set as well, so a slug is never appended twice. Only slug and label are
            // copied, which gives these entries the same shape as the curated ones.
            slugs.insert(textMember(option, "slug"));
            entries.push_back({{"slug", option["slug"]}, {"label", option["label"]}});
        }
    return entries;
}

// A saved slug's label as its catalogue entry reads it, the slug itself for one the catalogue lacks.
Json labelOf(const Json& catalogue, const Json& slug) {
    for (const Json& entry : catalogue)
        if (entry.value("slug", Json()) == slug)
            return entry.value("label", slug);
    return slug;
}

// Builds the stored answers from the slugs in the body. Labels come from the catalogue and not
// from the client. As catalogueOf passes over the user's own listing, a slug that neither the
// curated list nor another visible person has gets itself as its label.
Json answersFromSave(const AccountRouteContext& c, const QString& me, const Json& body) {
    Json answers = Json::object();
    const Json weights = body.value("weights", Json::object());
    for (const auto& facet : kPeopleFacets) {
        const Json catalogue = catalogueOf(c, me, QString::fromLatin1(facet[0]));
        Json list = Json::array();
        for (const Json& slug : body.value(facet[1], Json::array())) {
            // Entries that are not strings are passed over without failing the save.
            if (!slug.is_string())
                continue;
            Json answer = {{"slug", slug}, {"label", labelOf(catalogue, slug)}};
            // The facet name is wrapped in std::string because comparing two char pointers would
            // compare addresses. Only games carry a weight, 0 when the body gives none.
            if (std::string(facet[0]) == "game")
                answer["weight"] = weights.is_object() ? weights.value(slug.get<std::string>(), 0) : 0;
            list.push_back(std::move(answer));
        }
        answers[facet[1]] = std::move(list);
    }
    return answers;
}

// The signed-in guard, then a failure the test asked for, then the handler.
QHttpServerResponse
peopleCall(const AccountRouteContext& c, const QHttpServerRequest& request,
           const std::function<QHttpServerResponse(const QString& me, const QHttpServerRequest&)>& handler) {
    return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& call) {
        // remove both tests and clears the entry, so an armed failure hits one request and the
        // next goes through. The check sits inside the guard, so a request that the guard turns
        // away does not use it up.
        if (c.account.people.failNext.remove(requestLabel(call)))
            return errorResponse(Status::InternalServerError, QStringLiteral("the directory is unavailable"));
        return handler(accountUserOf(claims), call);
    });
}

// A read that a test may hold back to answer later, out of order.
void addHeldRead(const AccountRouteContext& c, const char* path,
                 std::function<QHttpServerResponse(const QString& me, const QHttpServerRequest&)> handler) {
    // The handler is captured by value because the route outlives this call.
    c.http.route(path, Method::Get,
                 [c, handler](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     // The answer is worked out before it may be held. One released later
                     // therefore shows the directory as it was when the request arrived, not as it
                     // is at the release.
                     QHttpServerResponse response = peopleCall(c, request, handler);
                     answerOrHold(std::move(response), std::move(responder), c.account.people.holdReads,
                                  c.account.people.held);
                 });
}

// Reading the own listing goes straight to the guard, so neither "hold" nor "fail_next" touches
// it; the two writes go through peopleCall and can be made to fail.
void addOwnListingRoutes(const AccountRouteContext& c) {
    c.http.route("/people/me", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest&) {
            return jsonResponse(listingOf(c, accountUserOf(claims)));
        });
    });
    c.http.route("/people/me", Method::Put, [c](const QHttpServerRequest& request) {
        return peopleCall(c, request, [c](const QString& me, const QHttpServerRequest& save) {
            const Json body = jsonBody(save);
            // Checked before the record is touched, so a refused save leaves the old listing as it
            // was. Games and interests may be empty.
            if (body.value("langs", Json::array()).empty())
                return errorResponse(Status::BadRequest, QStringLiteral("at least one language is required"));
            // Creates the record on the first save. Only "listed" and "answers" are replaced, so a
            // visibility chosen earlier survives.
            Json& listing = c.account.people.listings[me.toStdString()];
            listing["listed"] = true;
            listing["answers"] = answersFromSave(c, me, body);
            return jsonResponse(listingOf(c, me));
        });
    });
    c.http.route("/people/me/visibility", Method::Put, [c](const QHttpServerRequest& request) {
        return peopleCall(c, request, [c](const QString& me, const QHttpServerRequest& change) {
            const Json body = jsonBody(change);
            // Only a JSON true or false is taken; a missing value, a number or a string is refused
            // and changes nothing.
            if (!body.contains("visible") || !body["visible"].is_boolean())
                return errorResponse(Status::BadRequest, QStringLiteral("visible must be true or false"));
            // May create a record with nothing but this flag, which listingOf still reports as not
            // listed.
            c.account.people.listings[me.toStdString()]["visible"] = body["visible"];
            return jsonResponse({{"ok", true}});
        });
    });
}

} // namespace

void addPeopleRoutes(const AccountRouteContext& c) {
    addOwnListingRoutes(c);
    addHeldRead(c, "/people",
                [c](const QString& me, const QHttpServerRequest& list) { return listPeople(c, me, list); });
    addHeldRead(c, "/people/facets", [c](const QString& me, const QHttpServerRequest&) {
        return jsonResponse({{"options", facetOptions(c, me)}});
    });
    c.http.route("/people/catalogue", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest& ask) {
            const QUrlQuery query = ask.query();
            const QString facet = query.queryItemValue(QStringLiteral("facet"));
            const QString search = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).toLower();
            const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
            Json entries = Json::array();
            // An empty search matches every entry, since any string contains the empty one. The
            // limit counts matches, not entries looked at, and a missing limit reads as 0 and
            // gives none.
            for (const Json& entry : catalogueOf(c, accountUserOf(claims), facet))
                if ((textMember(entry, "slug").toLower().contains(search) ||
                     textMember(entry, "label").toLower().contains(search)) &&
                    int(entries.size()) < limit)
                    entries.push_back(entry);
            return jsonResponse({{"entries", entries}});
        });
    });
    c.http.route("/people/hide", Method::Post, [c](const QHttpServerRequest& request) {
        return peopleCall(c, request, [c](const QString& me, const QHttpServerRequest& hide) {
            const QString id = textMember(jsonBody(hide), "user_id");
            if (id.isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("user_id is required"));
            // Hiding works one way: the id disappears from this user's reads, while that person
            // still sees this user. Being a set, it takes a repeated hide without effect.
            c.account.people.hidden[me].insert(id);
            return jsonResponse({{"ok", true}});
        });
    });
    // Un-hiding an id that was not hidden also answers ok, so the call can be repeated.
    c.http.route("/people/hide/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [c, id](const Json& claims, const QHttpServerRequest&) {
            c.account.people.hidden[accountUserOf(claims)].remove(accountPathArg(id));
            return jsonResponse({{"ok", true}});
        });
    });
    // {"hold": true} holds the people and facet reads; {"release": "newest" or "oldest"} answers
    // one held read; {"hold": false} answers the rest in order; {"fail_next": "METHOD /path"}
    // makes that route's next request fail.
    c.http.route("/_test/people", Method::Post, [c](const QHttpServerRequest& request) {
        // The keys may be combined and are handled in the order fail_next, release, hold. With
        // reads A, B and C held, {"release": "newest", "hold": false} sends C, then A and B, and
        // reports 3 released and 0 held.
        const Json body = jsonBody(request);
        PeopleDirectory& people = c.account.people;
        int released = 0;
        if (const auto fail = body.find("fail_next"); fail != body.end() && fail->is_string())
            people.failNext.insert(QString::fromStdString(fail->get<std::string>()));
        if (const auto release = body.find("release"); release != body.end() && release->is_string())
            released += people.releaseOne(release->get<std::string>() == "newest") ? 1 : 0;
        if (const auto hold = body.find("hold"); hold != body.end() && hold->is_boolean()) {
            people.holdReads = hold->get<bool>();
            // The new flag is set before the queue is drained; with "hold" true the loop ends at
            // once and the held answers stay.
            while (!people.holdReads && people.releaseOne(false))
                ++released;
        }
        return jsonResponse({{"released", released}, {"held", people.held.size()}});
    });
}

} // namespace belmiq::devserver
