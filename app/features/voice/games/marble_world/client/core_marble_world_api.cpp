/*
 * Sends the world game's requests and turns the JSON answers into records. Every request runs
 * through one coroutine that picks the client, awaits the answer and reduces errors to a short
 * code inside a MarbleWorldError. Apart from watch, which hands out the raw JSON, the methods then
 * pass the answer to a record reader, whose format errors become the same error type. The orders
 * share one more step that reads the answer as a WorldMe.
 */
#include "features/voice/games/marble_world/client/core_marble_world_api.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "features/voice/widgets/marble_world/world_json_readers.h"

namespace belmiq {

namespace {

constexpr int kConflict = 409;
constexpr int kBadRequest = 400;
constexpr int kTooMany = 429;
constexpr int kUnavailable = 503;

// The server's own code passes through for a conflict, and for a bad request only when it is
// bad_count. A 400 with any other code becomes "failed", as does a status not listed here, such as
// 500.
QString codeOf(const ApiException& error) {
    switch (error.status) {
    case kConflict:
        return error.error;
    case kBadRequest:
        return error.error == QLatin1String("bad_count") ? error.error : QStringLiteral("failed");
    case kUnavailable:
        return QStringLiteral("unavailable");
    case kTooMany:
        return QStringLiteral("rate_limited");
    default:
        return QStringLiteral("failed");
    }
}

// Entries that are not objects are skipped, but an exception from fromJson ends the whole list.
template <typename Record>
std::vector<Record> dataRecords(const Json& response) {
    std::vector<Record> records;
    for (const Json& entry : worldList(worldMember(response, "data"))) {
        if (entry.is_object())
            records.push_back(Record::fromJson(entry));
    }
    return records;
}

// An answer the screen cannot read must end its wait like any failed request.
template <typename Record>
Record readAnswer(const Json& answer, Record (*reader)(const Json&)) {
    try {
        // Only format errors are translated; any other exception leaves unchanged.
        return reader(answer);
    } catch (const JsonFormatError&) {
        throw MarbleWorldError(QStringLiteral("failed"));
    }
}

// Without a count the key is left out altogether, not sent as null: from 3 to 5 gives just those
// two fields.
Json orderBody(std::initializer_list<std::pair<const char*, qint64>> fields, std::optional<qint64> count) {
    Json body = Json::object();
    for (const auto& [key, value] : fields)
        body[key] = value;
    if (count)
        body["count"] = *count;
    return body;
}

} // namespace

WorldPastGame WorldPastGame::fromJson(const Json& json) {
    WorldPastGame game;
    game.id = worldStr(worldMember(json, "id"));
    game.finishedAt = worldTime(worldMember(json, "finishedAt"));
    // This reader takes the whole object and the key, and it is strict: a value of the wrong type
    // throws, and through dataRecords one such game fails the entire list.
    game.winnerServerId = worldStrictOptText(json, "winnerServerId");
    game.winnerTag = worldStr(worldMember(json, "winnerTag"));
    game.winnerName = worldStr(worldMember(json, "winnerName"));
    game.prize = worldInt(worldMember(json, "prize"));
    game.usurperUserId = worldOptText(worldMember(json, "usurperUserId"));
    game.usurperName = worldStr(worldMember(json, "usurperName"));
    game.usurperScore = worldInt(worldMember(json, "usurperScore"));
    return game;
}

WorldRankRow WorldRankRow::fromJson(const Json& json) {
    // The values follow the field order of the struct. The last three share one type, so swapping
    // them would still compile and mix up points, wins and games.
    return {worldStr(worldMember(json, "serverId")), worldStr(worldMember(json, "tag")),
            worldStr(worldMember(json, "name")),     worldInt(worldMember(json, "points")),
            worldInt(worldMember(json, "wins")),     worldInt(worldMember(json, "games"))};
}

// Path, body and query are taken by value because a coroutine may outlive the caller's
// temporaries; its frame keeps them until the request is done. A get ignores the body and a post
// ignores the query.
QCoro::Task<Json> CoreMarbleWorldApi::call(Verb verb, QString path, Json body,
                                           QList<std::pair<QString, QString>> query) const {
    // In this mode no request goes out; the call fails before a client is even looked up.
    if (AppModeController::isRivovur())
        throw MarbleWorldError(QStringLiteral("failed"));
    // The local shared_ptr holds the client alive while the coroutine is suspended.
    const std::shared_ptr<ApiClient> client = _client ? _client : ApiConfig::instance().coreApi();
    if (!client)
        throw MarbleWorldError(QStringLiteral("failed"));
    // Both answers leave through co_return, so the throw at the end is reached only after a
    // handler has stored a code here.
    QString failure;
    try {
        // Awaited into a named local: g++ 12 miscompiles co_await inside a condition.
        if (verb == Verb::get) {
            Json answer = co_await client->get(std::move(path), std::move(query));
            co_return answer;
        }
        Json answer = co_await client->post(std::move(path), std::move(body));
        co_return answer;
    } catch (const ApiException& error) {
        failure = codeOf(error);
    } catch (const std::exception&) {
        failure = QStringLiteral("failed");
    }
    throw MarbleWorldError(failure);
}

QCoro::Task<WorldMe> CoreMarbleWorldApi::order(QString path, Json body) const {
    const Json answer = co_await call(Verb::post, std::move(path), std::move(body));
    co_return readAnswer(answer, &WorldMe::fromJson);
}

QCoro::Task<WorldSnapshot> CoreMarbleWorldApi::get(bool withMap) const {
    QueryParams query;
    // The parameter is sent only to leave the map out; a request with the map carries no query.
    if (!withMap)
        query.append({QStringLiteral("map"), QStringLiteral("0")});
    const Json answer = co_await call(Verb::get, QStringLiteral("/marble-world"), nullptr, std::move(query));
    co_return readAnswer(answer, &WorldSnapshot::fromJson);
}

QCoro::Task<Json> CoreMarbleWorldApi::watch() const {
    // Returns the task of call directly, so its MarbleWorldError reaches the awaiting caller
    // unchanged.
    return call(Verb::post, QStringLiteral("/marble-world/watch"));
}

// The null body means that joining and leaving send no fields.
QCoro::Task<WorldMe> CoreMarbleWorldApi::join() const { return order(QStringLiteral("/marble-world/join"), nullptr); }

QCoro::Task<WorldMe> CoreMarbleWorldApi::leave() const { return order(QStringLiteral("/marble-world/leave"), nullptr); }

QCoro::Task<WorldMe> CoreMarbleWorldApi::move(qint64 from, qint64 to, std::optional<qint64> count) const {
    return order(QStringLiteral("/marble-world/move"), orderBody({{"from", from}, {"to", to}}, count));
}

QCoro::Task<WorldMe> CoreMarbleWorldApi::attack(qint64 from, qint64 to, std::optional<qint64> count) const {
    return order(QStringLiteral("/marble-world/attack"), orderBody({{"from", from}, {"to", to}}, count));
}

QCoro::Task<WorldMe> CoreMarbleWorldApi::muster(qint64 city, std::optional<qint64> count) const {
    return order(QStringLiteral("/marble-world/muster"), orderBody({{"city", city}}, count));
}

QCoro::Task<std::vector<WorldPastGame>> CoreMarbleWorldApi::games() const {
    // The limit of ten is a request to the server; a longer answer is not cut here.
    QueryParams query{{QStringLiteral("limit"), QStringLiteral("10")}};
    const Json answer = co_await call(Verb::get, QStringLiteral("/marble-world/games"), nullptr, std::move(query));
    co_return readAnswer(answer, &dataRecords<WorldPastGame>);
}

QCoro::Task<std::vector<WorldRankRow>> CoreMarbleWorldApi::ranking(QString season) const {
    QueryParams query{{QStringLiteral("season"), season}};
    const Json answer = co_await call(Verb::get, QStringLiteral("/marble-world/ranking"), nullptr, std::move(query));
    // The reader is passed as a function pointer, so a format error in any row surfaces as
    // "failed" instead of a partial ranking.
    co_return readAnswer(answer, &dataRecords<WorldRankRow>);
}

} // namespace belmiq
