/*
 * Tests the microphone test on the local media bridge, with a made-up meter in place of a sound
 * device. The fixture installs a manual clock and the bridge as the shared instances. Starting
 * opens a capture through the bridge, and each advance of the clock lets the poll read the meter
 * and pass a level to the callback. Two tests install a bridge of their own to make the start
 * fail, at the capture or halfway through.
 */
#include "core/utils/clock.h"
#include "core/utils/platform/local_media_bridge.h"
#include "core/utils/platform/mic_test.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

struct FixedMeter : AudioLevelMeter {
    explicit FixedMeter(double* value)
        : value(value) {}
    // Read through the pointer at each call, so a test changes the sound by assigning to the
    // number. That number must outlive the meter.
    double level() const override { return *value; }
    double* value;
};

class MicTestTest : public ::testing::Test {
protected:
    MicTestTest() {
        Clock::setInstance(&clock);
        MediaBridge::setInstance(&bridge);
    }
    ~MicTestTest() override {
        MediaBridge::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    MicTestHandle start() {
        return QCoro::waitFor(startMicTest(std::nullopt, [this](double level) { levels << level; }));
    }

    ManualClock clock;
    // Declared before the bridge, so it is destroyed after it and after the meters that point
    // here.
    double input = 0.4;
    QStringList devices;
    LocalMediaBridge bridge{[this](const QString& id) {
        // Notes which device was asked for, once for each meter made.
        devices << id;
        return std::make_unique<FixedMeter>(&input);
    }};
    QList<double> levels;
};

TEST(MicTestConstraints, DefaultOrChosenInput) {
    EXPECT_EQ(micTestConstraints(std::nullopt).value("audio"), QVariant(true));
    EXPECT_EQ(micTestConstraints(QString()).value("audio"), QVariant(true));
    EXPECT_EQ(micTestConstraints(std::nullopt).value("video"), QVariant(false));
    const QVariantMap audio = micTestConstraints(QString("mic-2")).value("audio").toMap();
    EXPECT_EQ(audio.value("optional").toList().first().toMap().value("sourceId"), "mic-2");
}

TEST_F(MicTestTest, TheLevelFollowsTheLoopedInputClamped) {
    const MicTestHandle handle = start();
    // No chosen device reaches the meter factory as an empty id, and the capture is opened just
    // once.
    EXPECT_EQ(devices, QStringList{""});
    ASSERT_TRUE(handle->loopedStream);
    clock.advance(50);
    // One step of 50 gives exactly one level. It may be delivered after the advance has returned,
    // so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return levels.size() == 1; }));
    EXPECT_DOUBLE_EQ(levels[0], 0.4);

    input = 1.7;
    clock.advance(50);
    ASSERT_TRUE(waitUntil([&] { return levels.size() == 2; }));
    // The meter says 1.7, but the callback never gets more than 1.0.
    EXPECT_DOUBLE_EQ(levels[1], 1.0);
    stopMicTest(handle);
}

TEST_F(MicTestTest, StoppingReleasesEverythingOnce) {
    const MicTestHandle handle = start();
    EXPECT_EQ(bridge.liveStreams(), 1);
    // Read while the handle still has its stream, because the check after the stop needs the id.
    const QString trackId = handle->localStream->audioTracks.first().id;
    stopMicTest(handle);
    stopMicTest(handle);
    // The second stop must not count the stream down again: one stream was open and none is left.
    EXPECT_EQ(bridge.liveStreams(), 0);
    EXPECT_FALSE(bridge.trackEnabled(trackId));
    EXPECT_FALSE(handle->senderPeer);
    EXPECT_FALSE(handle->receiverPeer);
    EXPECT_FALSE(handle->loopedStream);
    clock.advance(200);
    QCoreApplication::processEvents();
    // The clock first moves after the stop, so a single level here would mean that the poll was
    // still running.
    EXPECT_TRUE(levels.isEmpty());
    setMicMonitoring(handle, true); // nothing left to act on
}

TEST_F(MicTestTest, MonitoringSwitchesTheLoopedTracksAndReceiverVolumes) {
    const MicTestHandle handle = start();
    const QString looped = handle->loopedStream->audioTracks.first().id;
    setMicMonitoring(handle, false);
    // The volume is set a little later than the call, so it is waited for. Silencing takes both,
    // the track switched off and its volume at 0, and switching back on restores both.
    ASSERT_TRUE(waitUntil([&] { return bridge.trackVolume(looped) == 0.0; }));
    EXPECT_FALSE(bridge.trackEnabled(looped));
    setMicMonitoring(handle, true);
    ASSERT_TRUE(waitUntil([&] { return bridge.trackVolume(looped) == 1.0; }));
    EXPECT_TRUE(bridge.trackEnabled(looped));
    stopMicTest(handle);
}

TEST_F(MicTestTest, AFailedCaptureReachesTheCaller) {
    LocalMediaBridge failing([](const QString&) -> std::unique_ptr<AudioLevelMeter> {
        // Thrown from inside the meter factory. It has to pass through the bridge and the start
        // unchanged, down to its text.
        throw MediaBridgeError("Unable to getUserMedia: no input device");
    });
    MediaBridge::setInstance(&failing);
    QString error;
    auto probe = [&]() -> QCoro::Task<> {
        try {
            co_await startMicTest(QString("missing"), [](double) {});
        } catch (const MediaBridgeError& e) {
            error = e.what();
        }
    };
    QCoro::waitFor(probe());
    EXPECT_EQ(error, "Unable to getUserMedia: no input device");
}

// Captures like the local bridge, but cannot make a second peer connection.
class OneConnectionBridge : public LocalMediaBridge {
public:
    using LocalMediaBridge::LocalMediaBridge;
    QCoro::Task<std::shared_ptr<PeerConnection>> createPeerConnection(QVariantMap configuration) override {
        // Counted before the check, so the refused attempt is included.
        if (++connections > 1)
            throw MediaBridgeError("no second connection");
        return LocalMediaBridge::createPeerConnection(configuration);
    }
    int connections = 0;
};

TEST_F(MicTestTest, AStartThatFailsHalfwayClosesTheMicrophone) {
    OneConnectionBridge failing([this](const QString&) { return std::make_unique<FixedMeter>(&input); });
    MediaBridge::setInstance(&failing);
    bool failed = false;
    auto probe = [&]() -> QCoro::Task<> {
        try {
            co_await startMicTest(std::nullopt, [](double) {});
        } catch (const MediaBridgeError&) {
            failed = true;
        }
    };
    QCoro::waitFor(probe());
    EXPECT_TRUE(failed);
    // One connection was made and one refused, with no further try.
    EXPECT_EQ(failing.connections, 2);
    // The capture was already open when the second connection failed. The caller never gets a
    // handle to stop, so the start itself has to close it.
    EXPECT_EQ(failing.liveStreams(), 0);
}

} // namespace
