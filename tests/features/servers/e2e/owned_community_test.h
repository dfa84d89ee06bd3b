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

// Ada owns the community both of them find on their rails; Bob is a plain member there, unless
// the case has him join it himself. Neither may report an error.
class OwnedCommunityTest : public ::testing::Test {
protected:
    // `bobIsMember` false: Bob's rail starts empty and the community does not know him.
    explicit OwnedCommunityTest(bool bobIsMember = true)
        : _bobIsMember(bobIsMember) {}

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        openGeneralChannel(server);
        server.auth().signIn(QStringLiteral("ada@example.com"));
        const QString adaId =
            server.auth().accountIdByEmail(QStringLiteral("ada@example.com")).value_or(QString());
        community()["owner_id"] = adaId.toStdString();
        if (!_bobIsMember) {
            // Seated already: his first server list is his own, empty one.
            server.auth().signIn(QStringLiteral("bob@example.com"));
            const QString bobId =
                server.auth().accountIdByEmail(QStringLiteral("bob@example.com")).value_or(QString());
            server.state().seatedUsers[bobId.toStdString()] = true;
        }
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

private:
    bool _bobIsMember;
};

} // namespace belmiq::testing
