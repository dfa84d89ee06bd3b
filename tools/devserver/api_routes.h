#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq::devserver {

class AuthModule;

// A hosted server that is still starting: the next `remaining` API requests get a 503.
struct StartingControls {
    int remaining = 0;
    std::optional<int> retryAfterSeconds; // sent as the "retry-after" header when set
};

// The API over the demo state. Signed in (a valid bearer token): the own profile, the own
// membership and the first-message report. Open to all: the community
// server's "/info". The profile and the membership of a user are what the demo state holds
// for the user, over a plain default.
class ApiRoutes {
public:
    ApiRoutes(DemoState& state, const AuthModule& auth);

    void addRoutes(QHttpServer& http);

    StartingControls& starting() { return _starting; }
    // How often each "METHOD /path" was asked for, starting answers included.
    int requestCount(const QString& label) const { return _requestCounts.value(label); }
    Json requestCounts() const;
    // The bodies of the PATCH requests to "PATCH /path", in the order they came.
    QList<Json> patchBodies(const QString& label) const { return _patchBodies.value(label); }

    using Handler = std::function<QHttpServerResponse(const Json& claims, const QHttpServerRequest& request)>;
    // Counts the request, answers while starting, then runs `handler`.
    QHttpServerResponse open(const QHttpServerRequest& request, const std::function<QHttpServerResponse()>& handler);
    // The same, with the token checked before `handler` runs; what every signed-in route of
    // every area goes through.
    QHttpServerResponse guarded(const QHttpServerRequest& request, const Handler& handler);

private:
    Json profileOf(const Json& claims) const;

    DemoState& _state;
    const AuthModule& _auth;
    StartingControls _starting;
    QHash<QString, int> _requestCounts;
    QHash<QString, QList<Json>> _patchBodies;
};

} // namespace belmiq::devserver
