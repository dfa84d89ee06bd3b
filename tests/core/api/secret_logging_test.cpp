#include "core/api/api_client.h"
#include "core/api/ws_client.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;
using belmiq::testing::waitUntil;

namespace {

// Every message that reaches Qt's message handler (debugPrint included) while it lives.
class MessageCapture {
public:
    MessageCapture() {
        active = this;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            active->messages << message;
        });
    }
    ~MessageCapture() {
        qInstallMessageHandler(previous);
        active = nullptr;
    }
    QStringList messages;

private:
    static inline MessageCapture* active = nullptr;
    QtMessageHandler previous = nullptr;
};

class SecretLoggingTest : public TransportTest {
protected:
    devserver::DevServerOptions serverOptions() const override {
        devserver::DevServerOptions options;
        // Inside the refresh margin: a restored token is renewed at once, one that arrived in
        // this run once half of its life has passed.
        options.tokenLifetimeSeconds = 30;
        return options;
    }
    // Remembers the tokens held now, to look for them in the output afterwards.
    void noteSecret(const std::optional<QString>& token) {
        if (token && !secrets.contains(*token))
            secrets << *token;
    }
    void noteSecrets() {
        for (const char* key : {"access_token", "refresh_token"}) {
            const QString value = storedValueOf(QString::fromLatin1(key));
            if (!value.isEmpty() && !secrets.contains(value))
                secrets << value;
        }
    }

    QStringList secrets;
};

} // namespace

TEST_F(SecretLoggingTest, NoTokenReachesTheOutputInAFullSessionCycle) {
    MessageCapture capture;
    // Tokens age with the clock the steps below move.
    server->auth().setTimeSource([this] { return clock.now().toSecsSinceEpoch(); });
    const auto api = std::make_shared<ApiClient>(baseUrl());

    // Sign in, restore, refresh through the client, the socket and after a 401.
    const Json pair = awaitTask(api->post("/auth/login", Json{{"email", "ada@example.com"}, {"password", "pw-9f3k"}}));
    secrets << jsonToQString(pair["access_token"]) << jsonToQString(pair["refresh_token"]) << "pw-9f3k";
    awaitTask(tokens->setTokens(secrets[0], secrets[1]));
    TokenManager restored;
    restored.init(baseUrl());
    TokenManager::setInstance(&restored);
    awaitTask(restored.loadFromStorage());
    noteSecrets();
    clock.advance(16000); // past half of the restored session's new token
    awaitTask(api->get("/profiles/me"));
    noteSecrets();
    clock.advance(16000); // and of the one the client's request renewed
    WsClient socket(baseUrl());
    awaitTask(socket.connect());
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    noteSecrets();
    socket.disconnect(); // its part is done; the clock jumps below would only ping it

    // Throttled, then memory-only storage, then a refused refresh that ends the session.
    server->auth().refreshControls().throttleCount = 1;
    noteSecret(awaitTask(restored.refreshAccessToken()));
    secure.setAvailable(false);
    clock.advance(120000);
    noteSecret(awaitTask(restored.refreshAccessToken()));
    server->auth().refreshControls().refuse = true;
    clock.advance(120000);
    EXPECT_FALSE(awaitTask(restored.refreshAccessToken()).has_value());
    secure.setAvailable(true);
    TokenManager::setInstance(tokens.get());

    ASSERT_GE(secrets.size(), 7);
    ASSERT_FALSE(capture.messages.isEmpty());
    for (const QString& line : capture.messages)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    QFile preferencesFile(preferences->filePath());
    if (preferencesFile.open(QIODevice::ReadOnly)) {
        const QByteArray stored = preferencesFile.readAll();
        for (const QString& secret : secrets)
            EXPECT_FALSE(stored.contains(secret.toUtf8())) << "a secret in the preferences file";
    }
}
