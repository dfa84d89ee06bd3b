/*
 * Checks the queue that plays credited Sparks one at a time, and the reading of the credit, grant
 * and gift events that lead to a celebration or a notice. A credit enters with add(), is offered
 * by current() until finish() removes it, and moves a process-wide wallet counter when it is
 * finished. Holds and the background state hide credits without losing them. Each queue test has
 * its own queue, installed as the shared instance, but the wallet counter lives on between tests,
 * so it is compared by difference.
 */
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/transient_notice.h"
#include "features/sparks/models/sparks_events.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "tests/support/wait.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class SparksCelebrationsTest : public ::testing::Test {
protected:
    void SetUp() override { SparksCelebrations::setInstance(&queue); }
    void TearDown() override { SparksCelebrations::setInstance(nullptr); }

    // With neither id nor top-up the credit has nothing to be recognised by, so two of them are
    // never taken for the same one.
    static SparksCredit credit(qint64 sparks, QString id = {}, QString topup = {}) {
        SparksCredit made;
        made.sparks = sparks;
        made.id = std::move(id);
        made.topupId = std::move(topup);
        return made;
    }

    SparksCelebrations queue;
};

TEST_F(SparksCelebrationsTest, CreditEventsAreReadByTheirRules) {
    // A fraction is cut off, so 12.7 becomes 12. Zero, negative, missing or non-numeric Sparks
    // give no credit at all. An unknown source such as "other" falls back to "pack".
    const struct {
        const char* event;
        std::optional<qint64> sparks;
        const char* source;
    } cases[] = {
        {R"({"type":"sparks_credited","sparks":12.7,"pack":"m"})", 12, "pack"},
        {R"({"sparks":5,"source":"quest","quest":"friends_3"})", 5, "quest"},
        {R"({"sparks":5,"source":"other"})", 5, "pack"},
        {R"({"sparks":0})", std::nullopt, ""},
        {R"({"sparks":-3})", std::nullopt, ""},
        {R"({"pack":"m"})", std::nullopt, ""},
        {R"({"sparks":"40"})", std::nullopt, ""}, // present but not a number: dropped
        {R"({"sparks":40,"pack":null,"id":7,"topup_id":"t-1","server_name":"Guild"})", 40, "pack"},
    };
    for (const auto& c : cases) {
        const std::optional<SparksCredit> read = SparksCredit::fromEvent(Json::parse(c.event));
        // Compared first and fatally, so the optional values below are read only when both sides
        // have one.
        ASSERT_EQ(read.has_value(), c.sparks.has_value()) << c.event;
        if (!read)
            continue;
        EXPECT_EQ(read->sparks, *c.sparks) << c.event;
        EXPECT_EQ(read->source, c.source) << c.event;
    }
    const SparksCredit numbered =
        *SparksCredit::fromEvent(Json::parse(R"({"sparks":40,"pack":null,"id":7,"topup_id":"t-1"})"));
    // A null pack reads as empty text and the number 7 as the text "7". The id wins over the
    // top-up id as the key; the event further down has no id and uses its top-up.
    EXPECT_EQ(numbered.pack, "");
    EXPECT_EQ(numbered.id, "7");
    EXPECT_EQ(numbered.key(), "7");
    EXPECT_EQ(SparksCredit::fromEvent(Json::parse(R"({"sparks":1,"topup_id":"t-9"})"))->key(), "t-9");
}

TEST_F(SparksCelebrationsTest, TheQueueCelebratesEachCreditOnceInArrivalOrder) {
    QSignalSpy changed(&queue, &SparksCelebrations::changed);
    queue.add(credit(10, "a"));
    queue.add(credit(20, "a")); // the same id again
    queue.add(credit(30, {}, "top-1"));
    queue.add(credit(40, {}, "top-1")); // the same top-up again
    queue.add(credit(50));
    queue.add(credit(60)); // neither: never a duplicate
    // Of six credits, 20 repeats the id "a" and 40 repeats "top-1", which leaves 10, 30, 50 and
    // 60. The dropped ones do not emit changed either.
    EXPECT_EQ(queue.queued(), 4);
    EXPECT_EQ(changed.size(), 4);

    const int before = SparksWalletChanges::instance().value();
    QList<qint64> shown;
    // The loop holds its own reference, so the credit stays valid after finish() has taken it out
    // of the queue.
    while (SparksCreditRef first = queue.current()) {
        shown << first->sparks;
        queue.finish(first);
        // By now the next credit is first. If this call removed whatever stands first, 30 and 60
        // would never be shown.
        queue.finish(first); // twice: nothing more
    }
    EXPECT_EQ(shown, (QList<qint64>{10, 30, 50, 60}));
    EXPECT_EQ(SparksWalletChanges::instance().value() - before, 4);

    // The queue is empty here, so the known keys must outlive the credits they came from.
    queue.add(credit(70, "a")); // also after it was celebrated and removed
    EXPECT_EQ(queue.queued(), 0);
}

