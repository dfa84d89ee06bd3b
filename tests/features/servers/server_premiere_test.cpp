/*
 * Plays the server premiere over a real window while the test holds the three things it waits for:
 * the creation's answer, the minimum time on a manual clock, and the ready mark for the new
 * server. playInto runs the scene as a detached coroutine and writes its result or exception into
 * a shared Outcome, and created suspends until the test completes HeldCreate. Painting and
 * animation need the event loop, so tests poll with waitUntil for what the scene shows. TearDown
 * drives a started scene to its end before the window and clock go away.
 */
#include "core/l10n/translations.h"
#include "core/services/server_entry.h"
#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "features/servers/screens/server_premiere.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Written by playInto and read by the test. An error and a server id are kept apart so that a
// creation without an id (nullopt, no error) differs from one that failed.
struct Outcome {
    bool done = false;
    std::optional<QString> serverId;
    std::exception_ptr error;
};

QCoro::Task<> playInto(QWidget* window, ServerPremiere::Create create, std::function<void(QString)> onCreated,
                       std::shared_ptr<Outcome> outcome) {
    // Nobody awaits the task that runs here, so an exception must be stored for the test to look
    // at; done is set on either path, after the result is in place.
    try {
        auto playing = ServerPremiere::play(window, std::move(create), std::move(onCreated),
                                            QStringLiteral("Board Games"));
        outcome->serverId = co_await playing;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// A creation that answers when the test says.
struct HeldCreate {
    Completion answered;
    std::optional<QString> id;
    bool fails = false;
};

QCoro::Task<std::optional<QString>> created(std::shared_ptr<HeldCreate> held) {
    // The id and fails fields are read after this wait, so a test has to set them before it
    // completes answered.
    co_await held->answered.wait();
    if (held->fails)
        throw std::runtime_error("name taken");
    co_return held->id;
}

class ServerPremiereTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        QApplication::setEffectEnabled(Qt::UI_General, false); // the shorter fades of reduced motion
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override {
        // Lets a scene that still waits for its creation go on. Tests that answered it themselves
        // complete it a second time here.
        held->answered.complete();
        // A scene still playing ends: its waits run on this test's clock.
        waitUntil(
            [&] {
                clock.advance(100);
                return outcome->done;
            },
            5000);
        ServerEntry::reset();
        QApplication::setEffectEnabled(Qt::UI_General, true);
        Clock::setInstance(nullptr);
    }
    void start() {
        // The creation holds its own reference to held, while the announcing callback points into
        // the fixture, so the scene must be over before the fixture is destroyed.
        playInto(
            &window, [held = held] { return created(held); }, [this](const QString& id) { announced << id; },
            outcome);
    }
    // Null once the scene has been removed, which the tests use as the sign that the curtain is
    // gone.
    ServerPremiere* scene() const { return window.findChild<ServerPremiere*>("server_premiere"); }

    ManualClock clock;
    QWidget window;
    std::shared_ptr<HeldCreate> held = std::make_shared<HeldCreate>();
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    QStringList announced;
};

TEST_F(ServerPremiereTest, TheCurtainStaysClosedUntilTheNewServerIsShownAndAtLeastTheMinimum) {
    start();
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->curtain(), 1) << "with reduced motion the panels are there at once";
    ASSERT_TRUE(waitUntil([&] { return scene()->marquee() == 1; }));
    EXPECT_EQ(scene()->stage(), 0);
    held->id = QStringLiteral("new-1");
    held->answered.complete();
    // Checked without a wait: completing the answer resumes the creation and calls back with the
    // id before complete() returns.
    EXPECT_EQ(announced, QStringList{"new-1"});
    ASSERT_TRUE(waitUntil([&] { return scene()->stage() == 2; })) << "seating, then the doors a frame later";
    clock.advance(ServerPremiere::kMinimumMs);
    // The condition is never true, so it just runs the event loop for 50 ms, in which a scene that
    // ended too early would disappear.
    waitUntil([] { return false; }, 50);
    ASSERT_NE(scene(), nullptr) << "still waiting for the home screen";
    // With the minimum already over, the mark for the new id is the last thing the scene waits
    // for.
    ServerEntry::markReady("new-1");
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->serverId, "new-1");
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(scene(), nullptr);
}

TEST_F(ServerPremiereTest, NoIdStaysOnTheFirstLineAndWaitsOnlyTheMinimum) {
    start();
    held->answered.complete();
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(scene()->stage(), 0);
    // Half a second of real time passes but the manual clock stands still, so the minimum has not
    // run out and the scene must still be playing.
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(outcome->done);
    // No ServerEntry mark is made here: without an id there is no server to wait for.
    clock.advance(ServerPremiere::kMinimumMs);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->serverId, std::nullopt);
}

TEST_F(ServerPremiereTest, AFailedCreationOpensTheCurtainAndReachesTheCaller) {
    start();
    held->fails = true;
    held->answered.complete();
    // The clock is not advanced, so a failure has to end the scene without serving out the
    // minimum.
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), std::runtime_error);
    EXPECT_EQ(scene(), nullptr);
    // Stages seen here run from 0 to 2; a number beyond them, such as 7, still gives the line of
    // the doors.
    EXPECT_EQ(ServerPremiere::stageLine(7), l10n::tr("premiere_stage_doors"));
}

} // namespace

namespace {

// A picture of the premiere with its curtain closed, for looking at it: set BELMIQ_SHOTS_DIR.
TEST_F(ServerPremiereTest, PictureOfThePremiere) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    window.setStyleSheet(QStringLiteral("background: #2b2d31;"));
    start();
    // The picture is taken once the marquee is fully in, while the creation is still unanswered
    // and the curtain therefore closed.
    ASSERT_TRUE(waitUntil([&] { return scene()->marquee() == 1; }));
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/premiere.png")));
}

} // namespace
