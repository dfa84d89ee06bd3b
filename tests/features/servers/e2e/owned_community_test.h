#pragma once

#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace belmiq::testing {

// Ada owns the community both of them find on their rails; Bob is a plain member there.
class OwnedCommunityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        openGeneralChannel(server);
        server.auth().signIn(QStringLiteral("ada@example.com"));
        const QString adaId =
            server.auth().accountIdByEmail(QStringLiteral("ada@example.com")).value_or(QString());
        community()["owner_id"] = adaId.toStdString();
        ada = signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
        bob = signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(ada->userId(), adaId);
    }

    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    Json& community() { return *server.state().server(devserver::DemoState::seeded().communityServerId); }
    static QString tile() {
        return QStringLiteral("server-tile-") + devserver::DemoState::seeded().communityServerId;
    }
    static std::string communityId() {
        return devserver::DemoState::seeded().communityServerId.toStdString();
    }

    devserver::DevServer server;
    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

} // namespace belmiq::testing
