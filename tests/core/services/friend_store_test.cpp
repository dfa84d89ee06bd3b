/*
 * Runs FriendStore against the devserver's friend graph and checks what it shows before, during
 * and after its fetches. Tests write rows straight into the graph, let the store read them and
 * compare the state it gives for each person. Holding the list answers freezes a fetch halfway,
 * which makes shared fetches, account changes and early shown results visible. The number of list
 * requests tells whether a refresh reached the server at all.
 */
#include "core/api/ws_client.h"
#include "core/services/friend_service.h"
#include "core/services/friend_store.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Ada (signed in) and the people around her on the devserver's friend graph.
class FriendStoreTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        // ownId() is empty while the tokens name no user, so this has to follow signIn().
        ada = QString::fromStdString(ownId());
        // The username is the id without its first two characters: "u-cy" becomes "cy", the name a
        // later test sends a request to.
        for (const char* id : {"u-bob", "u-cy", "u-dee"})
            server->state().profiles[id] = {{"username", std::string(id).substr(2)}};
        store = std::make_unique<FriendStore>(service, config, *tokens);
    }
    // The direction matters for a pending row: from ada it is her outgoing request, to ada an
    // incoming one. The row goes into the server's state without a request or an event, so the
    // store learns of it only by fetching.
    void addRow(const QString& from, const QString& to, const char* status) {
        devserver::FriendGraph& graph = server->account().friends;
        graph.rows.push_back({{"id", "fr-" + std::to_string(graph.nextId++)},
                              {"user_id", from.toStdString()},
                              {"friend_id", to.toStdString()},
                              {"status", status}});
    }
    // Counts one of the lists that a refresh reads, so it stands for the number of refreshes that
    // reached the server.
    int listReads() const { return server->api().requestCount("GET /friends"); }
    void holdLists() { server->account().friends.holdLists = true; }
    // The flag goes first, so requests that arrive after the release are answered without being
    // held.
    void releaseLists() {
        server->account().friends.holdLists = false;
        server->account().friends.releaseHeld();
    }

    QString ada;
    FriendService service{config};
    // Declared after service and therefore destroyed before it, since the store is built on it.
    std::unique_ptr<FriendStore> store;
};

} // namespace

TEST_F(FriendStoreTest, TheIndexRanksBlockedOverFriendsOverIncomingOverOutgoing) {
    addRow(ada, "u-bob", "accepted");
    addRow(ada, "u-bob", "blocked");
    // Cy has a pending row in each direction. The incoming one decides the state, yet outgoingTo()
    // must still find the other, so ranking hides a row without losing it.
    addRow(ada, "u-cy", "pending");
    addRow("u-cy", ada, "pending");
    Person dee;
    dee.id = QStringLiteral("u-dee");
    // Before a load the person keeps the state they came with. Afterwards the lists decide, and
    // being absent from them means none.
    dee.friendState = FriendState::friends;
    EXPECT_EQ(store->decorate(dee).friendState, FriendState::friends) << "before the first load";

    awaitTask(store->ensureLoaded());
    awaitTask(store->ensureBlockedLoaded());
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::blocked);
    EXPECT_EQ(store->stateOf("u-cy"), FriendState::pendingIn);
    EXPECT_EQ(store->incomingCount(), 1);
    EXPECT_TRUE(store->outgoingTo("u-cy").has_value());
    EXPECT_EQ(store->decorate(dee).friendState, FriendState::none) << "the lists do not mention dee";
}

