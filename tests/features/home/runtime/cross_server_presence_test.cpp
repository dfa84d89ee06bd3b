/*
 * Checks how the voice presence of several servers is polled into the shared home state. Two
 * table-driven suites cover the static rules: which server is asked at all, and when the user's
 * own entry is out of date. The other tests seat users on fake communities, run a poll and read
 * the result back from the state. The poll must have finished, through awaitTask or waitUntil,
 * before anything is compared. Time moves only as a test advances the fixture's clock.
 */
#include "features/home/runtime/cross_server_presence.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

// The id doubles as the username, so a test can name a member with one word; the comparisons below
// read user_id alone.
Json voiceMember(const QString& userId) {
    return {{"user_id", userId.toStdString()}, {"username", userId.toStdString()}};
}

// The two fields that decide whether a server is polled, and the expected answer. The rest of
// Server keeps its defaults.
struct PolledCase {
    std::string name;
    QString apiUrl;
    bool online;
    bool polled;
};

class PolledServerTest : public ::testing::TestWithParam<PolledCase> {};

TEST_P(PolledServerTest, OnlyOnlineServersWithARealAddressArePolled) {
    Server server;
    server.apiUrl = GetParam().apiUrl;
    server.online = GetParam().online;
    EXPECT_EQ(CrossServerPresence::isPolled(server), GetParam().polled);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PolledServerTest,
    ::testing::Values(PolledCase{"online", "https://a.example", true, true},
                      PolledCase{"offline", "https://a.example", false, false},
                      PolledCase{"no address", "", true, false},
                      PolledCase{"placeholder", "https://pending-42.local", true, false},
                      PolledCase{"only pending", "https://pending-42.example", true, true},
                      PolledCase{"only local", "https://server.local", true, true}),
    NamedCase{});

// The user is "me" and the presence belongs to server "s1" in every row, so voiceServer "s1" means
// connected here and "s2" means connected elsewhere.
struct StaleSelfCase {
    std::string name;
    bool connected;
    QString voiceServer;
    QStringList lounge;            // members of channel "v1" before
    std::optional<QStringList> kept; // members of "v1" after; none: no presence at all
};

class StaleSelfTest : public ::testing::TestWithParam<StaleSelfCase> {};

