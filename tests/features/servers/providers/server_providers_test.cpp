/*
 * Runs ServerProviders against the fixture's community server and counts the requests that arrive
 * there, which shows when a list is shared, reloaded or dropped. Tests change the server's state
 * directly, tell the providers about it through a call such as memberRowsChanged, then wait for
 * the reload. The selected server ties the parts together: changing it drops the members of the
 * one left behind, and the permission mask is worked out from its owner, members and roles.
 */
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/utils/pending_network_work.h"
#include "features/servers/providers/server_providers.h"
#include "tests/support/case_name.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/member_permissions.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::NamedCase;
using belmiq::testing::waitUntil;

namespace {

class ServerProvidersTest : public CommunityTest {
protected:
    Server selected(const QString& ownerId = QStringLiteral("someone")) {
        Server server;
        server.id = QStringLiteral("s1");
        server.ownerId = ownerId;
        server.apiUrl = communityUrl();
        return server;
    }
    // A failed read becomes an empty list, so a test fails on its size check rather than on an
    // empty optional.
    QList<Member> membersOf(const QString& serverId) {
        return awaitTask(providers.members().at(serverId).get()).value_or(QList<Member>());
    }

    // The services stand before providers because members are built in this order and providers
    // takes both in its constructor.
    ServerService servers{ServerService::clientsOf(config)};
    RoleService roles{config};
    ServerProviders providers{servers, roles};
};

// The channel column reads the members for its permissions and may select a server as soon as
// that read ends.
QCoro::Task<> selectOnceRead(QCoro::Task<std::optional<QList<Member>>> read, ServerProviders& providers,
                             Server next) {
    // The read's result is ignored; what counts is the moment of waking. The next server is taken
    // by value, so it lives in the coroutine while it is suspended.
    co_await std::move(read);
    providers.setSelectedServer(std::move(next));
}

TEST_F(ServerProvidersTest, EveryReaderOfAServersMembersSharesOneLoadUntilItGoesStale) {
    grant(0);
    QCoro::Task<std::optional<QList<Member>>> first = providers.members().at("s1").get();
    // Asked before the first task is awaited, so this reader has to join the load already running
    // instead of sending a second request.
    QCoro::Task<std::optional<QList<Member>>> second = providers.members().at("s1").get();
    EXPECT_EQ(awaitTask(std::move(first))->size(), 1);
    EXPECT_EQ(awaitTask(std::move(second))->size(), 1);
    EXPECT_EQ(membersOf("s1").size(), 1) << "a later reader";
    EXPECT_EQ(requests("GET /members"), 1);

    // A member change reloads the list while the old one stays on show.
    community.state().members["brook"] = belmiq::testing::memberRecord("brook");
    providers.memberRowsChanged("s1");
    // Read right after the change, before the event loop runs, this must still be the old list of
    // one; the reload brings the second member later.
    EXPECT_EQ(providers.members().at("s1").value()->size(), 1);
    ASSERT_TRUE(waitUntil([&] { return providers.members().at("s1").value()->size() == 2; }));
    EXPECT_EQ(requests("GET /members"), 2);
    providers.membershipChanged("s2");
    EXPECT_FALSE(providers.members().contains("s2")) << "nobody read it";

    // The members of a server no longer selected are dropped and load again on use.
    providers.setSelectedServer(selected());
    Server other = selected();
    other.id = QStringLiteral("s2");
    providers.setSelectedServer(other);
    EXPECT_FALSE(providers.members().contains("s1"));
    membersOf("s1");
    EXPECT_EQ(requests("GET /members"), 3);
}

// Leaving a server drops its members while a reader still waits on them; the reader, woken as they
// go, selects a third server there and then, and must find the selection already moved on.
TEST_F(ServerProvidersTest, AReaderWokenAsItsServerIsLeftMaySelectAnotherAtOnce) {
    providers.setSelectedServer(selected());
    Server second = selected();
    second.id = QStringLiteral("s2");
    Server third = selected();
    third.id = QStringLiteral("s3");
    // A QCoro task starts running at once, so the reader is already suspended on the members of s1
    // when the selection changes below.
    QCoro::Task<> reader = selectOnceRead(providers.members().at("s1").get(), providers, third);
    // The calls nest: dropping s1 wakes the reader, which selects s3 before this call returns. If
    // s2 were stored after the waking, it would overwrite the reader's newer choice and the id
    // check below would find s2.
    providers.setSelectedServer(second);
    EXPECT_TRUE(reader.isReady());
    ASSERT_TRUE(providers.selectedServer());
    EXPECT_EQ(providers.selectedServer()->id, "s3");
    EXPECT_EQ(providers.members().keys(), QStringList{"s3"});
    EXPECT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; })) << "the dropped load";
}

TEST_F(ServerProvidersTest, TheSelectionKeepsTheRecordOfTheSameId) {
    QSignalSpy changes(&providers, &ServerProviders::selectedServerChanged);
    Server first = selected();
    first.name = QStringLiteral("first");
    providers.setSelectedServer(first);
    Server renamed = selected();
    renamed.name = QStringLiteral("renamed");
    providers.setSelectedServer(renamed);
    // A record with the id already selected is ignored and sends no signal, so a rename does not
    // arrive this way. Clearing the selection does count as a change.
    EXPECT_EQ(providers.selectedServer()->name, "first");
    EXPECT_EQ(changes.count(), 1);
    providers.setSelectedServer(std::nullopt);
    EXPECT_FALSE(providers.selectedServer());
    EXPECT_EQ(changes.count(), 2);
}