TEST_F(SparksCelebrationsTest, FinishedCreditsAreToldAfterFinishReturns) {
    QList<qint64> told;
    QObject::connect(&queue, &SparksCelebrations::finished, &queue,
                     [&](const SparksCredit& done) { told << done.sparks; });
    queue.add(credit(5));
    queue.add(credit(6));
    queue.finish(queue.current());
    // The signal arrives through the event loop, so a listener never runs inside the caller's
    // finish().
    EXPECT_TRUE(told.isEmpty());
    // A credit that is not first is not finished.
    queue.add(credit(7));
    // The queue holds 6 and 7, and this new object carries the same 6 Sparks as the first. It
    // still removes nothing: the object itself has to be the one on stage, not an equal amount.
    queue.finish(std::make_shared<const SparksCredit>(credit(6)));
    EXPECT_EQ(queue.queued(), 2);
    belmiq::testing::waitUntil([&] { return !told.isEmpty(); });
    // Only the 5 was told, which also shows that the refused finish above sent no signal.
    EXPECT_EQ(told, QList<qint64>{5});
}

TEST_F(SparksCelebrationsTest, HoldsPinTheCreditOnStageAndStopTheRestUntilTheLastRelease) {
    QSignalSpy changed(&queue, &SparksCelebrations::changed);
    // An unmatched release must not push the count below zero, or a later hold would be cancelled
    // out by it.
    queue.release(); // without a hold: nothing, nobody told
    EXPECT_EQ(changed.size(), 0);

    queue.add(credit(1));
    queue.add(credit(2));
    const SparksCreditRef onStage = queue.current();
    // Holds are counted. Two of them need two releases before the next credit may go on stage.
    queue.hold();
    queue.hold();
    EXPECT_EQ(queue.current(), onStage); // the pinned credit plays to its end
    queue.finish(onStage);
    EXPECT_EQ(queue.current(), nullptr); // the next waits for the release
    queue.release();
    EXPECT_EQ(queue.current(), nullptr); // still held once
    queue.release();
    ASSERT_NE(queue.current(), nullptr);
    EXPECT_EQ(queue.current()->sparks, 2);

    // A hold that begins with nothing on stage stops everything.
    queue.finish(queue.current());
    queue.hold();
    // The credit is kept while the hold lasts and comes out after the release.
    queue.add(credit(3));
    EXPECT_EQ(queue.current(), nullptr);
    queue.release();
    EXPECT_EQ(queue.current()->sparks, 3);
}

TEST_F(SparksCelebrationsTest, WhenIdleWaitsForTheLastQueuedCredit) {
    bool idleAtOnce = false;
    // A QCoro task starts running at the call, so with an empty queue it reaches its end before
    // the next statement. Queue and flag are passed as parameters because captures would not
    // outlive the temporary lambda.
    [](SparksCelebrations& q, bool& done) -> QCoro::Task<> {
        co_await q.whenIdle();
        done = true;
    }(queue, idleAtOnce);
    EXPECT_TRUE(idleAtOnce);

    queue.add(credit(1));
    queue.add(credit(2));
    bool idle = false;
    [](SparksCelebrations& q, bool& done) -> QCoro::Task<> {
        co_await q.whenIdle();
        done = true;
    }(queue, idle);
    queue.finish(queue.current());
    EXPECT_FALSE(idle);
    queue.finish(queue.current());
    // The waiter resumes inside the last finish(); no event loop runs in this test. This differs
    // from the finished signal, which comes later.
    EXPECT_TRUE(idle);
}

TEST_F(SparksCelebrationsTest, TheBackgroundTakesTheCreditOffStageAndTheForegroundBringsItBack) {
    queue.add(credit(9));
    const SparksCreditRef first = queue.current();
    QSignalSpy changed(&queue, &SparksCelebrations::changed);
    queue.setForeground(false);
    EXPECT_EQ(queue.current(), nullptr);
    // Setting the same state again is not a change, so the count stays at 1.
    queue.setForeground(false);
    EXPECT_EQ(changed.size(), 1);
    queue.setForeground(true);
    // The very same object returns, so whoever plays it can still finish it.
    EXPECT_EQ(queue.current(), first);
}

