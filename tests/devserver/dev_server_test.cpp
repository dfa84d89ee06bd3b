#include "tests/support/dev_server_process.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

using namespace belmiq::testing;

TEST(DevServer, AnswersHealthOverHttpAndAcceptsAWebSocket) {
    DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    EXPECT_EQ(server.url().host(), "127.0.0.1");

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url().resolved(QUrl("/health")))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    const QJsonObject health = QJsonDocument::fromJson(reply->readAll()).object();
    EXPECT_EQ(health.value("status").toString(), "ok");

    QWebSocket socket;
    QStringList frames;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { frames << text; });
    QUrl wsUrl = server.url();
    wsUrl.setScheme("ws");
    wsUrl.setPath("/ws");
    socket.open(wsUrl);
    ASSERT_TRUE(waitUntil([&] { return !frames.isEmpty(); })) << socket.errorString().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(frames.first().toUtf8()).object().value("type").toString(), "hello");
}
