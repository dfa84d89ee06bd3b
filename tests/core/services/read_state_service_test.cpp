/*
 * Checks how ReadStateService keeps unread counts, mention counts and notification levels in step
 * with what a community server says. One group of tests runs against a scripted server whose
 * unread answer the test writes, which pins down how a fetched answer merges with local counts;
 * the other runs against the fixture's community server, with a socket and a second user. Time
 * comes from a manual clock, so protection periods and delayed refreshes end when a test advances
 * it, while requests, frames and signals need the event loop and are waited for. Order matters:
 * marks and increments made before a fetch decide what that fetch may change.
 */
#include "core/api/api_client.h"
#include "core/api/ws_client.h"
#include "core/services/read_state_service.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QTcpServer>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// A community server whose unread answer the test writes, counting what it is asked.
class ScriptedUnreadServer {
public:
    // The handlers capture this and read answer and status when a request comes in, so a test can
    // change either between two fetches without setting up the routes again.
    ScriptedUnreadServer() {
        _http.route("/channels/unread", [this] {
            ++unreadRequests;
            return QHttpServerResponse("application/json", QByteArray::fromStdString(answer.dump()), status);
        });
        // Channel ids are appended in the order of arrival with repeats kept, so a test can tell
        // two marks of one channel from one.
        _http.route("/channels/<arg>/read", QHttpServerRequest::Method::Put, [this](const QString& channelId) {
            readRequests << channelId;
            return QHttpServerResponse("application/json", QByteArray("{}"));
        });
        _port = _http.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

    Json answer = Json::object();
    // Applies to the unread route alone; marking a channel read is answered with success whatever
    // this says.
    QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok;
    int unreadRequests = 0;
    QStringList readRequests;

private:
    QHttpServer _http;
    quint16 _port = 0;
};

Json unreadAnswer(const QList<Json>& channels) {
    // Starts as an array rather than a null value, so that no channels at all still gives
    // "channels": [].
    Json list = Json::array();
    for (const Json& channel : channels)
        list.push_back(channel);
    return {{"channels", list}};
}

// Read-state rules over a scripted server selected as the community (no socket: marks go by request).
class ReadStateMergeTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        // Comes last, after sign-in: from here on the current community is the scripted server,
        // and requests made through config go there.
        awaitTask(config.setCurrentCommunityBaseUrl(scripted.url(), false));
    }
    // Marks read go out unawaited; they read the test's clock when they end.
    void TearDown() override {
        // Runs before the base TearDown, while the clock is still there to be read. It is an
        // EXPECT because a failed ASSERT would return at once and skip the base TearDown.
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
        EndpointsTest::TearDown();
    }
    void fetch(ReadStateService& service) { awaitTask(service.fetchUnreadCounts()); }

    ScriptedUnreadServer scripted;
};

class ReadStateServiceTest : public CommunityTest {
protected:
    // Gives a test the signed-in user's own token, with which a PeerUser can act as a second
    // device of the same account. Without a valid token it is an empty string.
    QString accessToken() { return QCoro::waitFor(tokens->getValidAccessToken()).value_or(QString()); }
    // Counts over everything the server has received since it started, so a test compares against
    // a running total. A frame without a type falls back to "" and is not counted.
    int markReadFrames() {
        int count = 0;
        for (const Json& frame : community.events().received())
            count += frame.value("type", "") == "mark_read";
        return count;
    }

    ReadStateService reads{config};
};

} // namespace