TEST(SparksNoticesTest, GrantsAndGiftsReadTheirEventsAndSayWhatCame) {
    // Amounts follow the rules of credits: 2.9 becomes 2, and 0 or the text "5" gives nothing. The
    // note is trimmed, and a note that is not text rejects the whole event.
    const struct {
        const char* event;
        std::optional<qint64> amount;
        const char* note;
    } grants[] = {
        {R"({"amount":100,"balance":400,"note":"  thanks for the report "})", 100, "thanks for the report"},
        {R"({"amount":2.9})", 2, ""},
        {R"({"amount":0})", std::nullopt, ""},
        {R"({"balance":5})", std::nullopt, ""},
        {R"({"amount":"5"})", std::nullopt, ""},
        {R"({"amount":5,"note":7})", std::nullopt, ""}};
    for (const auto& c : grants) {
        const std::optional<SparksGrant> grant = SparksGrant::fromEvent(Json::parse(c.event));
        ASSERT_EQ(grant.has_value(), c.amount.has_value()) << c.event;
        if (grant) {
            EXPECT_EQ(grant->amount, *c.amount);
            EXPECT_EQ(grant->note, c.note);
        }
    }
    EXPECT_EQ(SparksGrant::fromEvent(Json::parse(grants[0].event))->message(),
              l10n::trArgs("sparks_granted_toast", {{"n", "100"}}) + " \"thanks for the report\"");
    // An empty note adds neither a space nor quotation marks.
    EXPECT_EQ(SparksGrant::fromEvent(Json::parse(grants[1].event))->message(),
              l10n::trArgs("sparks_granted_toast", {{"n", "2"}}));

    // One giver reads the same as no count and uses the name, while 3 replaces it by the number of
    // people. A missing name stays empty, hence the leading space before "gave Zero".
    const struct {
        const char* event;
        bool valid;
        const char* message;
    } gifts[] = {
        {R"({"amount":25,"server_id":"s1","server_name":"Guild","from_name":"Ada"})", true,
         "Ada gave Guild 25 Sparks"},
        {R"({"amount":25,"server_id":"s1","server_name":"Guild","from_name":"Ada","givers":1})", true,
         "Ada gave Guild 25 Sparks"},
        {R"({"amount":25,"server_id":"s1","server_name":"Guild","givers":3})", true,
         "3 people gave Guild 25 Sparks"},
        {R"({"amount":25,"server_id":0,"server_name":"Zero"})", true, " gave Zero 25 Sparks"},
        {R"({"amount":0,"server_id":"s1"})", false, ""},
        {R"({"amount":5})", false, ""},
        {R"({"amount":"5","server_id":"s1"})", false, ""},
        {R"({"amount":5,"server_id":"s1","givers":"2"})", false, ""},
    };
    // The gift messages are literal English, unlike the grant texts above, which are compared
    // through the translations.
    l10n::setCurrentLanguage("en");
    for (const auto& c : gifts) {
        const std::optional<SparksGift> gift = SparksGift::fromEvent(Json::parse(c.event));
        ASSERT_EQ(gift.has_value(), c.valid) << c.event;
        if (gift) {
            EXPECT_EQ(gift->message(), c.message) << c.event;
        }
    }
    EXPECT_EQ(SparksGift::fromEvent(Json::parse(gifts[3].event))->serverId, "0");
}

TEST(SparksNoticesTest, AGrantBumpsTheBalanceAndShowsASixSecondNoticeWhereThereIsAHost) {
    const int before = SparksWalletChanges::instance().value();
    showSparksGrant({50, {}}); // no notice host: only the counter
    EXPECT_EQ(SparksWalletChanges::instance().value(), before + 1);

    ManualClock clock;
    // Installed before the notice host exists, so the notice is timed by the manual clock. The
    // inner block destroys window and host before the clock is taken away again.
    Clock::setInstance(&clock);
    {
        QWidget window;
        window.resize(600, 400);
        TransientNoticeHost host(&window);
        window.show();
        showSparksGrant({50, QStringLiteral("hi")});
        EXPECT_TRUE(host.isShowing());
        EXPECT_EQ(host.text(), l10n::trArgs("sparks_granted_toast", {{"n", "50"}}) + " \"hi\"");
        EXPECT_EQ(host.icon().deviceIndependentSize(), QSizeF(20, 20)); // the golden sparkles
        EXPECT_EQ(SparksWalletChanges::instance().value(), before + 2);
        // The edge of the six seconds: still up at 5999 ms, gone at 6000.
        clock.advance(5999);
        EXPECT_TRUE(host.isShowing());
        clock.advance(1);
        EXPECT_FALSE(host.isShowing());
    }
    Clock::setInstance(nullptr);
}

} // namespace
