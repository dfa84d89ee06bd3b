/*
 * Checks how events from the community and core sockets turn into state changes and signals of the
 * shell's listeners. Events come in two ways: some cases push raw JSON through a devserver, others
 * act through its routes as a moderator or a second device, so that the server sends the events
 * itself. Delivery is asynchronous, so a case sets up its signal spies before it causes an event,
 * then waits for the signal or the state before checking the rest.
 */
#include "core/services/role_service.h"
#include "features/home/runtime/shell_event_listeners.h"
#include "features/servers/providers/server_providers.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/member_permissions.h"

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
        // Both sockets are up before the listeners subscribe, so the connections made here are not
        // mistaken for the reconnect that a later case counts.
        selectCommunity(0);
        connectCoreSocket();
        // The servers live on different communities, and only s1 is selected. That lets a case
        // tell a removal from the open server from one that concerns s2.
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
    // Unset leaves the key out of the event, while an empty string sends it empty. Both have to
    // fall back to the selected server.
    std::optional<std::string> serverId;
    std::optional<std::string> reason;
    std::optional<std::string> banReason;
    std::optional<QString> markedServer; // the server kickedBanned records
    // True when the removal hits the selected server: the signal is then emitted once and the open
    // channel is closed.
    bool dialog;
    QString expectReason;
    QString expectBanReason;
};

class MemberRemovedTest : public ShellEventListenersTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(MemberRemovedTest, TheUsersOwnRemovalMarksItsServer) {
    const RemovalCase& c = GetParam();
    QSignalSpy dialogs(listeners.get(), &ShellEventListeners::removedFromSelectedServer);
    QSignalSpy stale(listeners.get(), &ShellEventListeners::memberStateStale);
    // Read before the event is pushed, so the check below measures only what this event adds.
    const qint64 serial = state.data().membersRefreshSerial;
    Json event = {{"type", "member_removed"}, {"user_id", c.self ? ownId() : "someone"}};
    if (c.serverId)
        event["server_id"] = *c.serverId;
    if (c.reason)
        event["reason"] = *c.reason;
    if (c.banReason)
        event["ban_reason"] = *c.banReason;
    communities[0]->events().push(event);

    // For another member nothing is recorded in kickedBanned, so this branch waits for the stale
    // signal instead. Waiting for a record would run into the timeout.
    if (!c.self) {
        ASSERT_TRUE(waitUntil([&] { return stale.count() == 1; }));
        EXPECT_EQ(state.data().membersRefreshSerial, serial + 1);
        EXPECT_TRUE(state.data().kickedBanned.isEmpty());
        EXPECT_TRUE(state.data().selectedChannel);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return !state.data().kickedBanned.isEmpty(); }));
    // Guards the lookup below: value() on a missing key would give an empty record, and the
    // failure would then look like a wrong reason.
    ASSERT_TRUE(state.data().kickedBanned.contains(*c.markedServer));
    const RemovalRecord record = state.data().kickedBanned.value(*c.markedServer);
    EXPECT_EQ(record.value("reason"), c.expectReason);
    EXPECT_EQ(record.value("ban_reason"), c.expectBanReason);
    // The channel stays open exactly when no dialog is due, as for s2, which is marked while s1
    // remains on screen.
    EXPECT_EQ(bool(state.data().selectedChannel), !c.dialog);
    // Asserted rather than expected, since the lines below index the first signal.
    ASSERT_EQ(dialogs.count(), c.dialog ? 1 : 0);
    if (c.dialog) {
        EXPECT_EQ(dialogs[0][0].toString(), c.expectReason);
        EXPECT_EQ(dialogs[0][1].toString(), c.expectBanReason);
    }
}

// In the second case the event carries no reason, and both the record and the signal must still
// say "kick" with an empty ban reason.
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
    // Closing the connection from the server's side makes the client reconnect. Waiting for the
    // disconnected state first keeps the loop below from running while the old connection still
    // counts as up.
    server->events().dropAll();
    ASSERT_TRUE(waitUntil([&] { return config.coreWs()->state() == WsConnectionState::disconnected; }));
    // The core socket reconnects by itself within a few seconds.
    for (int step = 0; step < 10 && reloads.count() < 2; ++step) {
        // The reconnect delay runs on the test clock, so time is moved in steps of 500 ms, at most
        // 10 of them or 5 s in all. The short wait after each step lets the real socket finish
        // connecting.
        clock.advance(500);
        waitUntil([&] { return reloads.count() == 2; }, 200);
    }
    // One reload for the push and one for the reconnect.
    EXPECT_EQ(reloads.count(), 2);
}

