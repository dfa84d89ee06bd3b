#pragma once

#include "core/livekit/room_client.h"
#include "tests/core/api/await_task.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace belmiq::testing {

// Signs `email` in on the devserver, asks it for a token of `room` (voice channel 9 unless said)
// under the name `name` and joins the media double's room with `client`; returns the identity the
// room gave.
inline QString joinMediaRoom(devserver::DevServer& server, QNetworkAccessManager& network, RoomClient& client,
                             const QString& email, const QString& room = QStringLiteral("channel_9"),
                             const QString& name = QStringLiteral("x")) {
    using devserver::Json;
    const Json pair = server.auth().signIn(email);
    QNetworkRequest request(QUrl(server.url().toString() + "/livekit/token"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization",
                         "Bearer " + QByteArray::fromStdString(pair["access_token"].get<std::string>()));
    const Json body = {{"room", room.toStdString()}, {"username", name.toStdString()}};
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    awaitTask(client.connect(QString::fromStdString(answer["url"].get<std::string>()),
                             QString::fromStdString(answer["token"].get<std::string>())));
    return client.localParticipant().identity;
}

} // namespace belmiq::testing