// Each case gets a new service, prepares it through before, then fetches one answer for c1 and
// compares both counters. Marks protect the unread count for 10 s: a fetch in that time leaves it
// at 0 and keeps the cached mentions. Outside it the answer's unread count wins, and the larger of
// the cached and fetched mentions is kept. The clock is shared and runs on from case to case, so
// the times in a case count from its own first step.
TEST_F(ReadStateMergeTest, AFetchMergesIntoWhatTheClientCounted) {
    struct Case {
        const char* what;
        std::function<void(ReadStateService&, ManualClock&)> before;
        Json channel;
        int unread;
        int mentions;
    };
    // Used by most cases, so an expected 5 and 2 means the answer was taken whole, and any other
    // pair shows what the local state held back.
    const Json fiveAndTwo = {{"channel_id", "c1"}, {"unread_count", 5}, {"mention_count", 2}};
    const Case cases[] = {
        {"marked read 3 s before: no unread, the cached mentions",
         [](ReadStateService& s, ManualClock& clock) {
             // The mention is counted before the mark and survives it, as markRead clears the
             // unread count only. At 3,000 ms the mark still protects, so the result is 0 unread
             // and the cached 1 mention, not the answer's 2.
             s.incrementMention("c1");
             s.markRead("c1");
             clock.advance(3000);
         },
         fiveAndTwo, 0, 1},
        {"fewer mentions than cached keep the cache",
         [](ReadStateService& s, ManualClock&) {
             // Three cached mentions against two fetched: the larger number stays, while unread is
             // not protected and becomes 5.
             for (int i = 0; i < 3; ++i)
                 s.incrementMention("c1");
         },
         fiveAndTwo, 5, 3},
        {"more mentions than cached take the new count",
         [](ReadStateService& s, ManualClock&) { s.incrementMention("c1"); }, fiveAndTwo, 5, 2},
        {"a message after marking read ends the protection",
         [](ReadStateService& s, ManualClock& clock) {
             // The mark would protect until 10,000 ms, but the message counted at 1,000 ms makes
             // the channel unread again, so the fetch is free to set 5.
             s.markRead("c1");
             clock.advance(1000);
             s.incrementUnread("c1");
         },
         fiveAndTwo, 5, 2},
        {"the protection ends after 10 s",
         [](ReadStateService& s, ManualClock& clock) {
             // Tests the boundary: at exactly 10,000 ms the protection is already over.
             s.markRead("c1");
             clock.advance(10000);
         },
         fiveAndTwo, 5, 2},
        {"a second mark does not put the first one's end back",
         [](ReadStateService& s, ManualClock& clock) {
             // Marks at 0 and 4,000 ms, fetch at 10,000 ms. Counted from the second mark the
             // protection would last to 14,000 ms, but the first mark's end at 10,000 ms holds, so
             // the answer's 5 is taken.
             s.markRead("c1");
             clock.advance(4000);
             s.markRead("c1");
             clock.advance(6000);
         },
         fiveAndTwo, 5, 2},
        {"a mark after the first one's end protects for its own 10 s",
         [](ReadStateService& s, ManualClock& clock) {
             // The first mark runs out at 10,000 ms, and the second one made at that moment starts
             // a period of its own up to 20,000 ms. The fetch at 19,000 ms falls inside it.
             s.markRead("c1");
             clock.advance(10000);
             s.markRead("c1");
             clock.advance(9000);
         },
         fiveAndTwo, 0, 0},
        {"the end of a mark from before the last end ends a later mark's protection",
         [](ReadStateService& s, ManualClock& clock) {
             // Marks at 0, 4,000 and 12,000 ms, fetch at 14,000 ms. The first mark's protection
             // ends at 10,000 ms, and the third mark alone would protect until 22,000 ms. The
             // second mark's end, 4,000 + 10,000, arrives at 14,000 ms and closes the protection
             // the third one opened.
             s.markRead("c1");
             clock.advance(4000);
             s.markRead("c1");
             clock.advance(8000);
             s.markRead("c1");
             clock.advance(2000);
         },
         fiveAndTwo, 5, 2},
        {"missing counts read as 0", [](ReadStateService&, ManualClock&) {}, {{"channel_id", "c1"}}, 0, 0},
        {"fractions are cut",
         [](ReadStateService&, ManualClock&) {},
         {{"channel_id", "c1"}, {"unread_count", 2.9}, {"mention_count", 1.5}},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadStateService service(config);
        c.before(service, clock);
        scripted.answer = unreadAnswer({c.channel});
        fetch(service);
        EXPECT_EQ(service.getUnreadCount("c1"), c.unread);
        EXPECT_EQ(service.getMentionCount("c1"), c.mentions);
    }
}

TEST_F(ReadStateMergeTest, UnlistedChannelsKeepTheirCountsAndTheLevelSetsFollowTheAnswer) {
    ReadStateService service(config);
    // Besides two plain channels the answer has an entry without an id and one with an empty id,
    // both to be skipped, and one whose id is the number 7, which is stored under "7". Had either
    // of the skipped ones been kept under an empty id, the last check would find 9 instead of 0.
    scripted.answer = unreadAnswer({{{"channel_id", "c1"}, {"unread_count", 3}, {"muted", true}},
                                    {{"channel_id", "c2"}, {"unread_count", 1}, {"mentions_only", true}},
                                    {{"unread_count", 9}},
                                    {{"channel_id", ""}, {"unread_count", 9}},
                                    {{"channel_id", 7}, {"unread_count", 4}, {"muted", "yes"}}});
    fetch(service);
    EXPECT_TRUE(service.isChannelMuted("c1"));
    EXPECT_TRUE(service.isChannelMentionsOnly("c2"));
    EXPECT_EQ(service.getUnreadCount("7"), 4);
    EXPECT_FALSE(service.isChannelMuted("7")); // only JSON true counts
    EXPECT_EQ(service.getUnreadCount(""), 0);

    // Lists c2 alone and without its flag. Counts are merged, so c1 keeps its 3, but the muted and
    // mentions-only sets are replaced by what the answer says, so both levels fall back.
    scripted.answer = unreadAnswer({{{"channel_id", "c2"}, {"unread_count", 2}}});
    fetch(service);
    EXPECT_EQ(service.getUnreadCount("c1"), 3);
    EXPECT_EQ(service.getUnreadCount("c2"), 2);
    EXPECT_FALSE(service.isChannelMuted("c1"));
    EXPECT_FALSE(service.isChannelMentionsOnly("c2"));
}

TEST_F(ReadStateMergeTest, FailedFetchesKeepTheCounters) {
    ReadStateService service(config);
    scripted.answer = unreadAnswer({{{"channel_id", "c1"}, {"unread_count", 3}}});
    fetch(service);
    DebugPrintCapture output;

    // An answer with a count that is not a number is reported in the log and changes nothing. The
    // same goes for the next one, where channels is not a list.
    scripted.answer = unreadAnswer({{{"channel_id", "c1"}, {"unread_count", "many"}}});
    fetch(service);
    EXPECT_TRUE(output.contains("ReadStateService.fetchUnreadCounts error: ")) << output.lines().join('\n').toStdString();
    scripted.answer = {{"channels", "none"}};
    awaitTask(service.fetchUnreadCountsForServer(scripted.url()));
    EXPECT_TRUE(output.contains("ReadStateService.fetchUnreadCountsForServer error: "));
    // The log has to be emptied here, since the check after the refused request is that it adds no
    // line at all.
    output.clear();

    // A refusal by status is silent, unlike a malformed answer. The 3 from the first fetch has now
    // outlived all the failures above.
    scripted.status = QHttpServerResponder::StatusCode::Forbidden;
    fetch(service);
    EXPECT_TRUE(output.lines().isEmpty()) << output.lines().join('\n').toStdString();
    EXPECT_EQ(service.getUnreadCount("c1"), 3);

    const int asked = scripted.unreadRequests;
    awaitTask(service.fetchUnreadCountsForServer("https://pending-7.local"));
    EXPECT_EQ(scripted.unreadRequests, asked);
}

TEST_F(ReadStateMergeTest, ChangesArePublishedOnceAfterTheStep) {
    ReadStateService service(config);
    int published = 0;
    QObject::connect(&service, &ReadStateService::changed, [&] { ++published; });
    service.incrementUnread("c1");
    // The signal is not sent from within incrementUnread; it arrives once the event loop runs,
    // which the waitUntil below makes happen.
    EXPECT_EQ(published, 0); // after the step that caused it
    ASSERT_TRUE(waitUntil([&] { return published == 1; }));

    // Nothing new: nothing published.
    service.clearMentions("c1");
    // Clearing mentions where there are none, or in an unknown channel, is no change, and neither
    // is a fetch that returns the same unread count of 1. The first markRead takes it from 1 to 0
    // and causes the second signal; the second markRead finds 0 already.
    service.clearMentions("c9");
    scripted.answer = unreadAnswer({{{"channel_id", "c1"}, {"unread_count", 1}}});
    fetch(service);
    service.markRead("c1");
    service.markRead("c1");
    ASSERT_TRUE(waitUntil([&] { return published == 2; }));
    // Both marks still go to the server, although the second changed nothing locally. Waiting for
    // the requests also gives a surplus signal time to arrive before published is checked again.
    ASSERT_TRUE(waitUntil([&] { return scripted.readRequests.size() == 2; }));
    EXPECT_EQ(published, 2);
    EXPECT_EQ(scripted.readRequests, (QStringList{"c1", "c1"}));
}

TEST_F(ReadStateMergeTest, MentionRefreshesRunOnce500MsAfterTheLastSchedule) {
    ReadStateService service(config);
    // Schedules fall at 0, 200 and 400 ms, and the loop ends at 600 ms. Another 299 ms makes 899,
    // which is 499 ms after the last schedule, so nothing has been asked yet; 1 ms more completes
    // the 500.
    for (int i = 0; i < 3; ++i) {
        service.scheduleMentionRefresh();
        clock.advance(200);
    }
    clock.advance(299);
    EXPECT_EQ(scripted.unreadRequests, 0);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return scripted.unreadRequests == 1; }));

    // Two schedules for the same server end in one request, bringing the total from 1 to 2. The
    // further 1,000 ms must not start a third.
    service.scheduleMentionRefreshForServer(scripted.url());
    service.scheduleMentionRefreshForServer(scripted.url());
    clock.advance(500);
    ASSERT_TRUE(waitUntil([&] { return scripted.unreadRequests == 2; }));
    clock.advance(1000);
    EXPECT_EQ(scripted.unreadRequests, 2);
}

