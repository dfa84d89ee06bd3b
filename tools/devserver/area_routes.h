#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QString>

#include <functional>

namespace belmiq::devserver {

class AuthModule;

// A canned answer that replaces the next answer of one route, for tests of refusals.
struct ScriptedAnswer {
    int status = 500;
    Json body = Json::object();
};

// The common ground of an area's routes: the token check, request counts per "METHOD /path"
// (the path as asked, ids included) and scripted answers queued per such label.
class AreaRoutes {
public:
    explicit AreaRoutes(const AuthModule& auth) : _auth(auth) {}
    virtual ~AreaRoutes() = default;

    virtual void addRoutes(QHttpServer& http) = 0;

    int requestCount(const QString& label) const { return _requestCounts.value(label); }
    void scriptNext(const QString& label, ScriptedAnswer answer) { _scripted[label].append(std::move(answer)); }

protected:
    using Handler = std::function<QHttpServerResponse(const QString& userId, const QHttpServerRequest& request)>;
    QHttpServerResponse signedIn(const QHttpServerRequest& request, const Handler& handler);
    QHttpServerResponse open(const QHttpServerRequest& request, const std::function<QHttpServerResponse()>& handler);

private:
    const AuthModule& _auth;
    QHash<QString, int> _requestCounts;
    QHash<QString, QList<ScriptedAnswer>> _scripted;
};

} // namespace belmiq::devserver
