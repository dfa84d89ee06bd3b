#pragma once

#include "core/livekit/belmiq_voice_client.h"
#include "features/voice/services/voice_session.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

namespace belmiq::testing {

// The signed-in home screen with the demo community's voice channel "v9" ("lounge"), whose rooms
// carry signalling only (no media engine), so a join goes on listen-only. The voice session is
// left and its cleanups awaited at the end.
class SignedInVoiceHomeTest : public SignedInHomeTest {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        RoomClientOptions options;
        options.media = false;
        BelmiqVoiceClient::instance().setRoomOptions(options);
        Json& channels = coreServer().community().channels.channels;
        if (!coreServer().community().channels.find("v9"))
            channels.push_back({{"id", "v9"},
                                {"server_id", "s1"},
                                {"name", "lounge"},
                                {"type", "voice"},
                                {"visibility", "public"},
                                {"position", 3},
                                {"category_id", nullptr},
                                {"topic", ""}});
    }
    void TearDown() override {
        awaitLeft();
        SignedInHomeTest::TearDown();
        BelmiqVoiceClient::instance().setRoomOptions({});
    }
    static void awaitLeft() {
        VoiceSession::instance().disconnectVoice();
        EXPECT_TRUE(waitUntil(
            [] { return !VoiceSession::instance().isConnected() && VoiceSession::cleanupsRunning() == 0; }));
    }
};

} // namespace belmiq::testing
