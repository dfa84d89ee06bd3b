/*
 * Tests the microphone test against the real WebRTC engine, and its failures against a scripted
 * one. Starting gives a handle that holds the captured stream, a sending and a receiving
 * connection and, once it arrives, the stream looped back between them. Levels are reported when
 * the manual clock is advanced, whereas the connections need real time, so the tests mix clock
 * steps with waiting. A handle has to be stopped before its fixture goes, because the level
 * callback writes into the fixture.
 */
#include "core/utils/clock.h"
#include "core/utils/platform/mic_test.h"
#include "tests/support/wait.h"

#include "engine/plugin_registrar.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The failure a start ends with, or an empty text.
QString startFailure(std::optional<QString> deviceId) {
    QString failure;
    auto attempt = [&]() -> QCoro::Task<> {
        try {
            auto starting = startMicTest(deviceId, [](double) {});
            const MicTestHandle handle = co_await starting;
            // A start that succeeds is stopped at once, and the failure text stays empty.
            stopMicTest(handle);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    };
    // The coroutine works on these locals by reference, so it must finish before the function
    // returns.
    QCoro::waitFor(attempt());
    return failure;
}

// The WebRTC engine with a test tone for the microphone, its two connections meeting on
// loopback; the level poll runs on a manual clock.
class MicTestTest : public ::testing::Test {
protected:
    MicTestTest()
        : engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink"}) {
        // Drops what an earlier test left in the shared WebRTC state. The destructor does it again
        // while the engine is still alive.
        rtcweave::WebRTC::resetForTesting();
        Clock::setInstance(&clock);
    }
    ~MicTestTest() override {
        Clock::setInstance(nullptr);
        rtcweave::WebRTC::resetForTesting();
    }

    MicTestHandle start() {
        return QCoro::waitFor(startMicTest(std::nullopt, [this](double level) { levels << level; }));
    }
    // Polls until a level passes `holds`.
    bool levelReaches(const std::function<bool(double)>& holds) {
        // Without this, a level reported before the change under test could already satisfy the
        // condition.
        levels.clear();
        return waitUntil([&] {
            // The level poll is tied to this clock, so no level would ever come by waiting alone.
            clock.advance(50);
            return !levels.isEmpty() && holds(levels.last());
        }, 10000);
    }
    // Stops the test and waits until the engine has let both connections go.
    void stop(const MicTestHandle& handle) {
        // Both ids are copied first, since stopping empties the handle's connections.
        const QString sender = handle->senderPeer->id();
        const QString receiver = handle->receiverPeer->id();
        stopMicTest(handle);
        EXPECT_TRUE(waitUntil([&] { return !engineHas(sender) && !engineHas(receiver); }));
    }
    // Whether the engine still has the connection.
    bool engineHas(const QString& peerConnectionId) {
        // Stays true unless the engine answers the question with an error, which is how a
        // connection it no longer knows shows itself.
        bool found = true;
        auto asking = [&]() -> QCoro::Task<> {
            try {
                auto calling = rtcweave::WebRTC::invokeMethod(QStringLiteral("getConnectionState"),
                                                              QVariantMap{{QStringLiteral("peerConnectionId"), peerConnectionId}});
                co_await calling;
            } catch (const std::exception&) {
                found = false;
            }
        };
        QCoro::waitFor(asking());
        return found;
    }

    rtcweave::native::GstWebRtcEngine engine;
    ManualClock clock;
    QList<double> levels;
};

TEST(MicTestConstraints, DefaultOrChosenInput) {
    EXPECT_EQ(micTestConstraints(std::nullopt).value("audio"), QVariant(true));
    // An empty id means the default input, just like no id. A chosen one is wrapped as optional, a
    // list whose first entry names the source.
    EXPECT_EQ(micTestConstraints(QString()).value("audio"), QVariant(true));
    EXPECT_EQ(micTestConstraints(std::nullopt).value("video"), QVariant(false));
    const QVariantMap audio = micTestConstraints(QString("mic-2")).value("audio").toMap();
    EXPECT_EQ(audio.value("optional").toList().first().toMap().value("sourceId"), "mic-2");
}

