/*
 * Runs RewardCelebrator against scripted hooks and checks when unlock dialogs come up, when grants
 * are marked seen and how a first action onboards the user. A test sets the answers on
 * CelebratorScript, lets celebrate() or a RewardMoments signal start a pass, and then reads the
 * counters and lists the hooks filled. RewardMoments and Clock are shared by the whole process, so
 * the fixture resets both around each test. The hooks point back into the script, which therefore
 * has to outlive the celebrator using them.
 */
#include "core/services/reward_moments.h"
#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "features/rewards/reward_celebrator.h"
#include "tests/support/wait.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Builds a hat grant. Pass false for isNew to get one the user has already seen.
RewardGrant celebratorGrant(const QString& ref, const QString& source, bool isNew = true) {
    RewardGrant grant;
    grant.itemId = QStringLiteral("hat:") + ref;
    grant.kind = QStringLiteral("hat");
    grant.ref = ref;
    grant.name = ref;
    grant.source = source;
    grant.isNew = isNew;
    return grant;
}

// The home shell's side, recorded: loads answer `rewards` (optionally held until released),
// the dialog queue records what it was given and answers `wearChoice`.
class CelebratorScript {
public:
    Rewards rewards;
    int loads = 0;
    int seen = 0;
    QList<QString> worn;
    QList<QList<RewardGrant>> queues;
    QList<std::pair<QString, Json>> events;
    // The hat ref the dialog queue answers with; nullopt means no hat was chosen.
    std::optional<QString> wearChoice;
    // nullopt plays a failed onboarding call, which is different from an answer of false.
    std::optional<bool> onboardAnswer = true;
    int onboardCalls = 0;
    QList<QString> welcomes;
    // While set, each load waits for `release`. Once `release` has completed, later loads pass
    // straight through, so a test needn't clear this flag.
    bool holdLoads = false;
    Completion release;
    QWidget screen;

    // Most of these lambdas capture `this`, so the script must stay at the same address for as
    // long as a celebrator holds the hooks.
    RewardCelebratorHooks hooks() {
        RewardCelebratorHooks hooks;
        hooks.context = [this]() -> QWidget* { return &screen; };
        hooks.load = [this]() { return load(); };
        hooks.markOnboarded = [this]() { return onboard(); };
        hooks.markSeen = [this]() { return markSeen(); };
        hooks.openRewards = [] {};
        hooks.wear = [this](QString ref) { return wear(ref); };
        // Reports each grant as shown and closed before the answer is returned, always without
        // wearing. What the user picks comes from wearChoice alone, so `closed` and the answer can
        // be set up independently.
        hooks.unlockQueue = [this](QWidget*, QList<RewardGrant> grants,
                                   std::function<void(const RewardGrant&)> shown,
                                   std::function<void(const RewardGrant&, bool)> closed) {
            queues.append(grants);
            for (const RewardGrant& grant : grants) {
                shown(grant);
                closed(grant, false);
            }
            return answerQueue(wearChoice);
        };
        // Keeps the text alone; the hat and the callback are dropped, so no test here can act on
        // the notice.
        hooks.welcomeNotice = [this](QString, QString text, std::function<void()>) { welcomes.append(text); };
        hooks.report = [this](QString event, Json properties) { events.append({event, properties}); };
        return hooks;
    }

    QList<QString> eventNames() const {
        QList<QString> names;
        for (const auto& [name, properties] : events)
            names.append(name);
        return names;
    }

private:
    // Counts the load before waiting, so a test can see that a held load has begun. `rewards` is
    // read after the wait, so a change made while the load is held still reaches the caller.
    QCoro::Task<std::optional<Rewards>> load() {
        ++loads;
        if (holdLoads)
            co_await release.wait();
        Rewards copy = rewards; // co_return moves from what it is given
        co_return copy;
    }
    QCoro::Task<std::optional<bool>> onboard() {
        ++onboardCalls;
        co_return onboardAnswer;
    }
    // Clears isNew in the script's own data, as a server would remember it. The next load then
    // brings no new grants, and without this a second pass would show the same dialogs again.
    QCoro::Task<> markSeen() {
        ++seen;
        for (RewardGrant& grant : rewards.owned)
            grant.isNew = false;
        co_return;
    }
    QCoro::Task<> wear(QString ref) {
        worn.append(ref);
        co_return;
    }
    // Takes the choice by value so that the coroutine owns its copy, and is static because it
    // needs nothing from the script.
    static QCoro::Task<std::optional<QString>> answerQueue(std::optional<QString> choice) {
        co_return choice;
    }
};

