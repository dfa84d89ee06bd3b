#include "tools/devserver/marble_world_routes.h"

#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/route_context.h"

#include <QUrlQuery>

namespace belmiq::devserver {

namespace {
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse answerOf(const MarbleWorldGame::Outcome& outcome) {
    if (const auto* refusal = std::get_if<MarbleWorldGame::Refusal>(&outcome))
        return errorResponse(Status(refusal->status), QString::fromStdString(refusal->error));
    return jsonResponse(std::get<Json>(outcome));
}
} // namespace

MarbleWorldRoutes::MarbleWorldRoutes(const AuthModule& auth, const DemoState& demo, const RoleEvents& core)
    : AreaRoutes(auth), _demo(demo),
      _game([&core](const QString& userId, const Json& event) {
          if (userId.isEmpty())
              core.push(event);
          else
              core.pushToUser(userId, event);
      },
            [this](const QString& userId) { return clanOf(userId); }) {
    _wallClock.setInterval(1000);
    QObject::connect(&_wallClock, &QTimer::timeout, [this] { settle(); });
    _wallClock.start();
}

void MarbleWorldRoutes::setClock(Now now) {
    _wallClock.stop();
    _now = std::move(now);
}

std::optional<Json> MarbleWorldRoutes::clanOf(const QString& userId) const {
    const std::string id = userId.toStdString();
    if (!_demo.profiles.contains(id))
        return std::nullopt;
    const std::string serverId = _demo.profiles[id].value("clan_server_id", "");
    for (const Json& server : _demo.servers) {
        if (!serverId.empty() && server.value("id", "") == serverId && server.contains("clan_tag"))
            return Json{{"serverId", serverId}, {"tag", server["clan_tag"]}, {"name", server.value("name", "")}};
    }
    return std::nullopt;
}

void MarbleWorldRoutes::addRoutes(QHttpServer& http) {
    using Read = std::function<Json(const QString& userId, const QUrlQuery& query)>;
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
        const qint64 limit = query.queryItemValue(QStringLiteral("limit")).toLongLong();
        return _game.pastGames(limit > 0 ? limit : 10);
    });
    read("/marble-world/ranking", [this](const QString&, const QUrlQuery&) { return _game.ranking(); });
    read("/marble-world/results", [this](const QString& userId, const QUrlQuery&) { return _game.unseenResults(userId); });

    using Act = std::function<MarbleWorldGame::Outcome(const QString& userId, const Json& body)>;
    const auto act = [this, &http](const char* path, Act action) {
        http.route(path, Method::Post, [this, action](const QHttpServerRequest& request) {
            return signedIn(request, [this, action](const QString& userId, const QHttpServerRequest& r) {
                settle();
                return answerOf(action(userId, jsonBody(r)));
            });
        });
    };
    act("/marble-world/watch", [](const QString&, const Json&) { return Json{{"ok", true}}; });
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
