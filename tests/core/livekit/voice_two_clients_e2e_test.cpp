#include "tests/core/livekit/voice_clients.h"

#include <QElapsedTimer>
#include <cstdio>

using belmiq::Json;
using namespace belmiq::testing;

namespace {

// Two signed-in app processes, each the whole app with its own test tone for a microphone,
// against one devserver whose media-room double forwards their media.
class e2eVoiceTwoClientsTest : public VoiceClientsTest {};

TEST_F(e2eVoiceTwoClientsTest, TwoClientsJoinFromTheColumnHearEachOtherAndSeeTheOtherLeave) {
    std::unique_ptr<DriverProcess> ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
    std::unique_ptr<DriverProcess> bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
    ASSERT_FALSE(HasFailure());
    const QString adaId = ada->userId();
    const QString bobId = bob->userId();

    // Ada joins first from the channel's row; both columns show her under the channel.
    ada->command(joinCommand("v1"));
    ASSERT_TRUE(ada->waitForState([&](const Json& s) { return inRoom(s) && listsMember(s, "v1", adaId); }))
        << ada->state().dump() << errorsOf(*ada) << ada->log().toStdString();
    ASSERT_TRUE(bob->waitForState([&](const Json& s) { return listsMember(s, "v1", adaId); }))
        << bob->state().dump();
    EXPECT_EQ(voiceOf(bob->state())["hears"], false) << "nothing plays outside the room";

    // Bob joins: each column lists both, each client plays the other's tone, not its own.
    bob->command(joinCommand("v1"));
    ASSERT_TRUE(bob->waitForState([&](const Json& s) {
        return inRoom(s) && listsMember(s, "v1", adaId) && listsMember(s, "v1", bobId);
    })) << bob->state().dump()
        << errorsOf(*bob);
    ASSERT_TRUE(ada->waitForState([&](const Json& s) { return listsMember(s, "v1", bobId); }))
        << ada->state().dump();
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return hearsPitch(s, kAdaToneHz); }))
        << bob->state().dump();
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return hearsPitch(s, kBobToneHz); }))
        << ada->state().dump();
    const qint64 bobJoinedMs = inputMs(bob->state(), joinCommand("v1"));
    // From bob's click: until he hears ada, who was there, and until ada hears him.
    const qint64 joinToHearingMs = voiceMs(bob->state(), "first_heard_ms") - bobJoinedMs;
    const qint64 joinToBeingHeardMs = voiceMs(ada->state(), "first_heard_ms") - bobJoinedMs;

    // Mouth to ear: ada's microphone button silences her at bob's end, and from its next
    // click until bob plays her tone again, as his speaker would play it.
    ada->command(kMicCommand);
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return inRoom(s) && !micOn(s); }))
        << ada->state().dump();
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return voiceOf(s)["hears"] == false; }))
        << bob->state().dump();
    ada->command(kMicCommand);
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return hearsPitch(s, kAdaToneHz); }))
        << bob->state().dump();
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return micOn(s); }));
    const qint64 mouthToEarMs = voiceMs(bob->state(), "loud_since_ms") - inputMs(ada->state(), kMicCommand);

    // Bob leaves from his panel: ada's column and room lose him at once, and her speaker goes quiet.
    bob->command(kLeaveCommand);
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    ASSERT_TRUE(ada->waitForState([&](const Json& s) {
        return !listsMember(s, "v1", bobId) && voiceOf(s)["room"].size() == 1;
    })) << ada->state().dump();
    const qint64 leaveSeenMs = sinceLeave.elapsed();
    EXPECT_TRUE(bob->waitForState([](const Json& s) { return !inRoom(s); })) << bob->state().dump();
    EXPECT_TRUE(ada->waitForState([](const Json& s) { return voiceOf(s)["hears"] == false; }))
        << ada->state().dump();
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