struct MaskCase {
    std::string name;
    bool owner;
    std::optional<qint64> ownRoles; // none: not in the member list
    qint64 defaultRole;             // bits of the server's default role
    // When false, the roles are never refreshed and the default role's bits cannot be counted yet.
    bool rolesLoaded;
    qint64 expected;
};

class PermissionMaskTest : public ServerProvidersTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(PermissionMaskTest, TheUsersBitsOnTheSelectedServer) {
    const MaskCase& c = GetParam();
    if (c.ownRoles)
        community.state().members[ownId()] = {{"user_id", ownId()},
                                              {"roles", Json::array({{{"id", "r-own"}, {"permissions", *c.ownRoles}}})}};
    community.community().roles.roles = Json::array(
        {{{"id", "r-default"}, {"name", "everyone"}, {"permissions", c.defaultRole}, {"is_default", true}}});
    providers.setSelectedServer(selected(c.owner ? userId() : QStringLiteral("someone")));
    // Ownership is read from the selected server's record, so the owner has all bits before any
    // list arrives; everyone else starts with none.
    EXPECT_EQ(providers.currentUserPermissions(), c.owner ? devserver::grant::all : 0) << "before the members load";
    // Created after the selection, so it counts just the signals caused by the loads. The owner's
    // row expects one as well, although that mask stays the same.
    QSignalSpy changes(&providers, &ServerProviders::permissionsChanged);
    membersOf("s1");
    if (c.rolesLoaded) {
        providers.roles().refresh();
        ASSERT_TRUE(waitUntil([&] { return !providers.roles().isLoading(); }));
    }
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(providers.currentUserPermissions(), c.expected);
}

// The expected masks are built from the dev server's bits, so the client's result is held against
// the values the server side uses.
constexpr qint64 kAll = devserver::grant::all;
constexpr qint64 kAdmin = devserver::grant::administrator;
constexpr qint64 kSend = devserver::grant::sendMessages;
constexpr qint64 kView = devserver::grant::viewChannels;

// Own and default roles are joined bit by bit, and administrator from either source widens the
// mask to all bits. The third and fourth rows hold the same data: with the roles loaded the result
// is kSend | kView, without them kSend alone. The default role gives nothing to a user missing
// from the member list.
INSTANTIATE_TEST_SUITE_P(
    Masks, PermissionMaskTest,
    ::testing::Values(MaskCase{"the owner holds every bit without a member row", true, std::nullopt, 0, true, kAll},
                      MaskCase{"administrator through the default role", false, 0, kAdmin, true, kAll},
                      MaskCase{"own and default roles together", false, kSend, kView, true, kSend | kView},
                      MaskCase{"before the roles load only the own roles", false, kSend, kView, false, kSend},
                      MaskCase{"absent from the members holds nothing", false, std::nullopt, kView, true, 0}),
    NamedCase{});

TEST_F(ServerProvidersTest, RoleNotifierCreatesReplacesAndReloads) {
    EXPECT_TRUE(providers.roles().value()->isEmpty()) << "nothing asked before a load";
    EXPECT_EQ(requests("GET /roles"), 0);
    // The refused creation still leads to one read of the roles, which the next line waits for.
    EXPECT_FALSE(awaitTask(providers.createRole("Builders"))) << "without the right";
    ASSERT_TRUE(waitUntil([&] { return requests("GET /roles") == 1 && !providers.roles().isLoading(); }));

    grant(devserver::grant::manageRoles);
    EXPECT_TRUE(awaitTask(providers.createRole("Builders")));
    ASSERT_TRUE(waitUntil([&] { return providers.roles().value()->size() == 1; }));
    Role renamed = providers.roles().value()->first();
    renamed.name = QStringLiteral("Makers");
    providers.replaceRole(renamed);
    Role stranger;
    stranger.id = QStringLiteral("not-listed");
    // Roles are matched by id, and one that is not listed is ignored rather than appended.
    providers.replaceRole(stranger);
    ASSERT_EQ(providers.roles().value()->size(), 1);
    EXPECT_EQ(providers.roles().value()->first().name, "Makers");
}

TEST_F(ServerProvidersTest, AChangeWhileTheMembersLoadIsReadByTheReloadItCauses) {
    grant(0);
    QCoro::Task<std::optional<QList<Member>>> first = providers.members().at("s1").get();
    // The first load has its list and reads the profiles when a member joins.
    ASSERT_TRUE(waitUntil([&] { return requests("GET /members") == 1; }));
    // The running load took its list before this member existed. The change must therefore cause
    // one more load, giving two requests and two members, instead of being swallowed because a
    // load is already under way.
    community.state().members["brook"] = belmiq::testing::memberRecord("brook");
    providers.memberRowsChanged("s1");
    awaitTask(std::move(first));
    ASSERT_TRUE(waitUntil([&] { return !providers.members().at("s1").isLoading(); }));
    EXPECT_EQ(providers.members().at("s1").value()->size(), 2);
    EXPECT_EQ(requests("GET /members"), 2);
}

TEST_F(ServerProvidersTest, AClanTagChangesOnlyItsServers) {
    server->state().servers[0]["clan_tag"] = "OLD";
    server->state().serverLists[ownId()] = Json::array({{{"server_id", server->state().servers[0]["id"]}, {"position", 0}}});
    const std::optional<QList<Server>> loaded = awaitTask(providers.servers().get());
    ASSERT_TRUE(loaded && !loaded->isEmpty());
    const QString id = loaded->first().id;
    providers.setClanTag(id, QStringLiteral("NEW"));
    EXPECT_EQ(providers.servers().value()->first().clanTag, "NEW");
    // An empty tag is stored as no tag at all.
    providers.setClanTag(id, QString());
    EXPECT_EQ(providers.servers().value()->first().clanTag, std::nullopt);
}

} // namespace
