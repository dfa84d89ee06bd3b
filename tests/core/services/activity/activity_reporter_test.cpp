/*
 * Follows a game from its detection to the server: providers put snapshots on streams, the arbiter
 * picks one, and the reporter publishes it with a debounce and retries, while a ledger adds up the
 * minutes played. Each stage is tested by itself on streams or preferences filled by hand. Timers
 * fire only when the test advances the clock, but requests to the development server really run,
 * so a reporter test waits for the answer before it moves the clock. An empty optional means no
 * game and is published as a clear with an empty game_key.
 */
#include "core/services/activity/activity_arbiter.h"
#include "core/services/activity/activity_reporter.h"
#include "core/services/activity/playtime_ledger.h"
#include "core/services/presence_service.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// The name is all that follows the first colon of the key: "process:chess" gives "chess".
ActivitySnapshot playing(const QString& key, std::optional<QString> details = std::nullopt) {
    return ActivitySnapshot{key, key.section(':', 1), std::move(details), std::nullopt, std::nullopt, std::nullopt};
}

// The reporter publishing through the presence service to the devserver.
class ActivityReporterTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        // The reporter knows only a stream and a function to publish with, so the presence service
        // is passed in as a callback.
        reporter = std::make_unique<ActivityReporter>(
            source, [this](MaybeActivity value) { return presence.publishActivityRecord(value); });
        reporter->start();
    }
    void TearDown() override {
        // stop() may still send a clear, so it is awaited while the server is up. Tests that have
        // stopped the reporter already lose nothing, as a second stop publishes nothing.
        awaitTask(reporter->stop());
        reporter.reset();
        EndpointsTest::TearDown();
    }

    const Json& updates() const { return server->account().presenceUpdates; }
    int posts() const { return server->api().requestCount("POST /profiles/me/presence"); }
    int inFlight() const { return config.coreApi()->requestsInFlight(); }
    // Waits until `count` posts were answered and nothing is in flight.
    bool answered(int count) {
        // The count alone could be reached while the answer is still on its way, and the clock
        // must not move before the reporter has seen it. The count has to match exactly, so a
        // surplus post already counted makes the wait fail.
        return waitUntil([&] { return posts() == count && inFlight() == 0; });
    }
    // Needs at least one recorded update. Posts that the server failed are counted by posts() but
    // are not among the updates.
    std::string lastGameKey() const { return updates().back()["game_key"].get<std::string>(); }

    // The reporter's callback uses `presence` and it listens to `source`, so both are declared
    // first and outlive it.
    PresenceService presence{config};
    ActivityStream source;
    std::unique_ptr<ActivityReporter> reporter;
};

