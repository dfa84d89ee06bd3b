#pragma once

#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <optional>

namespace belmiq::devserver::testing {

// One signed-in user of an in-process devserver: requests with its token, and a socket whose
// events it keeps.
class DevServerUser {
public:
    DevServerUser(DevServer& server, const QString& email)
        : _server(server) {
        const Json pair = server.auth().signIn(email);
        token = QString::fromStdString(pair["access_token"].get<std::string>());
        id = QString::fromStdString(pair["user"]["id"].get<std::string>());
    }

    std::pair<int, Json> request(const QByteArray& method, const QString& path, const Json& body = nullptr,
                                 std::optional<QString> bearer = {}) {
        return requestBytes(method, path, "application/json",
                            body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), bearer);
    }
    // A body of any type, for the forms that upload files.
    std::pair<int, Json> requestBytes(const QByteArray& method, const QString& path,
                                      const QByteArray& contentType, const QByteArray& body,
                                      std::optional<QString> bearer = {}) {
        QNetworkRequest request(_server.url().resolved(QUrl(path)));
        const QString used = bearer.value_or(token);
        if (!used.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + used.toUtf8());
        request.setRawHeader("Content-Type", contentType);
        std::unique_ptr<QNetworkReply> reply(_network.sendCustomRequest(request, method, body));
        belmiq::testing::waitUntil([&] { return reply->isFinished(); });
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), answer};
    }

    // On the server's main port unless told another address.
    bool connectSocket(std::optional<QUrl> at = {}) {
        const int before = _server.events().authenticatedCount();
        QObject::connect(&_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            events.append(Json::parse(text.toStdString(), nullptr, false));
        });
        QObject::connect(&_socket, &QWebSocket::connected, [this] {
            send({{"type", "auth"}, {"token", token.toStdString()}});
        });
        QUrl url = at.value_or(_server.url());
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/ws"));
        _socket.open(url);
        return belmiq::testing::waitUntil(
            [&] { return _server.events().authenticatedCount() == before + 1; });
    }
    void send(const Json& frame) { _socket.sendTextMessage(QString::fromStdString(frame.dump())); }
    int count(const char* type) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const Json& e) { return e.value("type", "") == type; }));
    }

    QString token;
    QString id;
    QList<Json> events;

private:
    DevServer& _server;
    QNetworkAccessManager _network;
    QWebSocket _socket;
};

} // namespace belmiq::devserver::testing