TEST_F(MicTestTest, TheLevelFollowsTheLoopedSoundAndMonitoringSilencesIt) {
    const MicTestHandle handle = start();
    // The start may return before the looped stream has arrived.
    ASSERT_TRUE(waitUntil([&] { return handle->loopedStream != nullptr; }, 10000));
    EXPECT_TRUE(levelReaches([](double level) { return level > 0.05 && level <= 1.0; }));

    setMicMonitoring(handle, false);
    // The looped track is switched off at once, while the level takes some polls to fall. The
    // limits 0.05 and 0.01 lie apart, so a value between them counts as neither sound nor silence.
    EXPECT_FALSE(handle->loopedStream->audioTracks.first()->enabled());
    EXPECT_TRUE(levelReaches([](double level) { return level < 0.01; }));
    setMicMonitoring(handle, true);
    EXPECT_TRUE(levelReaches([](double level) { return level > 0.05; }));
    stop(handle);
}

TEST_F(MicTestTest, StoppingReleasesEverythingOnce) {
    const MicTestHandle handle = start();
    stop(handle);
    // A second stop on the same handle must do nothing.
    stopMicTest(handle);
    EXPECT_FALSE(handle->senderPeer);
    EXPECT_FALSE(handle->receiverPeer);
    EXPECT_FALSE(handle->loopedStream);
    EXPECT_FALSE(handle->localStream);
    // Time for several polls. The clock has not moved since the start, so any level in the list
    // would come from a poll that outlived the stop.
    clock.advance(200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(levels.isEmpty());
    setMicMonitoring(handle, true); // nothing left to act on
}

// An engine that captures and then refuses one step, recording what it was asked.
class RefusingEngine {
public:
    explicit RefusingEngine(QString refused)
        : _refused(std::move(refused)) {
        rtcweave::WebRTC::resetForTesting();
        belmiq::engine::PluginRegistrar::instance().setMethodHandler(
            "RtcWeave.Method", [this](const belmiq::engine::MethodCall& call, belmiq::engine::MethodResult result) {
                // Recorded before the answer is chosen, so the refused call is listed as well.
                calls << call.method;
                // Any refused method fails on its first call except createPeerConnection, which
                // fails from the second on. Its first call raises the count to 1, which is not
                // above 1, and falls through to the success below. The second makes it 2 and is
                // refused.
                if (call.method == _refused && (call.method != "createPeerConnection" || ++_connections > 1))
                    result.error(call.method + "Failed", "refused");
                else if (call.method == "getUserMedia")
                    result.success(QVariantMap{
                        {"streamId", "s1"},
                        {"audioTracks", QVariantList{QVariantMap{{"id", "a1"}, {"label", "Mic"}, {"kind", "audio"}, {"enabled", true}}}},
                        {"videoTracks", QVariantList()}});
                else if (call.method == "createPeerConnection")
                    result.success(QVariantMap{{"peerConnectionId", "pc1"}});
                else
                    result.success();
            });
    }
    ~RefusingEngine() {
        // The handler points to this object, so the channel is removed before it goes.
        belmiq::engine::PluginRegistrar::instance().removeChannel("RtcWeave.Method");
        rtcweave::WebRTC::resetForTesting();
    }
    QStringList calls;

private:
    QString _refused;
    int _connections = 0;
};

TEST(MicTestFailures, ARefusedCaptureReachesTheCaller) {
    RefusingEngine engine("getUserMedia");
    // A capture failure arrives with a prefix, while the refused connection in the next test
    // arrives as the bare text.
    EXPECT_EQ(startFailure(QString("missing")), "Unable to getUserMedia: refused");
}

TEST(MicTestFailures, AStartThatFailsHalfwayReleasesTheMicrophone) {
    RefusingEngine engine("createPeerConnection");
    EXPECT_EQ(startFailure(std::nullopt), "refused");
    // The failure can reach the caller before the clean-up is done. By the time the stream is
    // disposed of, its track and the one connection that was made must have been released too.
    ASSERT_TRUE(waitUntil([&] { return engine.calls.contains("streamDispose"); }));
    EXPECT_TRUE(engine.calls.contains("trackDispose"));
    EXPECT_TRUE(engine.calls.contains("peerConnectionClose"));
}

} // namespace
