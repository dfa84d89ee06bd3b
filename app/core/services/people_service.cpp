/*
 * Reads and edits the people directory through the core API. Each operation prepares its query,
 * path or body first, then wraps the request in a coroutine lambda and hands it to coreOnlyCall
 * with a fallback value and a label. The lambda fetches the client through core(), so endpoints
 * that are not ready show up as an exception inside the guarded call, like a request error.
 * Answers are parsed in the lambda too, which puts format errors on the same path.
 */
#include "core/services/people_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/safe_api_call.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {

// Single parameters first (left out when empty), then one pair per non-empty repeated value.
QueryParams peopleQuery(const QList<std::pair<QString, QString>>& single,
                        const QList<std::pair<QString, QStringList>>& repeated) {
    QueryParams query;
    for (const auto& [key, value] : single)
        if (!value.isEmpty())
            query.append({key, value});
    for (const auto& [key, values] : repeated)
        for (const QString& value : values)
            if (!value.isEmpty())
                query.append({key, value});
    return query;
}

// A missing or null key counts as an empty list, but another type throws, so a malformed answer is
// not mistaken for no results. The returned reference points into `answer`, which must outlive its
// use.
const Json& peopleListOf(const Json& answer, const char* key) {
    // Static because a reference to it is returned.
    static const Json empty = Json::array();
    const auto list = answer.find(key);
    if (list == answer.end() || list->is_null())
        return empty;
    if (!list->is_array())
        throw JsonFormatError(std::string(key) + " is not a list");
    return *list;
}

// Keeps the order of the answers and any duplicates.
QStringList answerSlugs(const QList<Answer>& answers) {
    QStringList slugs;
    for (const Answer& answer : answers)
        slugs.append(answer.slug);
    return slugs;
}

} // namespace

PeopleService& PeopleService::instance() {
    static PeopleService process(ApiConfig::instance());
    return process;
}

PeopleService::PeopleService(ApiConfig& endpoints) : _endpoints(endpoints) {}

// Turns a client that does not exist yet into an exception, so the lambdas can use the result
// without a null check.
std::shared_ptr<ApiClient> PeopleService::core() const {
    std::shared_ptr<ApiClient> api = _endpoints.coreApi();
    if (!api)
        throw NetworkException(QStringLiteral("the endpoints are not set up yet"));
    return api;
}

QCoro::Task<PeoplePage> PeopleService::list(QString search, QStringList langs, QStringList games,
                                            QStringList interests) {
    // With search " ann " and langs "de" and "en", the query holds q=ann, the limit, offset=0,
    // lang=de and lang=en, and no game or interest pair. The offset is fixed, so only the first
    // page is read.
    const QueryParams query = peopleQuery({{QStringLiteral("q"), search.trimmed()},
                                           {QStringLiteral("limit"), QString::number(kPageSize)},
                                           {QStringLiteral("offset"), QStringLiteral("0")}},
                                          {{QStringLiteral("lang"), langs},
                                           {QStringLiteral("game"), games},
                                           {QStringLiteral("interest"), interests}});
    // A coroutine lambda reaches its captures through the closure object, so that object must live
    // until the task ends. `query` is captured by value and does not depend on this function's
    // local.
    std::function<QCoro::Task<PeoplePage>()> read = [this, query]() -> QCoro::Task<PeoplePage> {
        // The local shared_ptr keeps the client alive while the request is suspended, even if the
        // endpoints drop theirs.
        const std::shared_ptr<ApiClient> api = core();
        const Json answer = co_await api->get(QStringLiteral("/people"), query);
        PeoplePage page;
        for (const Json& entry : peopleListOf(answer, "people"))
            page.people.append(Person::fromJson(entry));
        // The server's count, not the number of entries read; a missing or unreadable one becomes
        // 0.
        page.total = jsonLooseInt(answer.value("total", Json(0))).value_or(0);
        co_return page;
    };
    QCoro::Task<PeoplePage> call = coreOnlyCall<PeoplePage>({}, std::move(read), QStringLiteral("listPeople"));
    co_return co_await std::move(call);
}

QCoro::Task<QList<FacetOption>> PeopleService::facets() {
    std::function<QCoro::Task<QList<FacetOption>>()> read = [this]() -> QCoro::Task<QList<FacetOption>> {
        const std::shared_ptr<ApiClient> api = core();
        const Json answer = co_await api->get(QStringLiteral("/people/facets"));
        QList<FacetOption> options;
        // Entries for which fromJson gives none are skipped, and the rest of the list is kept.
        for (const Json& entry : peopleListOf(answer, "options"))
            if (std::optional<FacetOption> option = FacetOption::fromJson(entry))
                options.append(*option);
        co_return options;
    };
    QCoro::Task<QList<FacetOption>> call =
        coreOnlyCall<QList<FacetOption>>({}, std::move(read), QStringLiteral("peopleFacets"));
    co_return co_await std::move(call);
}