TEST_F(ReadStateServiceTest, CountsFollowAnotherUsersMessagesAndTheReadPosition) {
    PeerUser& brook = addPeer("brook@example.com");
    brook.post("c1", "hello");
    brook.post("c1", "@everyone meeting at noon");
    brook.post("c1", "see you");
    // All three messages count as unread, but the @everyone one alone counts as a mention.
    awaitTask(reads.fetchUnreadCounts());
    EXPECT_EQ(reads.getUnreadCount("c1"), 3);
    EXPECT_EQ(reads.getMentionCount("c1"), 1);
    EXPECT_EQ(reads.getTotalMentionsForServer(communityUrl()), 1);
    EXPECT_TRUE(reads.hasUnmutedUnreadForServer(communityUrl()));

    // Marked read over the socket; the user's other device hears of it.
    PeerUser otherDevice(community, accessToken(), userId());
    // This peer uses the user's own token and id, and it must be connected before the mark, or it
    // would not be there when the update goes out.
    ASSERT_TRUE(otherDevice.connectSocket());
    reads.markRead("c1", true);
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    ASSERT_TRUE(otherDevice.waitForEvent("channel_read_update", [](const Json& e) { return e["channel_id"] == "c1"; }));
    // With a socket open the mark travels as a frame, so no request for it may show up.
    EXPECT_EQ(requests("PUT /channels/c1/read"), 0);

    // Steps past the protection, so the 0 that follows is the server's own count and not the local
    // one being held.
    clock.advance(ReadStateService::kMarkedReadProtectionMs);
    awaitTask(reads.fetchUnreadCounts());
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    EXPECT_EQ(reads.getMentionCount("c1"), 1); // mentions clear when the chat view leaves
    reads.clearMentions("c1");
    EXPECT_EQ(reads.getTotalMentionsForServer(communityUrl()), 0);
    EXPECT_FALSE(reads.hasUnmutedUnreadForServer(communityUrl()));

    // Read elsewhere.
    reads.incrementUnread("c1");
    reads.incrementMention("c1");
    // A read on another device clears mentions along with unread, while markRead leaves the
    // mentions for clearMentions.
    reads.handleReadUpdate("c1");
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    EXPECT_EQ(reads.getMentionCount("c1"), 0);
}