TEST_F(ActivityReporterTest, AChangeOfGameGoesOutAtOnceAndDetailChangesOncePerDebounce) {
    source.add(playing("process:chess", "opening"));
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(updates()[0]["details"], "opening");
    EXPECT_TRUE(reporter->isLive());

    // The key stays the same, so these count as changes of detail and not as a new game.
    for (const char* details : {"middle game", "end game", "checkmate"})
        source.add(playing("process:chess", QString::fromLatin1(details)));
    EXPECT_EQ(inFlight(), 0) << "detail changes wait for the debounce";
    // The debounce is 5,000 ms: nothing leaves at 4,999, and the request is under way one
    // millisecond later.
    clock.advance(4'999);
    EXPECT_EQ(inFlight(), 0);
    clock.advance(1);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(updates()[1]["details"], "checkmate") << "only the latest of a burst";

    // A new game cancels a pending debounce and goes out at once.
    source.add(playing("process:chess", "rematch"));
    source.add(playing("process:go"));
    // Three posts and not four, since "rematch" is never sent.
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(lastGameKey(), "process:go");
    clock.advance(5'000);
    EXPECT_EQ(inFlight(), 0) << "the debounce was cancelled";

    source.add(std::nullopt);
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(lastGameKey(), "") << "a clear";
    EXPECT_FALSE(reporter->isLive());
}

TEST_F(ActivityReporterTest, ASnapshotIsGivenUpAfterFourFailuresAndAClearIsRetriedUntilItSucceeds) {
    DebugPrintCapture output;
    // The next four posts are refused, which uses up every attempt a snapshot gets.
    server->account().presenceFailures = 4;
    source.add(playing("process:chess"));
    ASSERT_TRUE(answered(1));
    // The wait grows by 10 s with each failure: 10 s before attempt 2, 20 s before 3 and 30 s
    // before 4. Each round checks the last millisecond before the retry and then the moment it is
    // due.
    for (const auto& [delay, attempt] : {std::pair{10'000, 2}, {20'000, 3}, {30'000, 4}}) {
        clock.advance(delay - 1);
        EXPECT_EQ(inFlight(), 0) << "before retry " << attempt;
        clock.advance(1);
        ASSERT_TRUE(answered(attempt));
    }
    EXPECT_TRUE(output.contains("ActivityReporter: publish failed (attempt 4): "));
    // Two minutes is longer than any step of the retry, so a fifth attempt would have shown.
    clock.advance(120'000);
    EXPECT_EQ(inFlight(), 0) << "the snapshot is given up";
    EXPECT_FALSE(reporter->isLive());

    // A newer value restarts the count; a clear keeps its 40 s step after the fourth failure.
    server->account().presenceFailures = 5;
    source.add(std::nullopt);
    ASSERT_TRUE(answered(5));
    // posts() counts over the whole test, so the clear starts at post 5. Posts 5 to 9 fail and 10
    // succeeds; the waits are 10, 20, 30 and 40 s and then stay at 40 s.
    for (const auto& [delay, attempt] : {std::pair{10'000, 6}, {20'000, 7}, {30'000, 8}, {40'000, 9}, {40'000, 10}}) {
        clock.advance(delay - 1);
        EXPECT_EQ(inFlight(), 0) << "before attempt " << attempt;
        clock.advance(1);
        ASSERT_TRUE(answered(attempt));
    }
    ASSERT_EQ(updates().size(), 1u) << "only the last clear got through";
    EXPECT_EQ(lastGameKey(), "");
    // A clear that got through is not sent again.
    clock.advance(120'000);
    EXPECT_EQ(inFlight(), 0);
}

TEST_F(ActivityReporterTest, StopClearsAPublishedSnapshotExactlyOnce) {
    source.add(playing("process:chess"));
    ASSERT_TRUE(answered(1));
    awaitTask(reporter->stop());
    // Checked without waiting: stop() returns only when its clear has been answered.
    ASSERT_EQ(posts(), 2);
    EXPECT_EQ(lastGameKey(), "");
    awaitTask(reporter->stop());
    source.add(playing("process:go"));
    EXPECT_EQ(inFlight(), 0) << "a stopped reporter publishes nothing";
    EXPECT_EQ(posts(), 2);
}

TEST_F(ActivityReporterTest, StopAfterNothingOrOnlyAClearPublishesNothing) {
    // The first value is published even when it is a clear. After that the server has nothing left
    // to clear, so stop() adds no second post.
    source.add(std::nullopt);
    ASSERT_TRUE(answered(1));
    awaitTask(reporter->stop());
    EXPECT_EQ(posts(), 1);
}

TEST_F(ActivityReporterTest, StopWaitsForAPublicationInFlightAndClearsAfterIt) {
    source.add(playing("process:chess"));
    // The event loop has not run since the add, so the post is still unanswered here. A clear sent
    // beside it could arrive first and leave the game on show.
    ASSERT_EQ(inFlight(), 1);
    awaitTask(reporter->stop());
    ASSERT_EQ(updates().size(), 2u);
    EXPECT_EQ(updates()[0]["game_key"], "process:chess");
    EXPECT_EQ(updates()[1]["game_key"], "") << "the clear comes after the game it clears";
}

// A provider the test drives by hand.
class ScriptedProvider final : public QObject, public ActivityProvider {
public:
    ScriptedProvider(QString id, int specificity, bool supported = true)
        : _id(std::move(id)), _specificity(specificity), _supported(supported) {}
    QString id() const override { return _id; }
    int specificity() const override { return _specificity; }
    bool isSupported() const override { return _supported; }
    // Hands out a reference to the member, so the provider must outlive whoever watches it.
    ActivityStream& watch() override { return stream; }
    QCoro::Task<> dispose() override {
        stream.close();
        co_return;
    }
    ActivityStream stream;

private:
    QString _id;
    int _specificity;
    bool _supported;
};

class ActivityArbiterTest : public ::testing::Test {
protected:
    void SetUp() override {
        arbiter.add(process);
        arbiter.add(log);
        arbiter.add(unsupported);
        // Connected before start(), so no emission is missed.
        QObject::connect(&arbiter.snapshots(), &ActivityStream::received,
                         [this](const MaybeActivity& value) { emitted.append(value ? value->gameKey : "none"); });
        arbiter.start();
    }
    ScriptedProvider process{"process", 10};
    ScriptedProvider log{"roblox", 20};
    // Has the highest specificity, so it would win every choice if its lack of support were not
    // respected.
    ScriptedProvider unsupported{"other", 30, false};
    ActivityArbiter arbiter;
    QStringList emitted;
};

TEST_F(ActivityArbiterTest, TheMostSpecificSnapshotWinsAndRepeatsAreEmittedOnce) {
    log.stream.add(std::nullopt);
    EXPECT_EQ(emitted, QStringList{"none"}) << "the first update always emits";
    process.stream.add(playing("process:chess"));
    process.stream.add(playing("process:chess")); // the next 45 s scan
    log.stream.add(playing("roblox:42"));
    process.stream.add(playing("process:go")); // hidden behind the log's snapshot
    // The arbiter keeps the last value of each provider. When the log's is gone it falls back to
    // process:go, which arrived while hidden; process:chess does not return.
    log.stream.add(std::nullopt);
    unsupported.stream.add(playing("other:1"));
    EXPECT_EQ(emitted, (QStringList{"none", "process:chess", "roblox:42", "process:go"}));
}

TEST_F(ActivityArbiterTest, AFailingProviderCountsAsNoneAndEqualSpecificityKeepsTheFirst) {
    DebugPrintCapture output;
    ScriptedProvider second("second", 10);
    arbiter.add(second);
    // `second` was added after SetUp had started the arbiter, so it is started again with all
    // providers in place.
    arbiter.stop();
    arbiter.start();
    // `second` speaks first, yet `process` takes over: the order of add() settles a tie, not the
    // order of updates.
    second.stream.add(playing("second:x"));
    process.stream.add(playing("process:chess"));
    EXPECT_EQ(emitted.last(), "process:chess") << "the earlier of equals wins";
    // The error removes the provider's snapshot, so the value still held for `second` comes
    // forward.
    process.stream.addError("scan broke");
    EXPECT_TRUE(output.contains("ActivityArbiter: provider process failed: scan broke"));
    EXPECT_EQ(emitted.last(), "second:x");

    arbiter.dispose();
    process.stream.add(playing("process:go"));
    EXPECT_EQ(emitted.last(), "second:x");
    EXPECT_TRUE(arbiter.snapshots().isClosed());
}

// The ledger on the fixture's preferences and clock.
class PlaytimeLedgerTest : public belmiq::testing::TransportTest {
protected:
    QString stored() const { return preferences->getString("game_playtime_minutes").value_or(QString()); }
    // Counts back from the fixture's clock, the one the ledger's ages are measured by.
    QString daysAgo(int days) const {
        return clock.now().addDays(-days).toLocalTime().toString(Qt::ISODateWithMs);
    }
};

TEST_F(PlaytimeLedgerTest, ScansAddUpRoundToMinutesAndStaleEntriesGo) {
    // "Old" is past its time, "Brief" rounds to 0 minutes, "Odd" is no object and "Unparsed" has
    // no readable date, which leaves "Long" as the one entry to show.
    preferences->setString("game_playtime_minutes",
                           QStringLiteral(R"({"Old":{"min":90,"seen":"%1"},"Brief":{"min":0.4,"seen":"%2"},)"
                                          R"("Odd":3,"Unparsed":{"min":5,"seen":"yesterday"},"Long":{"min":30,"seen":"%2"}})")
                               .arg(daysAgo(31), daysAgo(1)));
    PlaytimeLedger::record("Chess");
    EXPECT_EQ(PlaytimeLedger::recent(),
              (QList<GamePlaytime>{{"Long", 30}, {"Chess", 1}})) << "0.75 shows as 1, 0.4 is left out";
    PlaytimeLedger::record("Chess");
    const Json ledger = parseJson(stored().toUtf8());
    // One record adds 0.75 minutes, and the exact sum is stored: 0.75 + 0.75 = 1.5. Rounding
    // happens only on reading; rounded on writing, two scans would already count as 2.
    EXPECT_EQ(ledger["Chess"]["min"], 1.5);
    EXPECT_FALSE(ledger.contains("Old")) << "last seen 31 days ago";
    EXPECT_FALSE(ledger.contains("Odd"));
    EXPECT_FALSE(ledger.contains("Unparsed"));
}

TEST_F(PlaytimeLedgerTest, ALedgerThatCannotBeReadIsLeftAsItIs) {
    // "Odd":3 in the test above is merely dropped, but a wrong type for "min" or "seen" makes the
    // whole ledger unreadable. Nothing is written then, so the minutes in it are not replaced by a
    // fresh ledger.
    for (const QString& broken : {QStringLiteral("not json"), QStringLiteral(R"({"Chess":{"min":"5","seen":"%1"}})"),
                                  QStringLiteral(R"({"Chess":{"min":5,"seen":7}})")}) {
        const QString text = broken.arg(daysAgo(1));
        preferences->setString("game_playtime_minutes", text);
        DebugPrintCapture output;
        PlaytimeLedger::record("Chess");
        EXPECT_TRUE(output.contains("ActivityService: playtime write failed: ")) << text.toStdString();
        EXPECT_EQ(stored(), text);
        EXPECT_TRUE(PlaytimeLedger::recent().isEmpty());
    }
    preferences->setString("game_playtime_minutes", "[1,2]");
    // Well-formed JSON that is not an object is overwritten, and the new ledger holds this one
    // scan.
    PlaytimeLedger::record("Chess");
    EXPECT_EQ(PlaytimeLedger::recent(), (QList<GamePlaytime>{{"Chess", 1}})) << "a non-object counts as empty";
}

} // namespace
