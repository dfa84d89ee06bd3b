#include "tests/support/dev_server_process.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

using namespace belmiq::testing;

namespace {

class HealthControlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.output().toStdString(); }
    std::unique_ptr<QNetworkReply> get(const QString& path) {
        return std::unique_ptr<QNetworkReply>(network.get(QNetworkRequest(server.url().resolved(QUrl(path)))));
    }
    void control(const QByteArray& body) {
        QNetworkRequest request(server.url().resolved(QUrl("/_test/health")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(network.post(request, body));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    }
    static int statusOf(QNetworkReply& reply) {
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    DevServerProcess server;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(HealthControlTest, HealthAnswersTheChosenStatusOrHangs) {
    control(R"({"status": 503})");
    std::unique_ptr<QNetworkReply> down = get("/health");
    ASSERT_TRUE(waitUntil([&] { return down->isFinished(); }));
    EXPECT_EQ(statusOf(*down), 503);

    control(R"({"status": 200, "hang": true})");
    std::unique_ptr<QNetworkReply> hanging = get("/health");
    std::unique_ptr<QNetworkReply> later = get("/_test/stats");
    ASSERT_TRUE(waitUntil([&] { return later->isFinished(); }));
    EXPECT_FALSE(hanging->isFinished()) << "a request sent after it was answered, /health was not";

    control(R"({"hang": false})");
    std::unique_ptr<QNetworkReply> up = get("/health");
    ASSERT_TRUE(waitUntil([&] { return up->isFinished(); }));
    EXPECT_EQ(statusOf(*up), 200);
}
