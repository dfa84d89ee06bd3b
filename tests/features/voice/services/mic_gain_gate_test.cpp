#include "core/api/shared_result.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/voice/services/mic_gain_gate.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A gate over a recorded track, with the session's push-to-talk key in the test's hands. The
// session's press and release are the gate's open and close with the key state set first.
class MicGainGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        MicGateTrack track;
        track.present = [this] { return present; };
        track.live = [this] { return live; };
        track.makeLive = [this]() -> QCoro::Task<> {
            // The room takes its time to unmute the publication.
            co_await Clock::instance().delay(makeLiveMs);
            live = true;
        };
        track.setGain = [this](double gain) {
            log.push_back(at() + " g" + QString::number(gain).toStdString());
        };
        track.setEnabled = [this](bool on) { log.push_back(at() + (on ? " on" : " off")); };
        MicGateSession session;
        session.shown = [this] { return shown; };
        session.keyHeld = [this] { return keyHeld; };
        session.pushToTalk = [this] { return pushToTalk; };
        session.inputVolume = [this] { return input; };
        gate = std::make_unique<MicGainGate>(std::move(track), std::move(session));
    }
    void TearDown() override {
        gate.reset();
        Clock::setInstance(nullptr);
    }

    std::string at() const { return std::to_string(clock.monotonicMs()); }

    void press() {
        if (keyHeld) {
            gate->openAt(input);
            return;
        }
        keyHeld = true;
        spawn(gate->open(), nullptr, QStringLiteral("test press"));
    }
    void release() {
        keyHeld = false;
        spawn(gate->close(), nullptr, QStringLiteral("test release"));
    }
    // Moves time to `ms` since the start, one millisecond at a time.
    void until(qint64 ms) {
        while (clock.monotonicMs() < ms) {
            clock.advance(1);
            QCoreApplication::processEvents();
        }
    }

    ManualClock clock;
    std::unique_ptr<MicGainGate> gate;
    bool present = true;
    bool live = true;
    qint64 makeLiveMs = 40;
    bool shown = true;
    bool keyHeld = false;
    bool pushToTalk = true;
    double input = 1.0;
    std::vector<std::string> log;
};

using Timeline = std::vector<std::string>;

TEST_F(MicGainGateTest, APressHoldsNinetyMillisecondsThenFadesInEightSteps) {
    input = 0.8;
    press();
    until(400);
    EXPECT_EQ(log, (Timeline{"0 g0", "0 on", "0 g0", "90 g0", "105 g0.1", "120 g0.2", "135 g0.3", "150 g0.4",
                             "165 g0.5", "180 g0.6", "195 g0.7", "210 g0.8"}));
    EXPECT_DOUBLE_EQ(gate->gain(), 0.8);

    log.clear();
    release();
    until(500);
    // 60 ms in 8 steps of ceil(7.5) = 8 ms, then the track goes off.
    EXPECT_EQ(log, (Timeline{"400 g0.8", "408 g0.7", "416 g0.6", "424 g0.5", "432 g0.4", "440 g0.3",
                             "448 g0.2", "456 g0.1", "464 g0", "464 off"}));
}

TEST_F(MicGainGateTest, PressAndReleaseRacesEndWithTheLastChange) {
    // A release inside the hold: no fade-in ever starts, the release fades 0 to 0 and closes.
    press();
    until(50);
    release();
    until(300);
    EXPECT_EQ(log, (Timeline{"0 g0", "0 on", "0 g0", "50 g0", "58 g0", "66 g0", "74 g0", "82 g0", "90 g0",
                             "98 g0", "106 g0", "114 g0", "114 off"}));

    // A press during the release fade stops that fade at its next step; the track stays on.
    log.clear();
    press();
    until(600);
    release();
    until(612);
    press();
    until(620);
    EXPECT_EQ(log, (Timeline{"300 g0", "300 on", "300 g0", "390 g0", "405 g0.125", "420 g0.25", "435 g0.375",
                             "450 g0.5", "465 g0.625", "480 g0.75", "495 g0.875", "510 g1", "600 g1",
                             "608 g0.875", "612 g0", "612 on", "612 g0"}));
    until(900);
    EXPECT_EQ(std::count(log.begin(), log.end(), "616 g0.75"), 0) << "the release fade stopped";
    EXPECT_EQ(log.back(), "822 g1") << "the second press opened fully";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.ends_with("off"); }),
              0);

    // A repeated key-down while held ends a hold or fade at once at the input volume.
    log.clear();
    release();
    until(1000);
    press();
    until(1100);
    press();
    until(1400);
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(Timeline(log.end() - 6, log.end()),
              (Timeline{"1000 g0", "1000 on", "1000 g0", "1090 g0", "1100 on", "1100 g1"}));
    EXPECT_EQ(log.back(), "1100 g1");
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("1105"); }), 0)
        << "the fade-in stopped at the repeat";
}

TEST_F(MicGainGateTest, AMutedPublicationIsUnmutedFirstAndARepeatMeanwhileDoesNotSkipTheHold) {
    live = false;
    makeLiveMs = 40;
    press();
    until(20);
    press(); // the window's key and the global key both report the press
    until(400);
    EXPECT_TRUE(live);
    EXPECT_EQ(log, (Timeline{"0 g0", "20 on", "20 g1", "40 g0", "40 on", "40 g0", "130 g0", "145 g0.125",
                             "160 g0.25", "175 g0.375", "190 g0.5", "205 g0.625", "220 g0.75", "235 g0.875",
                             "250 g1"}));
}

TEST_F(MicGainGateTest, WithoutATrackNothingIsTouchedAndTheGainIsKept) {
    present = false;
    press();
    until(300);
    release();
    until(400);
    EXPECT_TRUE(log.empty());
    EXPECT_DOUBLE_EQ(gate->gain(), 1.0);

    // The mode's resting state after a publication: push-to-talk closed, open microphone at the input.
    present = true;
    input = 0.5;
    gate->applyForMode();
    pushToTalk = false;
    gate->applyForMode();
    live = false;
    gate->applyForMode();
    EXPECT_EQ(log, (Timeline{"400 off", "400 g0", "400 on", "400 g0.5", "400 off", "400 g0.5"}));
}

TEST_F(MicGainGateTest, AGateWhoseViewWentStopsAtItsNextStep) {
    input = 0;
    press();
    until(150);
    EXPECT_EQ(log.back(), "150 g0") << "an input volume of 0 opens to silence";
    shown = false;
    until(400);
    EXPECT_EQ(log.back(), "150 g0");
}

} // namespace