TEST_F(ShellEventListenersTest, RoleChangesReloadTheMemberRows) {
    QSignalSpy stale(listeners.get(), &ShellEventListeners::memberStateStale);
    const qint64 serial = state.data().membersRefreshSerial;
    communities[0]->events().push({{"type", "roles_updated"}});
    communities[0]->events().push({{"type", "member_updated"}});
    ASSERT_TRUE(waitUntil([&] { return stale.count() == 2; }));
    // Each event raises the serial by one, so two events give serial + 2 and neither is merged
    // into the other.
    EXPECT_EQ(state.data().membersRefreshSerial, serial + 2);
    EXPECT_FALSE(stale[0][0].toBool());
}

// Reads of the server-scoped providers go to `providers` while this lives.
struct InstalledProviders {
    // The instance is a global pointer that does not own its target, so this guard must end before
    // the providers do.
    explicit InstalledProviders(ServerProviders& providers) { ServerProviders::setInstance(&providers); }
    ~InstalledProviders() { ServerProviders::setInstance(nullptr); }
};

// A moderator of community 0, acting through the community's own routes, so that the shell
// hears the events the server sends for them.
class ModeratedShellTest : public ShellEventListenersTest {
protected:
    void SetUp() override {
        ShellEventListenersTest::SetUp();
        // The core knows the server, so its members can be read with their owner.
        addServer("s1", 0);
        // Without a member record of their own the user could not be kicked, given roles or listed
        // by the community's routes.
        communities[0]->state().members[ownId()] = testing::memberRecord(ownId());
        moderator = std::make_unique<testing::PeerUser>(*communities[0], *server, QStringLiteral("brook@example.com"));
        // The moderator needs both grants: managing members for the kicks and bans, managing roles
        // for creating and assigning them.
        moderator->becomeMember(devserver::grant::manageMembers | devserver::grant::manageRoles);
    }

    std::unique_ptr<testing::PeerUser> moderator;
};

struct ModeratorRemovalCase {
    std::string name;
    QByteArray method;
    QString path; // %1 here and in the body: the user's id
    // Null for a route that takes no body, such as the kick.
    Json body;
    QString reason;
    QString banReason;
};

class ModeratorRemovalTest : public ModeratedShellTest, public ::testing::WithParamInterface<ModeratorRemovalCase> {};

TEST_P(ModeratorRemovalTest, AKickOrBanOfTheUserMarksItsServerAndClosesTheChannel) {
    const ModeratorRemovalCase& c = GetParam();
    QSignalSpy dialogs(listeners.get(), &ShellEventListeners::removedFromSelectedServer);
    const QString own = QString::fromStdString(ownId());
    // The placeholder sits inside a JSON value, so the body is written out as text, filled in and
    // parsed again. For example {"user_id": "%1"} becomes a body with the user's own id. A null
    // body has nothing to fill in and is passed on as it is.
    const Json body = c.body.is_null() ? c.body : Json::parse(QString::fromStdString(c.body.dump()).arg(own).toStdString());
    // Whole-number division accepts any 2xx status, so 200 and 201 both give 2 and one check
    // serves both routes.
    ASSERT_EQ(moderator->request(c.method, c.path.arg(own), body).first / 100, 2);

    ASSERT_TRUE(waitUntil([&] { return dialogs.count() == 1; }));
    EXPECT_EQ(dialogs[0][0].toString(), c.reason);
    EXPECT_EQ(dialogs[0][1].toString(), c.banReason);
    // The record is looked up under s1, the selected server, whichever route caused the removal.
    const RemovalRecord record = state.data().kickedBanned.value(QStringLiteral("s1"));
    EXPECT_EQ(record.value("reason"), c.reason);
    EXPECT_EQ(record.value("ban_reason"), c.banReason);
    EXPECT_FALSE(state.data().selectedChannel);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ModeratorRemovalTest,
    ::testing::Values(ModeratorRemovalCase{"kick", "DELETE", "/members/%1", nullptr, "kick", ""},
                      ModeratorRemovalCase{"ban with a reason", "POST", "/bans",
                                           {{"user_id", "%1"}, {"reason", "spam"}, {"delete_messages", "none"}}, "ban", "spam"}),
    NamedCase{});