TEST_F(ReadStateServiceTest, MarksInABusyChannelArmNoTimer) {
    // An open channel is marked read at every message that comes, 20 a second here for longer
    // than a mark protects: a timer waiting for each mark's end woke the interface thread once
    // more per message.
    constexpr int kMarks = 250;
    for (int i = 0; i < kMarks; ++i) {
        const int pending = clock.pendingTimers();
        reads.markRead("c1");
        // Compared before the clock moves, so a timer armed by this very mark would show as one
        // more. ASSERT stops at the first such mark instead of failing 250 times.
        ASSERT_EQ(clock.pendingTimers(), pending) << "mark " << i;
        clock.advance(50);
    }
    // No mark is dropped for coming too soon after another: each of the 250 reaches the server as
    // a frame.
    ASSERT_TRUE(waitUntil([&] { return markReadFrames() == kMarks; }));
}

TEST_F(ReadStateServiceTest, WithoutASocketMarkReadGoesByRequest) {
    config.communityWs()->disconnect();
    // markRead returns without waiting for its request, hence the waitUntil instead of a direct
    // check.
    reads.markRead("c1");
    ASSERT_TRUE(waitUntil([&] { return requests("PUT /channels/c1/read") == 1; }));
}

TEST_F(ReadStateServiceTest, AChannelMarkedUnreadStaysSoUntilOpened) {
    PeerUser& brook = addPeer("brook@example.com");
    brook.post("c1", "one");
    brook.post("c1", "two");
    reads.markRead("c1", true);
    ASSERT_TRUE(waitUntil([&] { return markReadFrames() == 1; }));
    // Past this point the earlier mark no longer protects the channel, so the checks that follow
    // rest on markUnread alone.
    clock.advance(ReadStateService::kMarkedReadProtectionMs);

    EXPECT_TRUE(awaitTask(reads.markUnread("c1")));
    // The count becomes 1 as a sign that the channel is unread, though Brook has posted two
    // messages.
    EXPECT_EQ(reads.getUnreadCount("c1"), 1);
    EXPECT_FALSE(awaitTask(reads.markUnread("nope")));

    // A message arriving on screen does not read it; opening does.
    reads.markRead("c1");
    EXPECT_EQ(reads.getUnreadCount("c1"), 1);
    reads.markRead("c1", true);
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    // The two frames are those of the two opening marks; the mark in between is not expected to
    // add one.
    ASSERT_TRUE(waitUntil([&] { return markReadFrames() == 2; }));

    brook.post("c1", "three");
    // Raises the local count, so that markServerRead has something to clear here as well as on the
    // server.
    reads.incrementUnread("c1");
    awaitTask(reads.markServerRead(communityUrl()));
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    // One request covers the whole server instead of one for each channel. The fetch after the
    // protection has run out then confirms that the server, too, counts nothing unread.
    EXPECT_EQ(requests("PUT /server/read"), 1);
    clock.advance(ReadStateService::kMarkedReadProtectionMs);
    awaitTask(reads.fetchUnreadCounts());
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
}

