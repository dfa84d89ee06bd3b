#pragma once

#include "tools/devserver/account_state.h"
#include "tools/devserver/demo_state.h"

#include <QHttpServer>
#include <QString>
#include <QUrl>
#include <functional>

namespace belmiq::devserver {

class ApiRoutes;
class RoleEvents;

// What the routes of an account area are registered with: the HTTP server, the signed-in
// guard of ApiRoutes, the core sockets and the state.
struct AccountRouteContext {
    QHttpServer& http;
    ApiRoutes& api;
    const RoleEvents& events;
    DemoState& demo;
    AccountState& account;
    // The community sockets of this process: a user's presence reaches the communities.
    const RoleEvents& communityEvents;
    // Where this server answers: the addresses it hands out for outside sites lead back to it.
    std::function<QUrl()> address;
};

// A path argument as the client meant it: ids arrive percent-encoded.
QString accountPathArg(const QString& arg);
// The signed-in user of a request's claims.
QString accountUserOf(const Json& claims);
// The public profile of a user the demo state knows (its "profiles" entry), or null.
Json knownProfileOf(const DemoState& demo, const QString& userId);

} // namespace belmiq::devserver