TEST_F(FriendStoreTest, ForcedRefreshesDuringAFetchCollapseIntoOneMore) {
    holdLists();
    QCoro::Task<> first = store->refresh();
    // The forced calls below must fall within a running fetch, so the first request has to have
    // reached the server.
    waitUntil([&] { return listReads() == 1; });
    QCoro::Task<> a = store->refresh(true);
    QCoro::Task<> b = store->refresh(true);
    QCoro::Task<> c = store->refresh(true);
    releaseLists();
    awaitTask(std::move(first));
    awaitTask(std::move(a));
    awaitTask(std::move(b));
    awaitTask(std::move(c));
    // One read for the first refresh and one shared by the three forced ones make 2, where
    // separate fetches would make 4.
    waitUntil([&] { return listReads() == 2; });
    awaitTask(store->refresh()); // waits for the one more fetch, and starts none
    EXPECT_EQ(listReads(), 2);

    clock.advance(10'000);
    awaitTask(store->refresh());
    EXPECT_EQ(listReads(), 2) << "fresh for 20 seconds";
    // The forced refresh is the third read and loses its incoming list. The plain refresh after it
    // makes the fourth although the clock has not moved, so a partial failure must not count as
    // fresh.
    server->account().friends.failNext.insert("GET /friends/requests/incoming");
    awaitTask(store->refresh(true));
    awaitTask(store->refresh());
    EXPECT_EQ(listReads(), 4) << "after a partial failure the next refresh fetches again";
}

TEST_F(FriendStoreTest, LateAnswersOfTheLastAccountDoNotLandInTheNext) {
    addRow(ada, "u-bob", "accepted");
    addRow(ada, "u-cy", "blocked");
    awaitTask(store->ensureLoaded());
    ASSERT_EQ(store->friends().size(), 1);
    holdLists();
    // One millisecond past the 20 seconds for which lists stay fresh, so the unforced refresh does
    // fetch.
    clock.advance(20'001);
    QCoro::Task<> lists = store->refresh();
    QCoro::Task<> blocked = store->refreshBlocked();
    // Three lists of the refresh and the blocked list are now on their way for ada.
    waitUntil([&] { return server->account().friends.held.size() == 4; });

    // Signing out has to empty the store at once, while ada's four answers are still held by the
    // server.
    QCoro::waitFor(tokens->clearTokens());
    EXPECT_TRUE(store->friends().isEmpty());
    signIn("bea@example.com"); // her forced refresh is held too
    // Six: a client opens at most six connections to one server, so the last of her three lists
    // waits for one of them.
    ASSERT_TRUE(waitUntil([&] { return server->account().friends.held.size() == 6; }));
    releaseLists();
    awaitTask(std::move(lists));
    awaitTask(std::move(blocked));
    // Without this wait the empty lists below could be those left by the sign-out and not the ones
    // loaded for bea.
    waitUntil([&] { return store->isLoaded(); });
    EXPECT_TRUE(store->friends().isEmpty()) << "ada's friends stay with ada";
    EXPECT_TRUE(store->blocked().isEmpty()) << "and so does her blocked list";
    EXPECT_EQ(store->stateOf("u-cy"), FriendState::none);
}

TEST_F(FriendStoreTest, AFailedRemovalShowsTheFriendAgainBeforeTheRefresh) {
    addRow(ada, "u-bob", "accepted");
    awaitTask(store->ensureLoaded());
    server->account().friends.failNext.insert("DELETE /friends/u-bob");
    // With the lists held, no fresh data can bring bob back. He can reappear only because the
    // store takes back its own early change when the DELETE fails.
    holdLists();
    QSignalSpy changes(store.get(), &FriendStore::changed);
    QCoro::Task<bool> removing = store->remove("u-bob");
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::none) << "shown removed at once";
    EXPECT_TRUE(store->friends().isEmpty());
    waitUntil([&] { return listReads() == 2; }); // the refresh after the failure is on its way
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::friends);
    EXPECT_EQ(store->friends().size(), 1);
    releaseLists();
    EXPECT_FALSE(awaitTask(std::move(removing)));
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::friends);
    EXPECT_GE(changes.count(), 3);
}

