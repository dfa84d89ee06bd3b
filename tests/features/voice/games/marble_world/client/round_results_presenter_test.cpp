/*
 * Runs a presenter against the test server's HTTP API and checks that each result opens one card
 * and is marked seen. Results enter through refresh, a pushed event, add or showNow, and callbacks
 * in the fixture record the game ids that come out as offers or cards. The server's count of
 * requests shows when a result has been marked seen, so the tests wait on that count before they
 * compare the lists. The last test needs no server and checks how the JSON of a result is read.
 */
#include "features/voice/games/marble_world/client/round_results_presenter.h"

#include "core/api/api_client.h"
#include "core/utils/debug_print.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::waitUntil;

// Only the id varies, so the tests tell results apart by it, and two calls with one id stand for a
// duplicate.
Json resultJson(const char* gameId) {
    return {{"gameId", gameId}, {"clan", {{"tag", "ADA"}, {"name", ""}, {"place", 1}}}, {"score", 3}};
}

// The presenter of the app's user over the devserver's results, with a user who is quiet
// until the test says otherwise and cards that close when the test closes them.
class RoundResultsPresenterTest : public testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        signIn();
        api = std::make_shared<ApiClient>(baseUrl());
        // The callbacks are matched by position, so their order must follow the fields of Calls.
        // They capture this and read quiet and failing when they run, which lets a test change
        // both after SetUp.
        presenter = std::make_unique<RoundResultsPresenter>(
            RoundResultsPresenter::Calls{
                [this] { return quiet; },
                [this]() -> QCoro::Task<> { co_await clock.delay(1000); },
                [this](const RoundResult& result) { offered.append(result.gameId); },
                [this](RoundResult result) -> QCoro::Task<> {
                    // The id is noted before the throw, so a card that fails still counts as
                    // shown.
                    shown.append(result.gameId);
                    if (result.gameId == failing)
                        throw std::runtime_error("the card did not open");
                    // This makes the lambda a coroutine, so the exception above arrives through
                    // the awaited task and not straight from the call.
                    co_return;
                }},
            CoreRoundResultsApi(api));
    }

    void TearDown() override {
        // The presenter goes first, then its open requests get time to end while the client and
        // the server still exist.
        presenter.reset();
        waitUntil([&] { return api->requestsInFlight() == 0; });
        EndpointsTest::TearDown();
    }

    // A count of 1 says both that the mark arrived and that it has not been sent twice so far.
    int seen(const char* gameId) {
        return server->world().requestCount(QStringLiteral("POST /marble-world/results/") + gameId + "/seen");
    }

    std::shared_ptr<ApiClient> api;
    std::unique_ptr<RoundResultsPresenter> presenter;
    bool quiet = true;
    QString failing;
    QStringList offered;
    QStringList shown;
};

TEST_F(RoundResultsPresenterTest, AResultFromTheServerAndFromAPushShowsOnceAndIsMarkedSeen) {
    // A round of the devserver's game that the user played ends.
    server->world().setClock([this] { return clock.now(); });
    // The user's profile must name a server from this list, and the settle before join lets the
    // game take in both.
    server->state().servers = Json::array({{{"id", "s1"}, {"name", "Ada's"}, {"clan_tag", "ADA"}}});
    const QString me = QString::fromStdString(ownId());
    server->state().profiles[me.toStdString()]["clan_server_id"] = "s1";
    server->world().settle();
    ASSERT_TRUE(std::holds_alternative<Json>(server->world().game().join(me)));
    // The jump is in milliseconds. The game reads this clock, but the round ends only once settle
    // runs after it.
    clock.jump(devserver::MarbleWorldGame::kRoundSeconds * 1000);
    server->world().settle();

    // The same round comes in twice, first from the server's list and then as a push, and must
    // give one card.
    testing::awaitTask(presenter->refresh());
    presenter->onEvent({{"type", "marble_world_result"}, {"result", resultJson("world-1")}});
    ASSERT_TRUE(waitUntil([&] { return seen("world-1") == 1; }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("world-1")});
    testing::awaitTask(presenter->refresh());
    EXPECT_EQ(shown.size(), 1) << "a result shown once never shows again";
    EXPECT_TRUE(server->world().game().unseenResults(me)["results"].empty());
}

TEST_F(RoundResultsPresenterTest, ABusyUserIsOfferedTheResultAndSeesItOnce) {
    quiet = false;
    presenter->onEvent({{"type", "marble_world_result"}, {"result", resultJson("g1")}});
    EXPECT_EQ(offered, QStringList{QStringLiteral("g1")});
    EXPECT_TRUE(shown.isEmpty());
    // The wait begun by the push is still pending here. Advancing the clock by its 1000 ms ends it
    // after the card was opened by hand, which is when a second showing could happen.
    testing::awaitTask(presenter->showNow(*RoundResult::fromJson(resultJson("g1"))));
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return seen("g1") == 1; }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("g1")}) << "opened from the offer, not again after the wait";
}

TEST_F(RoundResultsPresenterTest, ACardThatFailsDoesNotHoldBackTheNext) {
    failing = QStringLiteral("g1");
    // The capture has to exist before the first card runs, or the logged line would be missed.
    DebugPrintCapture lines;
    presenter->add(*RoundResult::fromJson(resultJson("g1")));
    presenter->add(*RoundResult::fromJson(resultJson("g2")));
    // Waiting for the second result is enough, since the cards run in the order they were added.
    ASSERT_TRUE(waitUntil([&] { return seen("g2") == 1; }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
    EXPECT_EQ(seen("g1"), 1) << "a failed card is marked seen too";
    EXPECT_TRUE(lines.contains(QStringLiteral("[marble-results] show g1: the card did not open")));
}

TEST(RoundResultReadingTest, TextsNumbersAndItemIds) {
    // The odd values are deliberate: a numeric id becomes text, a null name gives way to the tag,
    // a won of 1 is not a boolean and reads as false, and 2.9 is cut to 2. The item without an id
    // is dropped, so four entries leave three.
    const std::optional<RoundResult> result = RoundResult::fromJson(
        {{"gameId", 42}, {"clan", {{"tag", "ADA"}, {"name", nullptr}, {"won", 1}}}, {"rank", 2.9},
         {"rewards", {{"items", Json::array({{{"itemId", "hat:fedora"}}, {{"itemId", "fedora"}},
                                             {{"itemId", "weapon:axe:gold"}}, {{"name", "no id"}}})}}}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->gameId, QStringLiteral("42"));
    EXPECT_EQ(result->clanLabel(), QStringLiteral("ADA"));
    EXPECT_FALSE(result->won);
    EXPECT_EQ(result->rank, 2);
    ASSERT_EQ(result->rewards.items.size(), 3u);
    // The split is at the first colon only, so "weapon:axe:gold" gives "weapon" and "axe:gold".
    // Without a colon the kind is empty and the whole id is the ref.
    const std::pair<const char*, const char*> parts[] = {{"hat", "fedora"}, {"", "fedora"}, {"weapon", "axe:gold"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result->rewards.items[i].kind(), QString::fromLatin1(parts[i].first));
        EXPECT_EQ(result->rewards.items[i].ref(), QString::fromLatin1(parts[i].second));
    }
    EXPECT_FALSE(RoundResult::fromJson({{"clan", Json::object()}}));
    EXPECT_FALSE(RoundResult::fromJson(Json::array()));
}

} // namespace
} // namespace belmiq
