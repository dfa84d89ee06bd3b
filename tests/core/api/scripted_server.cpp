/*
 * Records HTTP requests on loopback and answers them from a script. No route is registered, so the
 * missing handler gets each request, whatever its path.
 */
#include "tests/core/api/scripted_server.h"

#include "tools/devserver/http_helpers.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>

namespace belmiq::testing {

ScriptedServer::ScriptedServer() {
    _http.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        _received.append({devserver::requestLabel(request).section(QLatin1Char(' '), 0, 0).toLatin1(),
                          request.url().path(), request.body()});
        // A reply is taken off only while another follows, so the last one stays and repeats.
        // Without a script value(0) gives a default Reply: status 200 and an empty body.
        const Reply reply = _replies.size() > 1 ? _replies.takeFirst() : _replies.value(0);
        if (reply.hold) {
            // Keeping the responder leaves the request open and unanswered until this server
            // object goes.
            _held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        QHttpServerResponse response("application/json", reply.body, QHttpServerResponder::StatusCode(reply.status));
        for (const auto& [name, value] : reply.headers)
            response.setHeader(name, value);
        response.write(std::move(responder));
    });
}

ScriptedServer::~ScriptedServer() = default;

bool ScriptedServer::listen() {
    // Port 0 lets the system pick a free port; a result of 0 means that listening failed. url() is
    // of use only after this.
    _port = _http.listen(QHostAddress::LocalHost, 0);
    return _port != 0;
}

QString ScriptedServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

} // namespace belmiq::testing