TEST_F(FriendStoreTest, OverridesFollowEachChangeToItsOutcome) {
    addRow("u-bob", ada, "pending");
    awaitTask(store->ensureLoaded());
    // accept() takes the id of the request row, not that of the person, so it is read from the
    // loaded list.
    const QString request = store->incomingFrom("u-bob")->id;

    QList<FriendState> seen;
    // Records the state at each signal, so the first entry is what the store showed first, before
    // any later correction.
    QObject::connect(store.get(), &FriendStore::changed, [&] { seen.append(store->stateOf("u-bob")); });
    EXPECT_TRUE(awaitTask(store->accept(request)));
    EXPECT_EQ(seen.first(), FriendState::friends) << "shown before the server answered";
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::friends);

    EXPECT_TRUE(awaitTask(store->block("u-bob")));
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::blocked) << "blocked before the blocked list reloads";
    EXPECT_TRUE(store->friends().isEmpty());
    // Lets the reload started by block() finish, so unblock() begins from a loaded blocked list.
    waitUntil([&] { return store->isBlockedLoaded(); });
    EXPECT_TRUE(awaitTask(store->unblock("u-bob")));
    EXPECT_EQ(store->stateOf("u-bob"), FriendState::none);

    // The store knows no request with this id, so there is nobody to show as a friend early, but
    // the server is still asked and its refusal comes back as false.
    EXPECT_FALSE(awaitTask(store->accept("fr-999")));
    EXPECT_EQ(server->api().requestCount("PUT /friends/requests/fr-999/accept"), 1) << "asked without an override";

    seen.clear();
    EXPECT_EQ(awaitTask(store->sendRequest("cy", "u-cy")), std::nullopt);
    EXPECT_EQ(store->stateOf("u-cy"), FriendState::pendingOut);
    // The first request still stands, so the server refuses a second one to the same person with
    // 409.
    const std::optional<ApiException> again = awaitTask(store->sendRequest("cy", "u-cy"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->status, 409);
    const std::optional<ApiException> nobody = awaitTask(store->sendRequest("nobody", "u-none"));
    ASSERT_TRUE(nobody.has_value());
    EXPECT_EQ(store->stateOf("u-none"), FriendState::none) << "the override went with the refusal";
}

TEST_F(FriendStoreTest, SocketEventsRefreshOnlyOnceTheStoreIsInUse) {
    QCoro::waitFor(config.coreWs()->connect());
    // An event pushed before the socket is authenticated might not reach ada.
    waitUntil([&] { return server->events().authenticatedCount() == 1; });
    QSignalSpy delivered(config.coreWs(), &WsClient::message);
    addRow("u-bob", ada, "pending");
    server->events().pushToUser(ada, {{"type", "friend_request"}});
    // The spy proves that the event arrived; without it, zero reads could just mean that it was
    // still under way.
    waitUntil([&] { return delivered.count() == 1; });
    EXPECT_EQ(listReads(), 0);
    awaitTask(store->refresh()); // first use
    EXPECT_EQ(listReads(), 1);

    addRow("u-cy", ada, "pending");
    server->events().pushToUser(ada, {{"type", "friend_request"}});
    // This refresh comes from the event alone: bob's row was read on first use, and cy's makes the
    // count 2.
    waitUntil([&] { return store->incomingCount() == 2; });
    EXPECT_EQ(listReads(), 2);
}

TEST_F(FriendStoreTest, SelfHostedModeLoadsNothingAndRefusesRequests) {
    // The mode outranks even a forced refresh, and the requests below are refused on the client,
    // as the zero reads show. The fixture's TearDown returns to core mode.
    AppModeController::enterRivovur();
    awaitTask(store->refresh(true));
    EXPECT_FALSE(store->isLoaded());
    const std::optional<ApiException> refused = awaitTask(store->sendRequest("bob", "u-bob"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->error, "Friends are not available on a self-hosted server");
    EXPECT_FALSE(awaitTask(store->remove("u-bob")));
    EXPECT_EQ(listReads(), 0);
}