// A blank query sends no q at all. The limit is sent as given, even 0, because its text "0" is not
// empty.
QCoro::Task<QList<Answer>> PeopleService::catalogue(Facet facet, int limit, QString query) {
    const QueryParams params = peopleQuery({{QStringLiteral("facet"), facetWireName(facet)},
                                            {QStringLiteral("q"), query.trimmed()},
                                            {QStringLiteral("limit"), QString::number(limit)}},
                                           {});
    std::function<QCoro::Task<QList<Answer>>()> read = [this, params]() -> QCoro::Task<QList<Answer>> {
        const std::shared_ptr<ApiClient> api = core();
        const Json answer = co_await api->get(QStringLiteral("/people/catalogue"), params);
        QList<Answer> entries;
        for (const Json& entry : peopleListOf(answer, "entries"))
            entries.append(Answer::fromJson(entry));
        co_return entries;
    };
    QCoro::Task<QList<Answer>> call = coreOnlyCall<QList<Answer>>({}, std::move(read), QStringLiteral("peopleCatalogue"));
    co_return co_await std::move(call);
}

QCoro::Task<MyListing> PeopleService::loadMine() {
    std::function<QCoro::Task<MyListing>()> read = [this]() -> QCoro::Task<MyListing> {
        const std::shared_ptr<ApiClient> api = core();
        const Json answer = co_await api->get(QStringLiteral("/people/me"));
        co_return MyListing::fromJson(answer);
    };
    // The fallback is a default MyListing, so a failed load looks the same to the caller as a
    // listing with default values.
    QCoro::Task<MyListing> call = coreOnlyCall<MyListing>({}, std::move(read), QStringLiteral("loadMyListing"));
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<MyListing>> PeopleService::saveMine(PersonAnswers answers) {
    // At least one language is required. Without one nothing is sent, and the caller gets the same
    // none as for a failed save.
    if (answers.langs.isEmpty())
        co_return std::nullopt;
    // An object from the start, so that no weighted games sends {} and not null.
    Json weights = Json::object();
    // Weights below 1 are left out, but the game itself stays in "games". For chess with weight 3
    // and go with weight 0, games is ["chess", "go"] and weights is {"chess": 3}.
    for (const Answer& game : answers.games)
        if (game.weight >= 1)
            weights[game.slug.toStdString()] = game.weight;
    const Json body{{"langs", answerSlugs(answers.langs)},
                    {"games", answerSlugs(answers.games)},
                    {"interests", answerSlugs(answers.interests)},
                    {"weights", weights}};
    std::function<QCoro::Task<std::optional<MyListing>>()> save =
        [this, body]() -> QCoro::Task<std::optional<MyListing>> {
        const std::shared_ptr<ApiClient> api = core();
        const Json answer = co_await api->put(QStringLiteral("/people/me"), body);
        // Returns the listing as the server answered it, which callers should prefer to the
        // answers they sent.
        co_return MyListing::fromJson(answer);
    };
    QCoro::Task<std::optional<MyListing>> call =
        coreOnlyCall<std::optional<MyListing>>(std::nullopt, std::move(save), QStringLiteral("saveMyListing"));
    co_return co_await std::move(call);
}

QCoro::Task<bool> PeopleService::setVisible(bool visible) {
    const Json body{{"visible", visible}};
    std::function<QCoro::Task<bool>()> send = [this, body]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiClient> api = core();
        // The answer is ignored; true only means that the request did not throw.
        co_await api->put(QStringLiteral("/people/me/visibility"), body);
        co_return true;
    };
    QCoro::Task<bool> call = coreOnlyCall<bool>(false, std::move(send), QStringLiteral("setListingVisibility"));
    co_return co_await std::move(call);
}

QCoro::Task<bool> PeopleService::hide(QString userId) {
    const Json body{{"user_id", userId}};
    std::function<QCoro::Task<bool>()> send = [this, body]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiClient> api = core();
        co_await api->post(QStringLiteral("/people/hide"), body);
        co_return true;
    };
    QCoro::Task<bool> call = coreOnlyCall<bool>(false, std::move(send), QStringLiteral("hidePerson"));
    co_return co_await std::move(call);
}

// Takes the id in the path, unlike hide(), which sends it in the body.
QCoro::Task<bool> PeopleService::unhide(QString userId) {
    const QString path = QStringLiteral("/people/hide/") + pathSegment(userId);
    std::function<QCoro::Task<bool>()> send = [this, path]() -> QCoro::Task<bool> {
        const std::shared_ptr<ApiClient> api = core();
        co_await api->remove(path);
        co_return true;
    };
    QCoro::Task<bool> call = coreOnlyCall<bool>(false, std::move(send), QStringLiteral("unhidePerson"));
    co_return co_await std::move(call);
}

} // namespace belmiq
