/*
 * Covers bot interactions in three parts: the polling that waits for a bot's answer, the JSON body
 * of a request, and the service talking to a community devserver. The polling tests use a manual
 * clock and a scripted fetch, so they need no server and minutes pass at once. In the server tests
 * the test plays the bot by writing the answer into the server's state.
 */
#include "core/services/bot_service.h"
#include "core/services/interaction_service.h"
#include "core/utils/clock.h"
#include "tests/support/community_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;

namespace {

using Script = std::function<std::optional<InteractionState>(qint64 elapsedMs)>;

// endMs is when settle() returns, which can be later than the last poll because of the pause after
// it. An empty settled means that the window ran out without an answer.
struct SettleCase {
    const char* name;
    Script script;
    int polls;
    qint64 endMs;
    std::optional<InteractionState> settled;
};

Script always(std::optional<InteractionState> state) {
    return [state](qint64) { return state; };
}

class SettleTest : public ::testing::TestWithParam<SettleCase> {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The clock is a member of the fixture, so the global pointer to it must be taken back before
    // the fixture goes.
    void TearDown() override { Clock::setInstance(nullptr); }

    ManualClock clock;
};

// Writes through references after suspending, so result and done must outlive the task. done is
// set last: once it is true, the result is there.
QCoro::Task<> settleInto(InteractionService::Fetch fetch, std::optional<Interaction>& result, bool& done) {
    result = co_await InteractionService::settle(std::move(fetch));
    done = true;
}

TEST_P(SettleTest, PollsInItsWindowUntilTheBotAnswers) {
    const SettleCase& c = GetParam();
    const QDateTime start = clock.now();
    QList<qint64> pollTimes;
    InteractionService::Fetch fetch = [&]() -> QCoro::Task<std::optional<Interaction>> {
        const qint64 elapsed = start.msecsTo(clock.now());
        pollTimes << elapsed;
        const std::optional<InteractionState> state = c.script(elapsed);
        // An empty script answer plays a failed fetch, which must not end the polling.
        if (!state)
            co_return std::nullopt;
        co_return Interaction{QStringLiteral("ix-1"), *state};
    };
    std::optional<Interaction> result;
    bool done = false;
    QCoro::Task<> settling = settleInto(fetch, result, done);
    // The limit lies above the longest case, 901200 ms, so a settle() that never ends fails the
    // assertion below instead of hanging. Steps of 100 ms divide both pauses, 600 and 3000, so
    // polls fall on exact times.
    while (!done && start.msecsTo(clock.now()) < 1'000'000)
        clock.advance(100);

    ASSERT_TRUE(done);
    EXPECT_EQ(pollTimes.size(), c.polls);
    EXPECT_EQ(start.msecsTo(clock.now()), c.endMs);
    EXPECT_EQ(result ? std::optional(result->state) : std::nullopt, c.settled);
    for (int i = 1; i < pollTimes.size(); ++i)
        ASSERT_GE(pollTimes[i] - pollTimes[i - 1], InteractionService::kPauseMs) << "one fetch after another";
}

// The short window allows 19800 / 600 + 1 = 34 polls. A deferral switches to the slower pace and
// the long window for good, even if later polls say pending again. That window counts from the
// first poll and not from the deferral: after one at 10200 ms the last poll is at 898200, and its
// pause ends at 901200. Responded, timed out and unknown end the polling at once.
INSTANTIATE_TEST_SUITE_P(
    Windows, SettleTest,
    ::testing::Values(
        // Polls at 0, 600, ... 19800; the pause after the last reaches 20400.
        SettleCase{"stays pending", always(InteractionState::pending), 34, 20'400, std::nullopt},
        SettleCase{"every fetch fails", always(std::nullopt), 34, 20'400, std::nullopt},
        // Polls at 0, 3000, ... 897000; the window ends at 900 s from the start.
        SettleCase{"deferred at once", always(InteractionState::deferred), 300, 900'000, std::nullopt},
        SettleCase{"deferred then pending keeps the long window",
                   [](qint64 ms) { return ms == 0 ? InteractionState::deferred : InteractionState::pending; }, 300,
                   900'000, std::nullopt},
        SettleCase{"deferred after ten seconds",
                   [](qint64 ms) { return ms >= 10'000 ? InteractionState::deferred : InteractionState::pending; },
                   // 0..9600 every 600 ms (17), then 10200 and every 3 s up to 898200 (297).
                   17 + 297, 901'200, std::nullopt},
        SettleCase{"answered on the third poll",
                   [](qint64 ms) { return ms >= 1200 ? InteractionState::responded : InteractionState::pending; }, 3,
                   1200, InteractionState::responded},
        SettleCase{"a timed out answer is settled", always(InteractionState::timedOut), 1, 0,
                   InteractionState::timedOut},
        SettleCase{"an unknown state is settled", always(InteractionState::unknown), 1, 0,
                   InteractionState::unknown}),
    belmiq::testing::NamedCase{});

TEST(InteractionRequestTest, OnlyTheGivenPartsAreSent) {
    InteractionRequest bare{.botId = "bot-1", .channelId = "c1", .type = "command"};
    // Parts that were not given must leave no key at all, not a null one.
    EXPECT_EQ(bare.toBody(), (Json{{"bot_id", "bot-1"}, {"channel_id", "c1"}, {"type", "command"}}));

    InteractionRequest full = bare;
    full.type = "modal_submit";
    full.command = "roll";
    full.options = {{"sides", 6}};
    full.customId = "form";
    full.values = {"a", "b"};
    full.fields = {{"name", "Ada"}};
    full.messageId = "m1";
    full.interactionId = "ix-0";
    const Json body = full.toBody();
    // Comparing the keys as a list also fixes their order, which works because Json keeps the
    // order of insertion.
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"bot_id", "channel_id", "type", "command", "options", "custom_id",
                                              "values", "fields", "message_id", "interaction_id"}));
}

// A bot installed on the fixture's community, which members invoke.
class InteractionServiceTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        addTextChannel("bots");
        // The server accepts invocations only for bots listed here, which is why "bot-9" is
        // refused later on.
        state().botInstalls.installed.insert("bot-1", {{"bot_id", "bot-1"}, {"permissions", 2}});
    }

    // Returns a reference into the server's state, so a test can change the interaction as the bot
    // would.
    Json& stored(const QString& id) { return state().botInstalls.interactions[id]; }

    // The service gets its client through this function for the address of each call, so one
    // service can speak to several communities. It uses the base fixture's config, which outlives
    // this member.
    InteractionService service{[this](const QString& baseUrl) { return config.apiClientFor(baseUrl); }};
};

TEST_F(InteractionServiceTest, ACommandIsStartedSettledAndAnsweredPrivately) {
    const InvokeResult started = awaitTask(service.invoke(communityUrl(), {.botId = "bot-1", .channelId = "bots", .type = "command", .command = "roll"}));
    ASSERT_TRUE(started.interaction) << started.error.value_or("").toStdString();
    EXPECT_EQ(started.interaction->state, InteractionState::pending);
    const QString id = started.interaction->id;
    EXPECT_EQ(stored(id)["command"], "roll");
    EXPECT_FALSE(stored(id).contains("options"));

    // No private answer yet is not a failure, so a caller can tell "not there" from "could not be
    // asked".
    EXPECT_EQ(awaitTask(service.ephemeral(communityUrl(), id)).failed, false) << "nothing to show yet";
    // Set before settleOn() starts, so its first poll already finds the answer and the test does
    // not wait for a pause.
    stored(id)["state"] = "responded";
    state().botInstalls.ephemeral.insert(id, {{"content", "You rolled 4"}});

    const std::optional<Interaction> settled = awaitTask(service.settleOn(communityUrl(), id));
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->state, InteractionState::responded);
    const EphemeralFetch answer = awaitTask(service.ephemeral(communityUrl(), id));
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(answer.response->content, "You rolled 4");
}

TEST_F(InteractionServiceTest, RefusalsAndFailuresTravelAsValues) {
    const InvokeResult uninstalled = awaitTask(service.invoke(communityUrl(), {.botId = "bot-9", .channelId = "bots", .type = "command", .command = "roll"}));
    EXPECT_FALSE(uninstalled.interaction);
    // The server's own words reach the caller, ready to be shown.
    EXPECT_EQ(uninstalled.error, "that bot is not installed here");

    const belmiq::testing::ClosedPort closed;
    const InvokeResult unreachable = awaitTask(service.invoke(closed.url(), {.botId = "bot-1", .channelId = "bots", .type = "command"}));
    EXPECT_FALSE(unreachable.interaction);
    // Only the presence of a text is checked, since the wording of a connection error may differ
    // between platforms.
    EXPECT_TRUE(unreachable.error && !unreachable.error->isEmpty());
    EXPECT_TRUE(awaitTask(service.ephemeral(closed.url(), "ix-1")).failed);
    // get() has no place for a reason: a failed request is simply an empty result, which settling
    // treats as one more poll without an answer.
    EXPECT_EQ(awaitTask(service.get(closed.url(), "ix-1")), std::nullopt);
}

TEST_F(InteractionServiceTest, AnotherMemberCannotReadTheInteraction) {
    const InvokeResult started = awaitTask(service.invoke(communityUrl(), {.botId = "bot-1", .channelId = "bots", .type = "component", .customId = "btn"}));
    ASSERT_TRUE(started.interaction);
    belmiq::testing::PeerUser& peer = addPeer("brook@example.com");
    // The peer is a member of the same community but did not start the interaction, and is told
    // 404 as if it did not exist.
    EXPECT_EQ(peer.request("GET", "/interactions/" + started.interaction->id).first, 404);
}

} // namespace