TEST_F(ReadStateServiceTest, LevelChangesReachTheServer) {
    EXPECT_TRUE(awaitTask(reads.setChannelMentionsOnly("c1")));
    EXPECT_TRUE(awaitTask(reads.muteChannel("c1")));
    // Muting a mentions-only channel leaves it muted only.
    EXPECT_TRUE(reads.isChannelMuted("c1"));
    EXPECT_FALSE(reads.isChannelMentionsOnly("c1"));
    EXPECT_TRUE(state().reads.mutedChannels.value(userId()).contains("c1"));

    // Unmuting a channel that is not muted still asks the server.
    EXPECT_TRUE(awaitTask(reads.unmuteChannel("c2")));
    EXPECT_EQ(requests("DELETE /channels/c2/mute"), 1);

    // The server's two switches stay separate; after a fetch both show, and muted wins.
    awaitTask(reads.fetchUnreadCounts());
    EXPECT_TRUE(reads.isChannelMuted("c1"));
    EXPECT_TRUE(reads.isChannelMentionsOnly("c1"));
    // The third argument says the user was mentioned, which would be enough for a mentions-only
    // channel but not for a muted one.
    EXPECT_FALSE(reads.shouldNotify(communityUrl(), "c1", true));

    const QString key = communityUrl();
    EXPECT_TRUE(awaitTask(reads.muteServer(key)));
    EXPECT_TRUE(state().reads.serverMuted.contains(userId()));
    // A second service has no levels of its own yet, so what it reports after loading can only
    // have come from the server.
    ReadStateService fresh(config);
    awaitTask(fresh.loadServerMuteState(key));
    awaitTask(fresh.loadServerMentionsOnlyState(key));
    EXPECT_TRUE(fresh.isServerMuted(key));
    EXPECT_FALSE(fresh.isServerMentionsOnly(key));
    EXPECT_TRUE(awaitTask(reads.unmuteServer(key)));
    // The unmute went through the other service, so this one has to load again to learn of it.
    awaitTask(fresh.loadServerMuteState(key));
    EXPECT_FALSE(fresh.isServerMuted(key));
    const int asked = requests("GET /server/mute");
    awaitTask(fresh.loadServerMuteState("https://pending-3.local"));
    EXPECT_EQ(requests("GET /server/mute"), asked);
}

