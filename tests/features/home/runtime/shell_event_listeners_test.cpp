#include "features/home/runtime/shell_event_listeners.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace belmiq {
namespace {

using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

class ShellEventListenersTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        selectCommunity(0);
        connectCoreSocket();
        setServers({serverOf("s1", 0), serverOf("s2", 1)});
        Channel open;
        open.id = QStringLiteral("c1");
        state.update([&](HomeStateData& data) {
            data.showHome = false;
            data.selectedServer = serverOf("s1", 0);
            data.selectedChannel = open;
        });
        listeners = std::make_unique<ShellEventListeners>(state, *homeServices);
        listeners->subscribeCore();
        listeners->subscribeMemberEvents();
    }

    std::unique_ptr<ShellEventListeners> listeners;
};

struct RemovalCase {
    std::string name;
    bool self;
    std::optional<std::string> serverId;
    std::optional<std::string> reason;
    std::optional<std::string> banReason;
    std::optional<QString> markedServer; // the server kickedBanned records
    bool dialog;
    QString expectReason;
    QString expectBanReason;
};

class MemberRemovedTest : public ShellEventListenersTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(MemberRemovedTest, TheUsersOwnRemovalMarksItsServer) {
    const RemovalCase& c = GetParam();
    QSignalSpy dialogs(listeners.get(), &ShellEventListeners::removedFromSelectedServer);
    QSignalSpy stale(listeners.get(), &ShellEventListeners::memberStateStale);
    const qint64 serial = state.data().membersRefreshSerial;
    Json event = {{"type", "member_removed"}, {"user_id", c.self ? ownId() : "someone"}};
    if (c.serverId)
        event["server_id"] = *c.serverId;
    if (c.reason)
        event["reason"] = *c.reason;
    if (c.banReason)
        event["ban_reason"] = *c.banReason;
    communities[0]->events().push(event);

    if (!c.self) {
        ASSERT_TRUE(waitUntil([&] { return stale.count() == 1; }));
        EXPECT_EQ(state.data().membersRefreshSerial, serial + 1);
        EXPECT_TRUE(state.data().kickedBanned.isEmpty());
        EXPECT_TRUE(state.data().selectedChannel);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return !state.data().kickedBanned.isEmpty(); }));
    ASSERT_TRUE(state.data().kickedBanned.contains(*c.markedServer));
    const RemovalRecord record = state.data().kickedBanned.value(*c.markedServer);
    EXPECT_EQ(record.value("reason"), c.expectReason);
    EXPECT_EQ(record.value("ban_reason"), c.expectBanReason);
    EXPECT_EQ(bool(state.data().selectedChannel), !c.dialog);
    ASSERT_EQ(dialogs.count(), c.dialog ? 1 : 0);
    if (c.dialog) {
        EXPECT_EQ(dialogs[0][0].toString(), c.expectReason);
        EXPECT_EQ(dialogs[0][1].toString(), c.expectBanReason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Removals, MemberRemovedTest,
    ::testing::Values(RemovalCase{"another member reloads the lists", false, "s1", "ban", {}, {}, false, {}, {}},
                      RemovalCase{"own kick defaults its reason", true, "s1", {}, {}, "s1", true, "kick", ""},
                      RemovalCase{"own ban keeps its reason", true, "s1", "ban", "spam", "s1", true, "ban", "spam"},
                      RemovalCase{"without a server id the selected server", true, {}, "kick", {}, "s1", true, "kick", ""},
                      RemovalCase{"an empty server id is the selected server", true, "", "kick", {}, "s1", true, "kick", ""},
                      RemovalCase{"another server is only marked", true, "s2", "ban", "", "s2", false, "ban", ""}),
    NamedCase{});

TEST_F(ShellEventListenersTest, ServerListPushesAndReconnectsReloadTheList) {
    QSignalSpy reloads(listeners.get(), &ShellEventListeners::serverListReloadDue);
    server->events().push({{"type", "servers_changed"}});
    ASSERT_TRUE(waitUntil([&] { return reloads.count() == 1; }));
    server->events().dropAll();
    ASSERT_TRUE(waitUntil([&] { return config.coreWs()->state() == WsConnectionState::disconnected; }));
    // The core socket reconnects by itself within a few seconds.
    for (int step = 0; step < 10 && reloads.count() < 2; ++step) {
        clock.advance(500);
        waitUntil([&] { return reloads.count() == 2; }, 200);
    }
    EXPECT_EQ(reloads.count(), 2);
}

TEST_F(ShellEventListenersTest, RoleChangesReloadTheMemberRows) {
    QSignalSpy stale(listeners.get(), &ShellEventListeners::memberStateStale);
    const qint64 serial = state.data().membersRefreshSerial;
    communities[0]->events().push({{"type", "roles_updated"}});
    communities[0]->events().push({{"type", "member_updated"}});
    ASSERT_TRUE(waitUntil([&] { return stale.count() == 2; }));
    EXPECT_EQ(state.data().membersRefreshSerial, serial + 2);
    EXPECT_FALSE(stale[0][0].toBool());
}

} // namespace
} // namespace belmiq
