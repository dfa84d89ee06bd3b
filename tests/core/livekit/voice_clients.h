#pragma once

#include "rtcweave/native/gst_webrtc_engine.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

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
        server.community().channels.channels.push_back({{"id", "v1"},
                                                        {"server_id", "s1"},
                                                        {"name", "lounge two"},
                                                        {"type", "voice"},
                                                        {"visibility", "public"},
                                                        {"position", 3},
                                                        {"category_id", nullptr},
                                                        {"topic", ""}});
    }

    rtcweave::native::GstWebRtcEngine engine;
    devserver::DevServer server;
};

// A client of the voice tests: the app signed in as `name`@example.com, its microphone a test tone
// of `toneHz`, that chose the studio input profile in its voice settings (voice isolation would quiet the
// tone the other end measures) and shows server s1's channel column. `environment` goes to its
// process ("NAME=value").
inline std::unique_ptr<DriverProcess> startVoiceClient(devserver::DevServer& server, const QString& name,
                                                       int toneHz, QStringList environment = {}) {
    const QString email = name + QStringLiteral("@example.com");
    const Json pair = server.auth().signIn(email);
    const std::string id = server.auth().accountIdByEmail(email).value_or(QString()).toStdString();
    server.state().profiles[id] = {{"username", name.toStdString()}, {"display_name", name.toStdString()}};
    environment << QStringLiteral("BELMIQ_DRIVER_TONE_HZ=%1").arg(toneHz);
    auto made = std::make_unique<DriverProcess>(DriverProcess::appDriver(), server.url(), environment);
    made->command(QStringLiteral("signin %1 %2")
                      .arg(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    EXPECT_TRUE(made->ready()) << made->log().toStdString();
    for (const char* step : {"click account_settings_button", "click settings_tab_voice",
                             "click voice_profile_studio", "click settings_close", "click server-tile-s1"})
        made->command(QString::fromLatin1(step));
    EXPECT_TRUE(made->waitForState([](const Json& state) {
        return state["voice"].is_object() && state["voice"]["members"].is_object() &&
               state["input_ms"].contains("click server-tile-s1");
    })) << made->state().dump()
        << made->errors().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(made->errors().isEmpty()) << made->errors().join(QStringLiteral(" | ")).toStdString();
    return made;
}

// The commands that reach voice from the home screen.
inline QString joinCommand(const char* channelId) {
    return QStringLiteral("click-row channel_list_rows ") + QString::fromLatin1(channelId);
}
inline const QString kMicCommand = QStringLiteral("click voice_mic_button");
inline const QString kLeaveCommand = QStringLiteral("click voice_disconnect_button");

inline const Json& voiceOf(const Json& state) {
    return state["voice"];
}

// The column's voice panel shows: the client is in a room.
inline bool inRoom(const Json& state) {
    return voiceOf(state)["panel"].is_object();
}

// The panel's microphone button offers to mute: the microphone is on.
inline bool micOn(const Json& state) {
    return inRoom(state) && voiceOf(state)["panel"]["mic"] == "Mute";
}

// The column shows `userId` under the channel's row, with a name.
inline bool listsMember(const Json& state, const char* channelId, const QString& userId) {
    const Json members = voiceOf(state)["members"].value(channelId, Json::array());
    return std::any_of(members.begin(), members.end(), [&](const Json& member) {
        return member["user"] == userId.toStdString() && !member["texts"].empty();
    });
}

inline bool hearsPitch(const Json& state, int hz) {
    return voiceOf(state)["hears"] == true && std::abs(voiceOf(state)["heard_hz"].get<int>() - hz) <= 30;
}

inline qint64 voiceMs(const Json& state, const char* key) {
    return voiceOf(state).value(key, Json(0)).get<qint64>();
}

// When the client gave the input of its latest `command`; 0 before.
inline qint64 inputMs(const Json& state, const QString& command) {
    return state["input_ms"].value(command.toStdString(), Json(0)).get<qint64>();
}

inline std::string errorsOf(const DriverProcess& process) {
    return process.errors().join(QStringLiteral(" | ")).toStdString();
}

} // namespace belmiq::testing