// The server levels are loaded as a session starts: a level the user chooses while that load is
// on its way stays chosen, though the answer was read before the choice.
TEST_F(ReadStateServiceTest, AServerLevelChosenWhileItsLoadIsOnItsWayStaysChosen) {
    const QString key = communityUrl();
    // While this is set the server reads a level but keeps the answer back, which fixes the order
    // the test needs: answer read, level chosen, answer delivered.
    state().reads.holdServerLevels = true;
    // The task starts running at this call and is kept unawaited, so the load is in flight while
    // the rest of the test goes on.
    QCoro::Task<> loading = reads.loadServerMentionsOnlyState(key);
    ASSERT_TRUE(waitUntil([&] { return state().reads.heldServerLevels.size() == 1; }));
    // Switched off before the user's choice, since holding is wanted for the load already waiting
    // and not for what follows.
    state().reads.holdServerLevels = false;
    EXPECT_TRUE(awaitTask(reads.setServerMentionsOnly(key)));
    EXPECT_EQ(devserver::releaseHeldAnswers(state().reads.heldServerLevels), 1);
    awaitTask(std::move(loading));
    EXPECT_TRUE(reads.isServerMentionsOnly(key));

    awaitTask(reads.loadServerMentionsOnlyState(key));
    EXPECT_TRUE(reads.isServerMentionsOnly(key)) << "a later load takes the server's answer";
    // Changes the server behind the service's back. That the next load takes this over shows the
    // choice wins against the load it overtook, not against later ones.
    state().reads.serverMentionsOnly.clear();
    awaitTask(reads.loadServerMentionsOnlyState(key));
    EXPECT_FALSE(reads.isServerMentionsOnly(key));
}

TEST_F(ReadStateServiceTest, WhatOneAccountSawIsForgottenWhenItSignsOut) {
    // Ties the service to the session; the clearing after sign-out that this test checks depends
    // on it.
    reads.followSession(*tokens);
    const QString key = communityUrl();
    PeerUser& brook = addPeer("brook@example.com");
    brook.post("c1", "hello");
    awaitTask(reads.fetchUnreadCounts());
    // "hello" mentions nobody, so this mention exists in the client alone. A fetch keeps the
    // larger mention count, so if the 1 were left behind, it would survive the next account's
    // fetch and show up there.
    reads.incrementMention("c1");
    ASSERT_EQ(reads.getUnreadCount("c1"), 1);
    ASSERT_EQ(reads.getMentionCount("c1"), 1);
    // The account's own level, still being read when it signs out.
    state().reads.serverMentionsOnly.insert(userId());
    // The level was put into the server's state first, so the answer held back here says
    // mentions-only for the account about to leave.
    state().reads.holdServerLevels = true;
    QCoro::Task<> loading = reads.loadServerMentionsOnlyState(key);
    ASSERT_TRUE(waitUntil([&] { return state().reads.heldServerLevels.size() == 1; }));
    state().reads.holdServerLevels = false;

    awaitTask(tokens->clearTokens(QStringLiteral("log out")));
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    EXPECT_EQ(reads.getMentionCount("c1"), 0);
    EXPECT_EQ(reads.getTotalMentionsForServer(key), 0);

    // The next account is in before the old answer is released, so the late answer lands in a
    // session it does not belong to and has to be discarded.
    signIn(QStringLiteral("next.account@example.com"));
    EXPECT_EQ(devserver::releaseHeldAnswers(state().reads.heldServerLevels), 1);
    awaitTask(std::move(loading));
    EXPECT_FALSE(reads.isServerMentionsOnly(key)) << "the last account's answer came after it left";
    awaitTask(reads.fetchUnreadCounts());
    EXPECT_EQ(reads.getUnreadCount("c1"), 1) << "the next account's own count";
    EXPECT_EQ(reads.getMentionCount("c1"), 0) << "and none of the last one's mentions";
}