TEST_P(StaleSelfTest, TheUserShowsOnlyWhereConnected) {
    const StaleSelfCase& c = GetParam();
    VoicePresenceMap presence;
    for (const QString& userId : c.lounge)
        presence[QStringLiteral("v1")].append(voiceMember(userId));
    VoiceCallState voice;
    voice.connected = c.connected;
    voice.serverId = c.voiceServer;
    const std::optional<VoicePresenceMap> result =
        CrossServerPresence::withoutStaleSelf(presence, QStringLiteral("s1"), QStringLiteral("me"), voice);
    // No value stands for "nothing left to show", which is not the same as a map that still holds
    // an empty v1. The return keeps the code below from dereferencing an empty optional.
    if (!c.kept) {
        EXPECT_FALSE(result);
        return;
    }
    ASSERT_TRUE(result);
    QStringList ids;
    for (const Json& member : result->value(QStringLiteral("v1")))
        ids << QString::fromStdString(member["user_id"].get<std::string>());
    // Lists compare in order, so the members who stay must also keep their places: me, ann must
    // not come back as ann, me.
    EXPECT_EQ(ids, *c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleSelfTest,
    ::testing::Values(StaleSelfCase{"connected here keeps the user", true, "s1", {"me", "ann"}, QStringList{"me", "ann"}},
                      StaleSelfCase{"connected elsewhere drops the user", true, "s2", {"me", "ann"}, QStringList{"ann"}},
                      StaleSelfCase{"not connected drops the user", false, "", {"ann", "me"}, QStringList{"ann"}},
                      StaleSelfCase{"a channel left empty goes with the map", true, "s2", {"me"}, std::nullopt}),
    NamedCase{});

class PresencePollTest : public RuntimeTest {
protected:
    // The two communities have differently named channels, so an answer stored under the wrong
    // server id shows up at once. The poller comes last because it takes references to services
    // that the base SetUp prepares.
    void SetUp() override {
        RuntimeTest::SetUp();
        addChannel(0, "v1", "voice", 0);
        addChannel(1, "v2", "voice", 0);
        setServers({serverOf("s1", 0), serverOf("s2", 1)});
        presence_ = std::make_unique<CrossServerPresence>(state, *homeServices, *services_);
    }

    std::unique_ptr<CrossServerPresence> presence_;
};

// A first poll fills the state, then one server answers with nobody seated and the other does not
// answer. Only the empty answer may clear an entry, since a failed request says nothing about who
// is in the channels.
TEST_F(PresencePollTest, KeepsEveryServersPresenceAndDropsOnlyWhatAnsweredEmpty) {
    seat(0, "ann", "v1");
    seat(1, "bob", "v2");
    awaitTask(presence_->pollAll());
    EXPECT_EQ(state.data().voicePresenceByServer.value("s1").value("v1").size(), 1);
    EXPECT_EQ(state.data().voicePresenceByServer.value("s2").value("v2").size(), 1);
    EXPECT_EQ(state.data().voiceChannelNamesByServer.value("s2").value("v2"), u"v2");

    // s1 empties; s2 cannot be reached and keeps what it had.
    community(0).voice.seats.clear();
    testing::ClosedPort closed;
    // The id stays s2 and only the address changes, so the entry kept from the first poll is the
    // one looked up afterwards.
    Server unreachable = serverOf("s2", 1);
    unreachable.apiUrl = closed.url();
    setServers({serverOf("s1", 0), unreachable});
    awaitTask(presence_->pollAll());
    EXPECT_FALSE(state.data().voicePresenceByServer.contains("s1"));
    EXPECT_EQ(state.data().voicePresenceByServer.value("s2").value("v2").size(), 1);
}

// s1 and s3 both point at community 0, so three servers lead to two requests. The one answer is
// stored under both ids, channel names included, while s2 has nobody seated and gets no entry.
TEST_F(PresencePollTest, ServersAtOneAddressShareOneRequestAndEachKeepsTheAnswer) {
    seat(0, "ann", "v1");
    setServers({serverOf("s1", 0), serverOf("s3", 0), serverOf("s2", 1)});
    awaitTask(presence_->pollAll());
    EXPECT_EQ(communityRequests(0, "GET /voice/presence"), 1);
    EXPECT_EQ(communityRequests(1, "GET /voice/presence"), 1);
    EXPECT_EQ(state.data().voicePresenceByServer.value("s1").value("v1").size(), 1);
    EXPECT_EQ(state.data().voicePresenceByServer.value("s3").value("v1").size(), 1);
    EXPECT_EQ(state.data().voiceChannelNamesByServer.value("s3").value("v1"), u"v1");
    EXPECT_FALSE(state.data().voicePresenceByServer.contains("s2"));
}

TEST_F(PresencePollTest, TheSelectedServersPresenceFollowsOnlyWhileNoChannelListShowsIt) {
    seat(0, "ann", "v1");
    // A narrow window with the drawer open shows the channel list, which keeps its own presence.
    state.update([&](HomeStateData& data) {
        data.selectedServer = serverOf("s1", 0);
        data.showHome = false;
        data.narrowLayout = true;
        data.leftDrawerOpen = true;
    });
    awaitTask(presence_->pollAll());
    EXPECT_FALSE(state.data().voicePresence);
    // Once the drawer closed, the next poll applies it although nothing changed.
    state.update([](HomeStateData& data) { data.leftDrawerOpen = false; });
    awaitTask(presence_->pollAll());
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(state.data().voicePresence);
    EXPECT_EQ(state.data().voicePresence->value("v1").size(), 1);
}

// The first request goes out on startPoll itself, before the clock has moved. Waiting for each
// count before advancing keeps one round from running into the next.
TEST_F(PresencePollTest, PollsEveryFifteenSecondsUntilStopped) {
    presence_->startPoll();
    ASSERT_TRUE(waitUntil([&] { return communityRequests(0, "GET /voice/presence") == 1; }));
    clock.advance(CrossServerPresence::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return communityRequests(0, "GET /voice/presence") == 2; }));
    presence_->stopPoll();
    // A whole interval passes after the stop, and the requests settle before the count is read, so
    // a third poll would be seen here.
    clock.advance(CrossServerPresence::kPollMs);
    settleRequests();
    EXPECT_EQ(communityRequests(0, "GET /voice/presence"), 2);
}

} // namespace
} // namespace belmiq
