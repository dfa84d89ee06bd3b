#pragma once

#include "rtcweave/native/gst_webrtc_engine.h"
#include "tests/core/livekit/voice_client_commands.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

namespace belmiq::testing {

// The test tones of the voice tests' two users' microphones.
inline constexpr int kAdaToneHz = 440;
inline constexpr int kBobToneHz = 660;

// The devserver of the voice tests, its demo community with a voice channel "v1" beside general,
// and the engine of this process, which answers its media-room double's connections.
class VoiceClientsTest : public ::testing::Test {
protected:
    VoiceClientsTest()
        : engine(rtcweave::native::EngineOptions{true, false, 440.0, QStringLiteral("fakesink")}) {}

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(server.openDemoCommunity());
        addVoiceChannel(server, "v1", "lounge two");
    }

    rtcweave::native::GstWebRtcEngine engine;
    devserver::DevServer server;
};

// A voice client (launchVoiceClient) whose microphone is a test tone of `toneHz`, once it shows
// server s1's channel column. `environment` goes to its process ("NAME=value").
inline std::unique_ptr<DriverProcess> startVoiceClient(devserver::DevServer& server, const QString& name,
                                                       int toneHz, QStringList environment = {}) {
    environment << QStringLiteral("BELMIQ_DRIVER_TONE_HZ=%1").arg(toneHz);
    auto made = launchVoiceClient(server, name, environment);
    EXPECT_TRUE(made->ready()) << made->log().toStdString();
    EXPECT_TRUE(made->waitForState(shownForVoice))
        << made->state().dump() << made->errors().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(made->errors().isEmpty()) << made->errors().join(QStringLiteral(" | ")).toStdString();
    return made;
}

} // namespace belmiq::testing