TEST_F(ReadStateServiceTest, ALevelChangeTheServerRefusesIsRolledBack) {
    DebugPrintCapture output;
    // The server does not know this channel, so the change is refused: the call gives false, the
    // level returns to what it was and the failure is logged.
    EXPECT_FALSE(awaitTask(reads.muteChannel("nope")));
    EXPECT_FALSE(reads.isChannelMuted("nope"));
    EXPECT_TRUE(output.contains("Error changing the notification level of channel nope")) << output.lines().join('\n').toStdString();

    // The level before the refused change comes back, not just "all".
    EXPECT_TRUE(awaitTask(reads.setChannelMentionsOnly("c1")));
    // Without tokens the next change fails. The channel is mentions-only by now, which tells a
    // true rollback from a plain reset.
    awaitTask(tokens->clearTokens());
    EXPECT_FALSE(awaitTask(reads.muteChannel("c1")));
    EXPECT_TRUE(reads.isChannelMentionsOnly("c1"));
    EXPECT_FALSE(reads.isChannelMuted("c1"));

    // Listening for a moment yields a port number that was free; once the probe is closed nobody
    // answers there, so the request fails on connecting and not through a refusal by the server.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    EXPECT_FALSE(awaitTask(reads.muteServer(unreachable)));
    EXPECT_FALSE(reads.isServerMuted(unreachable));
}

TEST_F(ReadStateServiceTest, ShouldNotifyByLevelAndMention) {
    enum class Level { all, mentionsOnly, muted };
    struct Case {
        Level server;
        Level channel;
        bool mentioned;
        bool notify;
    };
    // Muted on either side silences even a mention. Otherwise mentions-only on either side lets
    // mentions through and nothing else, and with both at all everything notifies.
    const Case cases[] = {
        {Level::all, Level::all, false, true},
        {Level::all, Level::mentionsOnly, false, false},
        {Level::all, Level::mentionsOnly, true, true},
        {Level::all, Level::muted, true, false},
        {Level::mentionsOnly, Level::all, false, false},
        {Level::mentionsOnly, Level::all, true, true},
        {Level::mentionsOnly, Level::muted, true, false},
        {Level::muted, Level::all, true, false},
        {Level::muted, Level::mentionsOnly, true, false},
    };
    const QString key = communityUrl();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "server " << int(c.server) << ", channel " << int(c.channel)
                                        << (c.mentioned ? ", mentioned" : ""));
        // A new service starts with both levels at all. Levels that earlier cases left on the
        // server do not matter, because nothing here fetches or loads them.
        ReadStateService service(config);
        if (c.server == Level::muted)
            awaitTask(service.muteServer(key));
        if (c.server == Level::mentionsOnly)
            awaitTask(service.setServerMentionsOnly(key));
        if (c.channel == Level::muted)
            awaitTask(service.muteChannel("c1"));
        if (c.channel == Level::mentionsOnly)
            awaitTask(service.setChannelMentionsOnly("c1"));
        EXPECT_EQ(service.shouldNotify(key, "c1", c.mentioned), c.notify);
        // c2 follows the server's level alone, and since it is asked about a mention, a muted
        // server is the one thing that can silence it.
        EXPECT_EQ(service.shouldNotify(key, "c2", true), c.server != Level::muted); // no level of its own
    }
    // A server about which nothing is known counts as all, so even a message without a mention
    // notifies.
    EXPECT_TRUE(reads.shouldNotify("https://elsewhere.example", "c1", false));
}

TEST_F(ReadStateServiceTest, AMentionsOnlyChannelShowsOnlyMentions) {
    const QString key = communityUrl();
    awaitTask(reads.setChannelMentionsOnly("c1"));
    for (int i = 0; i < 4; ++i)
        reads.incrementUnread("c1");
    // Four unread messages do not light the server up while the channel is mentions-only; the
    // single mention that follows does.
    EXPECT_FALSE(reads.hasUnmutedUnreadForServer(key));
    reads.incrementMention("c1");
    EXPECT_TRUE(reads.hasUnmutedUnreadForServer(key));
    EXPECT_EQ(reads.getTotalMentionsForServer(key), 1);
    awaitTask(reads.muteChannel("c1"));
    EXPECT_FALSE(reads.hasUnmutedUnreadForServer(key));
    // A muted channel is left out of the server's total, which therefore drops from 1 to 0 without
    // the mention having been cleared.
    EXPECT_EQ(reads.getTotalMentionsForServer(key), 0);
    EXPECT_FALSE(reads.hasUnmutedUnreadForServer("https://unknown.example"));

    // Forgets counters and levels alike, so the channel is no longer muted either.
    reads.clearForServer(key);
    EXPECT_EQ(reads.getUnreadCount("c1"), 0);
    EXPECT_FALSE(reads.isChannelMuted("c1"));
}