TEST_F(ModeratedShellTest, RoleChangesAndUnbansFromTheRoutesMakeTheMemberStateStale) {
    RoleService roles{config};
    ServerProviders providers{servers, roles};
    // Declared after the providers, so it is destroyed first and the global pointer is cleared
    // while they still exist.
    const InstalledProviders installed(providers);
    const auto memberLists = [&] { return communities[0]->api().requestCount("GET /members"); };
    // Loads the list once up front, so that there is something to reload. The two members are the
    // user and the moderator.
    ASSERT_EQ(awaitTask(providers.members().at("s1").get()).value_or(QList<Member>()).size(), 2);
    ASSERT_EQ(memberLists(), 1);

    QSignalSpy stale(listeners.get(), &ShellEventListeners::memberStateStale);
    // Each step waits for its own signal before the next request, so a count that is missing
    // points to the event named in the message.
    const auto [created, role] = moderator->request("POST", "/roles", {{"name", "Builders"}, {"color", "#33AA55"}});
    ASSERT_EQ(created, 201) << role.dump();
    ASSERT_TRUE(waitUntil([&] { return stale.count() == 1; })) << "roles_updated";
    const QString roleId = QString::fromStdString(role["id"].get<std::string>());
    ASSERT_EQ(moderator->request("PUT", "/members/" + QString::fromStdString(ownId()) + "/roles/" + roleId).first, 200);
    ASSERT_TRUE(waitUntil([&] { return stale.count() == 2; })) << "member_updated";
    // The events reloaded the members that every view of the server reads.
    const QString own = QString::fromStdString(ownId());
    // Reads the value the provider holds at that moment and returns no roles while there is none,
    // so it can be polled during a reload.
    const auto ownRoles = [&]() -> QList<Role> {
        const std::optional<QList<Member>>& members = providers.members().at("s1").value();
        for (const Member& member : members.value_or(QList<Member>()))
            if (member.userId == own)
                return member.roles;
        return {};
    };
    // Also waits for loading to end, so no member request is still running when the roles and the
    // request count are checked.
    ASSERT_TRUE(waitUntil([&] { return ownRoles().size() == 1 && !providers.members().at("s1").isLoading(); }));
    EXPECT_EQ(ownRoles()[0].name, "Builders");
    // The first load plus at least one reload. How many reloads the two events cause is left open.
    EXPECT_GE(memberLists(), 2);

    // The ban is there so that the unban has something to lift. It names somebody else, so
    // kickedBanned must stay empty.
    ASSERT_EQ(moderator->request("POST", "/bans", {{"user_id", "someone"}, {"delete_messages", "none"}}).first, 201);
    ASSERT_EQ(moderator->request("DELETE", "/bans/someone").first, 200);
    ASSERT_TRUE(waitUntil([&] { return stale.count() == 3; })) << "member_unbanned";
    EXPECT_TRUE(state.data().kickedBanned.isEmpty());
}

TEST_F(ShellEventListenersTest, ServerListChangesOnAnotherDeviceReloadTheList) {
    QSignalSpy reloads(listeners.get(), &ShellEventListeners::serverListReloadDue);
    const std::optional<QString> token = awaitTask(tokens->getValidAccessToken());
    ASSERT_TRUE(token);
    // Signs in with this client's own token, so the requests count as the same account and the
    // server reports the changes to this client's core socket.
    testing::PeerUser otherDevice(*server, *token, QString::fromStdString(ownId()));
    // The server has to be in the account's list first, or there would be nothing for the DELETE
    // to remove.
    addServer("s1", 0);
    ASSERT_EQ(otherDevice.request("DELETE", "/me/servers/s1").first, 200);
    ASSERT_TRUE(waitUntil([&] { return reloads.count() == 1; }));
    ASSERT_EQ(otherDevice.request("POST", "/me/servers/s1").first, 201);
    EXPECT_TRUE(waitUntil([&] { return reloads.count() == 2; }));
}

} // namespace
} // namespace belmiq
