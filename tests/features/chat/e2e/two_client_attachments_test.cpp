#include "core/utils/json.h"
#include "tests/features/chat/e2e/general_channel.h"
#include "tests/support/driver_process.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::addGeneralChannel;
using belmiq::testing::waitUntil;

namespace {

constexpr int kClientWaitMs = belmiq::testing::DriverProcess::kWaitMs;

// One client process: the app's services and chat view under one guest account.
class ChatClient : public belmiq::testing::DriverProcess {
public:
    explicit ChatClient(const QUrl& server)
        : DriverProcess(QStringLiteral(BELMIQ_CHAT_E2E_DRIVER), server) {}

    // The state's messages with `content`.
    static QList<Json> messagesWith(const Json& state, const std::string& content) {
        QList<Json> found;
        for (const Json& message : state["messages"])
            if (message["content"] == content)
                found.append(message);
        return found;
    }
};

TEST(TwoClientAttachmentsTest, e2eAPickedAPastedAndADroppedFileReachTheOtherClientAsAttachments) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    addGeneralChannel(server);
    QTemporaryDir folder;
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString photo = folder.filePath("photo.png");
    ASSERT_TRUE(picture.save(photo, "PNG"));
    const QString notes = folder.filePath("notes.txt");
    {
        QFile out(notes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("the minutes");
    }

    ChatClient ada(server.url());
    ChatClient bob(server.url());
    ASSERT_TRUE(ada.ready()) << ada.log().toStdString();
    ASSERT_TRUE(bob.ready()) << bob.log().toStdString();
    ada.command("open general");
    bob.command("open general");
    ASSERT_TRUE(bob.waitForState([](const Json& state) { return state["messages"].empty(); }));
    ASSERT_TRUE(ada.waitForState([](const Json& state) { return state["messages"].empty(); }));

    const auto uploaded = [&](std::size_t count) {
        return ada.waitForState([&](const Json& state) {
            return state["pending_attachments"] == count && state["uploading"] == false;
        });
    };
    ada.command("pick " + photo);
    ASSERT_TRUE(uploaded(1)) << ada.state().dump() << ada.log().toStdString();
    ada.command("paste " + photo);
    ASSERT_TRUE(uploaded(2)) << ada.state().dump();
    ada.command("drop " + notes);
    ASSERT_TRUE(uploaded(3)) << ada.state().dump();
    ada.command("send");

    // Both sides' states on failure: the sends may have failed on ada's side, or not reached bob.
    ASSERT_TRUE(bob.waitForState([](const Json& state) { return state["messages"].size() == 3; }))
        << "bob: " << bob.state().dump() << "\nada: " << ada.state().dump() << "\n"
        << ada.log().toStdString();
    const Json& seen = bob.state()["messages"];
    EXPECT_EQ(seen[0]["content"], "[Image]");
    EXPECT_EQ(seen[1]["content"], "[Image]");
    EXPECT_EQ(seen[2]["content"], "[File]");
    // What the other client sees is the file that was sent.
    QNetworkAccessManager network;
    const QString address = QString::fromStdString(seen[2]["attachment_url"].get<std::string>());
    ASSERT_TRUE(address.startsWith("/attachments/")) << seen.dump();
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url().resolved(QUrl(address)))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, kClientWaitMs));
    EXPECT_EQ(reply->readAll(), QByteArray("the minutes"));

    EXPECT_TRUE(ada.errors().isEmpty()) << ada.errors().join("; ").toStdString();
    EXPECT_TRUE(bob.errors().isEmpty()) << bob.errors().join("; ").toStdString();
}

} // namespace
