#pragma once

#include "tools/devserver/demo_state.h"

#include <QHttpServer>
#include <QString>

namespace belmiq::devserver {

class ApiRoutes;
class AuthModule;
class RoleEvents;
struct CommunityState;

// What the routes of one area are registered with: the HTTP server, the signed-in guard of
// ApiRoutes (every community route goes through it), the sockets, the state and the accounts.
struct RouteContext {
    QHttpServer& http;
    ApiRoutes& api;
    const RoleEvents& events;
    DemoState& demo;
    CommunityState& community;
    // The accounts of this server, for routes that name another user by e-mail.
    const AuthModule& auth;
};

// A path argument as the client meant it: ids arrive percent-encoded.
QString pathArg(const QString& arg);
// The signed-in user of a request's claims.
QString userIdOf(const Json& claims);
// The server's time as ISO 8601 with milliseconds in UTC; strictly later on every call, so
// that times order the records made one after another.
QString nextTimestamp();

} // namespace belmiq::devserver