class RewardCelebratorTest : public ::testing::Test {
protected:
    // Clears typing and voice state that an earlier test may have left, since either would defer
    // the dialogs. Tests start as onboarded, because a user who isn't gets no dialogs.
    void SetUp() override {
        Clock::setInstance(&clock);
        RewardMoments::composerClosed();
        RewardMoments::noteVoiceState(false, false);
        script.rewards.onboarded = true;
    }
    void TearDown() override {
        RewardMoments::composerClosed();
        RewardMoments::noteVoiceState(false, false);
        // The clock is a member of the fixture, so the shared pointer to it has to be cleared
        // before the fixture goes.
        Clock::setInstance(nullptr);
    }
    ManualClock clock;
    CelebratorScript script;
};

TEST_F(RewardCelebratorTest, CallsDuringAPassGiveExactlyOneMorePass) {
    script.rewards.owned = {celebratorGrant("crown", "feedback")};
    // Keeps the first pass waiting in its load, so that the calls below meet a pass still running.
    script.holdLoads = true;
    RewardCelebrator celebrator(script.hooks());
    QCoro::Task<> first = celebrator.celebrate();
    // Three calls during one pass ask for a single further pass between them: the loads go from 1
    // to 2, not to 4.
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(celebrator.celebrate()); // returns at once: a pass is running
    EXPECT_EQ(script.loads, 1);
    script.release.complete();
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(script.loads, 2);
    // The first pass showed the grant and marked it seen; the second found nothing new.
    EXPECT_EQ(script.queues.size(), 1);
    EXPECT_EQ(script.seen, 1);
    // A call after everything has ended starts a pass of its own. If the running state were left
    // set, this would return without a third load.
    QCoro::waitFor(celebrator.celebrate());
    EXPECT_EQ(script.loads, 3); // nothing is left running
}

TEST_F(RewardCelebratorTest, TypingDefersTheDialogsUntilFourQuietSecondsAndReloadsFirst) {
    script.rewards.owned = {celebratorGrant("crown", "feedback"), celebratorGrant("halo", "streak_30")};
    RewardCelebrator celebrator(script.hooks());
    RewardMoments::noteTyping();
    QCoro::Task<> pass = celebrator.celebrate();
    // The deferral is reported before celebrate() first suspends, so it can be checked without
    // waiting for the task.
    ASSERT_EQ(script.eventNames(), QList<QString>{"reward_unlock_deferred"});
    EXPECT_EQ(script.events[0].second, (Json{{"reason", "typing"}, {"count", 2}}));
    // 3000 and 3999 make 6999 ms since the first keystroke but only 3999 since the second, one
    // short of the four seconds, so no dialog may show yet.
    clock.advance(3000);
    RewardMoments::noteTyping(); // a keystroke restarts the four seconds
    clock.advance(3999);
    EXPECT_TRUE(script.queues.isEmpty());
    // Meanwhile another client saw the crown: it is no longer new.
    script.rewards.owned[0].isNew = false;
    // This last millisecond completes the quiet time. The pass then loads again instead of using
    // what it had, so the queue holds the halo alone.
    clock.advance(1);
    QCoro::waitFor(std::move(pass));
    ASSERT_EQ(script.queues.size(), 1);
    ASSERT_EQ(script.queues[0].size(), 1);
    EXPECT_EQ(script.queues[0][0].ref, "halo");
    // One load when the pass began and one after the wait.
    EXPECT_EQ(script.loads, 2);
    // The event after the deferral says what the dialogs had been waiting for.
    EXPECT_EQ(script.events[1].second["waited_for"], "typing");
}

