#pragma once

#include "core/api/token_manager.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tools/devserver/dev_server.h"
#include "tests/support/sealed_environment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace belmiq::testing {

// A process-wide setting for one test: its own preferences file, in-memory secure storage,
// a manual clock that starts at the real time (the devserver stamps tokens with it), its
// own session store, and an in-process devserver.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("preferences.json"));
        Preferences::setInstance(preferences.get());
        SecureStorage::setInstance(&secure);
        Clock::setInstance(&clock);
        tokens = std::make_unique<TokenManager>();
        TokenManager::setInstance(tokens.get());
        QObject::connect(tokens.get(), &TokenManager::authStateChanged,
                         [this](AuthStatus status) { authEvents.append(status); });
        server = std::make_unique<devserver::DevServer>(serverOptions());
        ASSERT_TRUE(server->listen());
        tokens->init(baseUrl());
    }

    void TearDown() override {
        TokenManager::setInstance(nullptr);
        Clock::setInstance(nullptr);
        belmiq::testing::SealedEnvironment::restoreSecureStorage();
        Preferences::setInstance(nullptr);
    }

    virtual devserver::DevServerOptions serverOptions() const { return {}; }
    QString baseUrl() const { return server->url().toString(); }

    // Signs in on the devserver and hands the pair to the session store.
    void signIn(const QString& email = QStringLiteral("ada@example.com")) {
        const Json pair = server->auth().signIn(email);
        QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    }

    QString storedValueOf(const QString& key) { return QCoro::waitFor(secure.read(key)).value; }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    MemorySecureStorage secure;
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<TokenManager> tokens;
    std::unique_ptr<devserver::DevServer> server;
    QList<AuthStatus> authEvents;
};

} // namespace belmiq::testing
