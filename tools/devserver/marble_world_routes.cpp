/*
 * Puts the world game on HTTP and keeps its clock moving. A one-second timer and the game's GET
 * and action routes call settle(), so a request sees the state of its own moment. An action then
 * passes the throttle before its body is read, and answerOf() turns the game's outcome into JSON
 * or an error status. The game calls back for pushes, for what a user wears and for the prize.
 */
#include "tools/devserver/marble_world_routes.h"

#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/route_context.h"

#include <QUrlQuery>

namespace belmiq::devserver {

namespace {
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// Refusal::status already holds the HTTP code, so it is cast straight to the response status; a
// refusal of 409 "cooldown" becomes a 409 with that text.
QHttpServerResponse answerOf(const MarbleWorldGame::Outcome& outcome) {
    if (const auto* refusal = std::get_if<MarbleWorldGame::Refusal>(&outcome))
        return errorResponse(Status(refusal->status), QString::fromStdString(refusal->error));
    return jsonResponse(std::get<Json>(outcome));
}
} // namespace

MarbleWorldRoutes::MarbleWorldRoutes(const AuthModule& auth, const DemoState& demo, const RoleEvents& core)
    : AreaRoutes(auth)
    , _demo(demo)
    , _game(
          [&core](const QString& userId, const Json& event) {
              if (userId.isEmpty())
                  core.push(event);
              else
                  core.pushToUser(userId, event);
          },
          [this](const QString& userId) { return wearerOf(userId); },
          [this](const std::string& serverId, qint64 sparks) {
              // Looked up when a prize is paid, so the callback can be assigned after
              // construction. The test is needed because calling an empty std::function throws.
              if (payPrize)
                  payPrize(serverId, sparks);
          }) {
    _wallClock.setInterval(1000);
    QObject::connect(&_wallClock, &QTimer::timeout, [this] { settle(); });
    _wallClock.start();
}

// The timer stops first; from then on time moves only by a request or an explicit settle().
void MarbleWorldRoutes::setClock(Now now) {
    _wallClock.stop();
    _now = std::move(now);
}

// Each skip wraps the clock before it, so skips add up: 1000 and then 500 leave the game 1500 ms
// ahead of a clock that still runs. The old clock is copied, since a lambda that read _now itself
// would call itself without end.
void MarbleWorldRoutes::skipAhead(qint64 ms) {
    const Now before = _now;
    _now = [before, ms] { return before().addMSecs(ms); };
    settle();
}

MarbleWorldGame::Wearer MarbleWorldRoutes::wearerOf(const QString& userId) const {
    const std::string id = userId.toStdString();
    MarbleWorldGame::Wearer wearer{std::nullopt, displayNameOf(_demo, id), {}, {}, {}};
    if (!_demo.profiles.contains(id))
        return wearer;
    const Json& profile = _demo.profiles[id];
    // A missing key, a value that is not a string and an empty string all read as none.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const Json& value = profile.contains(key) ? profile[key] : Json();
        return value.is_string() && !value.get<std::string>().empty()
                   ? std::optional(value.get<std::string>())
                   : std::nullopt;
    };
    wearer.avatar = text("avatar_url").value_or("");
    wearer.hat = text("worn_hat_id");
    wearer.weapon = text("worn_weapon_id");
    const std::string serverId = text("clan_server_id").value_or("");
    // The tag comes from the server's record, so a user wears none while the server is unknown or
    // has no "clan_tag".
    for (const Json& server : _demo.servers) {
        if (!serverId.empty() && server.value("id", "") == serverId && server.contains("clan_tag"))
            wearer.clan =
                Json{{"serverId", serverId}, {"tag", server["clan_tag"]}, {"name", server.value("name", "")}};
    }
    return wearer;
}

void MarbleWorldRoutes::addRoutes(QHttpServer& http) {
    using Read = std::function<Json(const QString& userId, const QUrlQuery& query)>;
    // The handlers copy `answer`, because they outlive this call to addRoutes().
    const auto read = [this, &http](const char* path, Read answer) {
        http.route(path, Method::Get, [this, answer](const QHttpServerRequest& request) {
            return signedIn(request, [this, answer](const QString& userId, const QHttpServerRequest& r) {
                settle();
                return jsonResponse(answer(userId, QUrlQuery(r.url())));
            });
        });
    };
    read("/marble-world", [this](const QString& userId, const QUrlQuery& query) {
        return _game.snapshot(userId, query.queryItemValue(QStringLiteral("map")) != QLatin1String("0"));
    });
    read("/marble-world/games", [this](const QString&, const QUrlQuery& query) {
        // toLongLong() gives 0 for a missing or unreadable number, so those and negative limits
        // become 10.
        const qint64 limit = query.queryItemValue(QStringLiteral("limit")).toLongLong();
        return _game.pastGames(limit > 0 ? limit : 10);
    });
    read("/marble-world/ranking", [this](const QString&, const QUrlQuery& query) {
        return _game.ranking(query.queryItemValue(QStringLiteral("season")));
    });
    read("/marble-world/results", [this](const QString& userId, const QUrlQuery&) { return _game.unseenResults(userId); });

    using Act = std::function<MarbleWorldGame::Outcome(const QString& userId, const Json& body)>;
    const auto act = [this, &http](const char* path, Act action) {
        http.route(path, Method::Post, [this, action](const QHttpServerRequest& request) {
            return signedIn(request, [this, action](const QString& userId, const QHttpServerRequest& r) {
                settle();
                // The throttle counts the attempt itself, so an action the game then refuses has
                // still used up one of the ten.
                if (const auto refusal = _game.throttle(userId))
                    return answerOf(*refusal);
                return answerOf(action(userId, jsonBody(r)));
            });
        });
    };
    http.route("/marble-world/watch", Method::Post, [this](const QHttpServerRequest& request) {
        return signedIn(request, [](const QString&, const QHttpServerRequest&) {
            return jsonResponse({{"ok", true}});
        });
    });
    act("/marble-world/join", [this](const QString& userId, const Json&) { return _game.join(userId); });
    act("/marble-world/leave", [this](const QString& userId, const Json&) { return _game.leave(userId); });
    act("/marble-world/move", [this](const QString& userId, const Json& body) { return _game.move(userId, body); });
    act("/marble-world/attack", [this](const QString& userId, const Json& body) { return _game.attack(userId, body); });
    act("/marble-world/muster", [this](const QString& userId, const Json& body) { return _game.muster(userId, body); });
    http.route("/marble-world/results/<arg>/seen", Method::Post, [this](const QString& gameId, const QHttpServerRequest& request) {
        return signedIn(request, [this, gameId](const QString& userId, const QHttpServerRequest&) {
            _game.markSeen(userId, pathArg(gameId));
            return jsonResponse({{"ok", true}});
        });
    });
}

} // namespace belmiq::devserver