TEST_F(RewardCelebratorTest, WhatAPassShowsAndMarks) {
    struct Case {
        const char* name;
        QList<RewardGrant> owned;
        bool onboarded;
        qint64 unseenCount;
        bool hasScreen;
        qsizetype dialogs;
        int seen;
        QList<QString> events;
    };
    // Dialogs and marking are separate outcomes. A grant with source "register" is marked seen
    // without a dialog, whereas a user not yet onboarded or a missing screen leaves the grants new
    // for a later pass.
    const QList<Case> cases{
        {"not onboarded: a deferral, nothing shown or marked",
         {celebratorGrant("crown", "feedback")},
         false,
         1,
         true,
         0,
         0,
         {"reward_unlock_deferred"}},
        {"only the account's own grants: marked seen without a dialog",
         {celebratorGrant("beanie", "register")},
         true,
         1,
         true,
         0,
         1,
         {}},
        {"no screen: nothing shown, nothing marked",
         {celebratorGrant("crown", "feedback")},
         true,
         1,
         false,
         0,
         0,
         {}},
        {"a new grant: its dialog, then seen",
         {celebratorGrant("beanie", "register", false), celebratorGrant("crown", "feedback")},
         true,
         1,
         true,
         1,
         1,
         {"reward_unlock_shown", "reward_unlock_closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script for each row starts the counters at zero. It is declared before the
        // celebrator and so is destroyed after it.
        CelebratorScript run;
        run.rewards.owned = c.owned;
        run.rewards.onboarded = c.onboarded;
        run.rewards.unseenCount = c.unseenCount;
        RewardCelebratorHooks hooks = run.hooks();
        // Replaces the hook before the celebrator takes it over; a null widget is how the shell
        // says there is no screen to show dialogs on.
        if (!c.hasScreen)
            hooks.context = [] { return static_cast<QWidget*>(nullptr); };
        RewardCelebrator celebrator(std::move(hooks));
        QCoro::waitFor(celebrator.celebrate());
        // Counts the calls to the dialog queue, not the grants within them.
        EXPECT_EQ(run.queues.size(), c.dialogs);
        EXPECT_EQ(run.seen, c.seen);
        EXPECT_EQ(run.eventNames(), c.events);
    }
}

TEST_F(RewardCelebratorTest, TheChosenHatIsPutOnBeforeTheGrantsAreMarkedSeen) {
    script.rewards.owned = {celebratorGrant("crown", "feedback")};
    // The queue answers with a bare ref and the celebrator passes it to `wear` unchanged: "crown",
    // not "hat:crown".
    script.wearChoice = QStringLiteral("crown");
    RewardCelebrator celebrator(script.hooks());
    QCoro::waitFor(celebrator.celebrate());
    EXPECT_EQ(script.worn, QList<QString>{"crown"});
    EXPECT_EQ(script.seen, 1);
}

TEST_F(RewardCelebratorTest, TheFirstMessageOnboardsOnceWelcomesTheBeanieAndShowsWhatWaited) {
    script.rewards.onboarded = false;
    script.rewards.wornHatId = QStringLiteral("beanie");
    script.rewards.owned = {celebratorGrant("beanie", "register"), celebratorGrant("crown", "feedback")};
    RewardCelebrator celebrator(script.hooks());
    // The user isn't onboarded, so this pass leaves the crown waiting for the action below.
    QCoro::waitFor(celebrator.celebrate());
    EXPECT_TRUE(script.queues.isEmpty());

    // A failed onboarding call leaves the user as they were; the next action tries again.
    script.onboardAnswer = std::nullopt;
    // The celebrator hears of this through RewardMoments, so the test has no task to wait on and
    // polls the counter instead.
    RewardMoments::noteMessageSent();
    ASSERT_TRUE(waitUntil([&] { return script.onboardCalls == 1; }));
    EXPECT_TRUE(script.welcomes.isEmpty());

    // Both are needed: the answer makes the call succeed, and the flag is what the next load
    // returns. With the flag still false, the following pass would defer the crown again.
    script.onboardAnswer = true;
    script.rewards.onboarded = true;
    // Joining voice counts as an action just as a message does. It brings the second onboarding
    // call, the welcome and then the dialog for the crown.
    RewardMoments::noteVoiceJoined();
    ASSERT_TRUE(waitUntil([&] { return script.queues.size() == 1; }));
    EXPECT_EQ(script.onboardCalls, 2);
    EXPECT_EQ(script.welcomes, QList<QString>{"You're wearing your welcome Beanie."});
    EXPECT_TRUE(script.eventNames().contains("onboarded"));
    EXPECT_TRUE(script.eventNames().contains("welcome_hat_toast_shown"));

    // Once onboarded, actions are ignored.
    RewardMoments::noteMessageSent();
    // The condition never holds, so this simply lets the event loop run for a while, giving an
    // unwanted third call time to show up.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(script.onboardCalls, 2);
}

TEST_F(RewardCelebratorTest, AVoiceSessionIsACallUntilItEndsAndItsJoinIsAnAction) {
    QList<QString> actions;
    QObject::connect(&RewardMoments::instance(), &RewardMoments::action, &script.screen,
                     [&](const QString& what) { actions.append(what); });
    // The first argument means joining and the second connected. Joining already counts as a call.
    RewardMoments::noteVoiceState(true, false); // joining
    EXPECT_EQ(RewardMoments::busyReason(), "call");
    RewardMoments::noteVoiceState(false, true);
    RewardMoments::noteVoiceState(false, true); // a later change while connected
    // A call takes precedence over typing, but the keystroke is not lost: the clock stands still
    // here, so typing becomes the reason as soon as the call ends.
    RewardMoments::noteTyping();
    EXPECT_EQ(RewardMoments::busyReason(), "call");
    RewardMoments::noteVoiceState(false, false);
    EXPECT_EQ(RewardMoments::busyReason(), "typing");
    RewardMoments::composerClosed();
    EXPECT_TRUE(RewardMoments::isQuiet());
    // Joining and the repeated connected state add nothing; just the change to connected counts as
    // an action.
    EXPECT_EQ(actions, QList<QString>{"voice"});
}

} // namespace
