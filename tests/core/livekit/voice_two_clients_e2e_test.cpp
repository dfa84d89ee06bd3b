#include "rtcweave/native/gst_webrtc_engine.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;

namespace {

constexpr int kAdaToneHz = 440;
constexpr int kBobToneHz = 660;

bool listsMember(const Json& state, const char* channelId, const QString& userId) {
    const Json members = state["members"].value(channelId, Json::array());
    return std::find(members.begin(), members.end(), Json(userId.toStdString())) != members.end();
}

bool hearsPitch(const Json& state, int hz) {
    return state["hears"] == true && std::abs(state["heard_hz"].get<int>() - hz) <= 30;
}

qint64 msOf(const Json& state, const char* key) {
    return state.value(key, Json(0)).get<qint64>();
}

qint64 clickedMs(const Json& state, const char* command) {
    return state["clicked_ms"].value(command, Json(0)).get<qint64>();
}

// Two signed-in app processes, each the whole app with its own test tone for a microphone,
// against one devserver whose media-room double forwards their media (the engine of this
// process answers the double's connections).
class e2eVoiceTwoClientsTest : public ::testing::Test {
protected:
    e2eVoiceTwoClientsTest()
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

    // Starts a client signed in as `email` with its tone, and waits for its home screen.
    std::unique_ptr<DriverProcess> client(const char* email, int toneHz) {
        const Json pair = server.auth().signIn(QString::fromLatin1(email));
        auto made = std::make_unique<DriverProcess>(QStringLiteral(BELMIQ_VOICE_E2E_DRIVER), server.url());
        made->command(QStringLiteral("signin %1 %2 %3")
                          .arg(QString::fromStdString(pair["access_token"].get<std::string>()),
                               QString::fromStdString(pair["refresh_token"].get<std::string>()))
                          .arg(toneHz));
        return made;
    }

    rtcweave::native::GstWebRtcEngine engine;
    belmiq::devserver::DevServer server;
};

TEST_F(e2eVoiceTwoClientsTest, TwoClientsJoinFromTheColumnHearEachOtherAndSeeTheOtherLeave) {
    std::unique_ptr<DriverProcess> ada = client("ada@example.com", kAdaToneHz);
    std::unique_ptr<DriverProcess> bob = client("bob@example.com", kBobToneHz);
    ASSERT_TRUE(ada->ready()) << ada->log().toStdString();
    ASSERT_TRUE(bob->ready()) << bob->log().toStdString();
    const QString adaId = ada->userId();
    const QString bobId = bob->userId();
    const auto errorsOf = [](DriverProcess& process) {
        return process.errors().join(QStringLiteral(" | ")).toStdString();
    };

    // Ada joins first from the channel's row; both columns show her under the channel.
    ada->command(QStringLiteral("join v1"));
    ASSERT_TRUE(ada->waitForState([&](const Json& s) {
        return s["connected"] == true && listsMember(s, "v1", adaId);
    })) << ada->state().dump()
        << errorsOf(*ada) << ada->log().toStdString();
    ASSERT_TRUE(bob->waitForState([&](const Json& s) { return listsMember(s, "v1", adaId); }))
        << bob->state().dump();
    EXPECT_EQ(bob->state()["hears"], false) << "nothing plays outside the room";

    // Bob joins: each column lists both, each client plays the other's tone, not its own.
    bob->command(QStringLiteral("join v1"));
    ASSERT_TRUE(bob->waitForState([&](const Json& s) {
        return s["connected"] == true && listsMember(s, "v1", adaId) && listsMember(s, "v1", bobId);
    })) << bob->state().dump()
        << errorsOf(*bob);
    ASSERT_TRUE(ada->waitForState([&](const Json& s) { return listsMember(s, "v1", bobId); }))
        << ada->state().dump();
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return hearsPitch(s, kAdaToneHz); }))
        << bob->state().dump();
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return hearsPitch(s, kBobToneHz); }))
        << ada->state().dump();
    const qint64 bobJoinedMs = clickedMs(bob->state(), "join");
    // From bob's click: until he hears ada, who was there, and until ada hears him.
    const qint64 joinToHearingMs = msOf(bob->state(), "first_heard_ms") - bobJoinedMs;
    const qint64 joinToBeingHeardMs = msOf(ada->state(), "first_heard_ms") - bobJoinedMs;

    // Mouth to ear: ada's microphone button silences her at bob's end, and from its next
    // click until bob plays her tone again.
    ada->command(QStringLiteral("mic"));
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return s["mic_enabled"] == false; }))
        << ada->state().dump();
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return s["hears"] == false; })) << bob->state().dump();
    ada->command(QStringLiteral("mic"));
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return hearsPitch(s, kAdaToneHz); }))
        << bob->state().dump();
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return s["mic_enabled"] == true; }));
    const qint64 mouthToEarMs = msOf(bob->state(), "loud_since_ms") - clickedMs(ada->state(), "mic");

    // Bob leaves from his panel: ada's column and room lose him at once, and her speaker goes quiet.
    bob->command(QStringLiteral("leave"));
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    ASSERT_TRUE(ada->waitForState([&](const Json& s) {
        return !listsMember(s, "v1", bobId) && s["participants"].size() == 1;
    })) << ada->state().dump();
    const qint64 leaveSeenMs = sinceLeave.elapsed();
    EXPECT_TRUE(bob->waitForState([](const Json& s) { return s["connected"] == false; }))
        << bob->state().dump();
    EXPECT_TRUE(ada->waitForState([](const Json& s) { return s["hears"] == false; })) << ada->state().dump();
    EXPECT_LT(leaveSeenMs, 2000);
    EXPECT_TRUE(ada->errors().isEmpty()) << errorsOf(*ada);
    EXPECT_TRUE(bob->errors().isEmpty()) << errorsOf(*bob);

    std::printf(
        "[voice two clients] join to hearing %lld ms, join to being heard %lld ms, mouth to ear %lld ms, "
        "leave seen after %lld ms\n",
        static_cast<long long>(joinToHearingMs), static_cast<long long>(joinToBeingHeardMs),
        static_cast<long long>(mouthToEarMs), static_cast<long long>(leaveSeenMs));
    RecordProperty("join_to_first_audio_ms", int(joinToBeingHeardMs));
    RecordProperty("mouth_to_ear_ms", int(mouthToEarMs));
    EXPECT_LT(joinToBeingHeardMs, 8000);
    EXPECT_LT(mouthToEarMs, 1500);
}

} // namespace
