/*
 * Checks which token, rights or refusal a voice target hands the session, and how a session joins,
 * loses and leaves a call's room. Channel tokens go through a cache, while a call target depends
 * on the call service, whose record of the conversation decides whether a second fetch is still
 * allowed. Outcomes are read back from the test server's room report and account, so a
 * conversation is added to the account before a call in it can succeed. The cases at the end use
 * no fixture and compare plain inputs with expected results.
 */
#include "core/api/api_exception.h"
#include "core/livekit/voice_prewarm.h"
#include "features/voice/bot_voice_identity.h"
#include "tests/features/voice/services/voice_session_fixture.h"

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::kVoiceConnect;
using belmiq::testing::waitUntil;

namespace {

class VoiceTargetTest : public belmiq::testing::VoiceSessionTest {
protected:
    // A running total, so each expectation includes the fetches before it; the cache test reads 1,
    // 3, 4 and 5 in turn.
    int tokenRequests() { return roomsReport()["token_requests"].get<int>(); }
    std::optional<VoiceRoomToken> fetch(const QString& room, const QString& name) {
        return awaitTask(VoiceTokenCache::getOrFetch(config, room, name));
    }
    // A conversation of the app user with someone else, on the core server.
    void addConversation(const QString& id) {
        // Held by reference, so the new entry lands in the account the server answers from. A
        // second call appends to the same list.
        Json& list = server->account().dmConversations[userId()];
        if (!list.is_array())
            list = Json::array();
        list.push_back({{"id", id}, {"partner", {{"id", "partner-1"}, {"username", "pat"}}}});
    }
};

TEST_F(VoiceTargetTest, ChannelTokensAreCachedPerRoomAndNameUntilTheyExpireOrAJoinFails) {
    ASSERT_TRUE(fetch("channel_v1", "Ada"));
    ASSERT_TRUE(fetch("channel_v1", "Ada"));
    EXPECT_EQ(tokenRequests(), 1) << "the second join of the same room under the same name";
    ASSERT_TRUE(fetch("channel_v1", "Ada L."));
    ASSERT_TRUE(fetch("channel_v2", "Ada"));
    EXPECT_EQ(tokenRequests(), 3) << "a new name and another room fetch their own";

    // Three entries are cached here: Ada and Ada L. in channel_v1, and Ada in channel_v2. Only the
    // room is given, so both names go and 3 becomes 1.
    VoiceTokenCache::invalidate(config, "channel_v1");
    EXPECT_EQ(VoiceTokenCache::size(), 1) << "both names of the room went, the other room stayed";
    ASSERT_TRUE(fetch("channel_v1", "Ada"));
    EXPECT_EQ(tokenRequests(), 4);

    // The entry fetched again just above becomes 3001 s old, one second past the limit, so the
    // fifth request is due to age and not to the invalidation.
    clock.setNow(clock.now().addSecs(3001));
    ASSERT_TRUE(fetch("channel_v1", "Ada"));
    EXPECT_EQ(tokenRequests(), 5) << "a token older than 3000 s is fetched again";
}

TEST_F(VoiceTargetTest, ARefusedTokenIsNone) {
    // A request the server refuses (no room named) gives none rather than an error.
    const std::optional<Json> answer = awaitTask(LiveKitService::fetchToken(config, QString(), "Ada"));
    EXPECT_FALSE(answer);
    // Holds only if the cache starts the case empty, since size() counts entries of any room.
    EXPECT_EQ(VoiceTokenCache::size(), 0);
}

TEST_F(VoiceTargetTest, ACallJoinsThroughTheCoreAndIsNotRevivedOnceEnded) {
    addConversation("c1");
    DmCallTarget target("c1", "Pat", calls);
    EXPECT_EQ(target.key(), "dm:c1");
    const ChannelPermissionsResult rights = awaitTask(target.loadPermissions());
    EXPECT_FALSE(rights.failed);
    EXPECT_EQ(rights.permissions, 49536);

    const std::optional<VoiceRoomToken> token = awaitTask(target.fetchToken("ignored"));
    ASSERT_TRUE(token);
    EXPECT_FALSE(token->token.isEmpty());
    EXPECT_TRUE(target.joinedOnce());
    EXPECT_TRUE(calls.callIn("c1")) << "the call the server answered with is applied";

    // The call ends (the user left it elsewhere): a rejoin does not ask the server again.
    const Json callId = calls.callIn("c1")->value("id", Json(""));
    awaitTask(calls.leave("c1"));
    // The id was read before leave(), so the ended record names the very call this target joined.
    calls.applyCall("c1", {{"id", callId}, {"ended_at", "2026-01-01T00:00:00Z"}});
    // The same target got a token from its first fetch, so only the ended call makes the
    // difference. The result is empty, whereas an unknown conversation throws VoiceJoinRefused.
    EXPECT_FALSE(awaitTask(target.fetchToken("ignored")));
}

// A call is a session like a channel, without a seat on a community socket or a beacon.
TEST_F(VoiceTargetTest, ACallSessionJoinsItsRoomAndLeavesThroughTheCallService) {
    addConversation("c1");
    auto target = std::make_shared<DmCallTarget>("c1", "Pat", calls);
    driveToEnd(session->connectToVoiceTarget(target, std::nullopt));
    ASSERT_TRUE(session->isConnected()) << notices.join(" | ").toStdString();
    EXPECT_EQ(session->target()->key(), "dm:c1");
    EXPECT_FALSE(session->channelId());
    EXPECT_FALSE(session->connectedChannel()) << "the channel column shows no call";
    EXPECT_TRUE(session->canSpeak() && session->canStream() && session->canUseCamera());
    EXPECT_FALSE(session->canMuteMembers() || session->canDeafenMembers() || session->canDisconnectMembers());
    // The conversation id takes two forms: the target's key is dm:c1 and the media room is dm_c1.
    // The base URL selects the core server's report instead of the default one that
    // tokenRequests() reads.
    EXPECT_TRUE(roomsReport(baseUrl())["rooms"].contains("dm_c1")) << "the core server's media room";
    EXPECT_TRUE(state().voice.seats.isEmpty()) << "a call announces nothing on a community socket";
    // Needed before leaving: without an entry here, the wait for its removal below would pass at
    // once and prove nothing.
    ASSERT_TRUE(server->account().dmCalls.contains("c1"));

    awaitTask(session->leaveVoice());
    EXPECT_TRUE(waitUntil([&] { return !server->account().dmCalls.contains("c1"); }))
        << "the call service was told";
    // A cleanup still running could send a beacon after the count is read, so all of them must
    // finish first.
    EXPECT_TRUE(waitUntil([] { return VoiceSession::cleanupsRunning() == 0; }));
    EXPECT_EQ(state().voice.leaveBeacons, 0);
}

TEST_F(VoiceTargetTest, ACallThatEndedWhileItsRoomWasLostIsLeftNotRejoinedForEver) {
    addConversation("c1");
    auto target = std::make_shared<DmCallTarget>("c1", "Pat", calls);
    driveToEnd(session->connectToVoiceTarget(target, std::nullopt));
    ASSERT_TRUE(session->isConnected());
    // Drops whatever the join reported, so the comparison below can demand exactly one notice.
    notices.clear();
    const int joins = roomsReport(baseUrl())["joins"].get<int>();

    // The partner hangs up, and the core's media server drops the room.
    ASSERT_TRUE(calls.callIn("c1"));
    // The end is applied before the room is dropped, so the call is already over when the session
    // reacts to the loss.
    calls.applyCall("c1", {{"id", calls.callIn("c1")->value("id", Json(""))}, {"ended_at", "2026-01-01T00:00:00Z"}});
    ASSERT_EQ(mediaControl(QStringLiteral("/_test/livekit/leave"),
                           {{"identity", userId().toStdString()}, {"reason", 3}}, baseUrl())["sent"],
              1);
    // At most 40 steps of 250, 10000 in all. Both states are tested because a session that lost
    // its room may be between connections, not connected but still rejoining.
    for (int i = 0; i < 40 && (session->isConnected() || session->isRejoining()); ++i)
        pass(250);
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(session->isRejoining());
    EXPECT_FALSE(session->target());
    EXPECT_EQ(notices, QStringList{l10n::tr(QStringLiteral("voice_call_ended"))});
    // Gives a delayed rejoin time to show itself before the joins are compared with the count
    // taken earlier.
    pass(60000);
    EXPECT_EQ(roomsReport(baseUrl())["joins"].get<int>(), joins) << "no room joined again";
}

TEST_F(VoiceTargetTest, ACallOfAnUnknownConversationIsRefusedWithTheReason) {
    DmCallTarget target("nope", "Pat", calls);
    EXPECT_THROW(
        {
            try {
                awaitTask(target.fetchToken("x"));
            } catch (const VoiceJoinRefused& refused) {
                EXPECT_EQ(refused.text, l10n::tr("dm_call_failed"));
                // The inner catch checks the text; throwing again lets EXPECT_THROW see the type,
                // and without it the test would fail.
                throw;
            }
        },
        VoiceJoinRefused);
}

TEST(VoicePrewarmTest, TheAudioInputsAreListedOnceHoweverOftenItIsAsked) {
    awaitTask(VoicePrewarm::warm());
    // Starts after the first run has finished, so the count shows that a completed listing is
    // remembered, not just that overlapping calls share one.
    awaitTask(VoicePrewarm::warm());
    EXPECT_EQ(VoicePrewarm::runs(), 1) << "a failed listing is not a reason to list again";
}

TEST(DmCallRefusalTest, StatusAndCodePickTheMessage) {
    struct Case {
        int status;
        std::optional<QString> code;
        const char* key;
    };
    // Either the status 429 or the code RATE_LIMITED is enough for the rate limit message, and 429
    // wins over a blocking code, as the last case shows. A 500 without a code falls through to the
    // general failure.
    for (const Case& c :
         {Case{429, std::nullopt, "dm_call_rate_limited"}, Case{400, "RATE_LIMITED", "dm_call_rate_limited"},
          Case{403, "BLOCKED_BY_THEM", "dm_call_blocked"}, Case{403, "BLOCKED_BY_YOU", "dm_call_blocked"},
          Case{503, std::nullopt, "dm_call_unavailable"}, Case{400, "CALLS_OFF", "dm_call_unavailable"},
          Case{500, std::nullopt, "dm_call_failed"}, Case{429, "BLOCKED_BY_YOU", "dm_call_rate_limited"}})
        EXPECT_EQ(DmCallTarget::refusalMessage(c.status, c.code), l10n::tr(c.key))
            << c.status << " " << c.key;
}

TEST(BotVoiceIdentityTest, BotsAreNamedAndPicturedByTheirMembership) {
    const auto bot = [](QString userId, std::optional<QString> nickname, std::optional<User> profile,
                        std::optional<QString> avatar = {}) {
        Member member;
        member.userId = std::move(userId);
        member.nickname = std::move(nickname);
        member.profile = std::move(profile);
        member.avatarUrl = std::move(avatar);
        member.isBot = true;
        return member;
    };
    User emptyDisplay;
    emptyDisplay.username = "helper";
    emptyDisplay.displayName = QString();
    User noDisplay;
    noDisplay.username = "helper";
    noDisplay.avatarUrl = "https://cdn/p.png";
    Member person = bot("p1", "Person", std::nullopt);
    person.isBot = false;
    // Names fall back in steps: b4 has a nickname, b2 has only a username, and b3 has no profile
    // and gets "User". For b1 the empty string is set rather than absent, so its username is not
    // used.
    const QList<Member> members{bot("b1", QString(), emptyDisplay),
                                bot("b2", std::nullopt, noDisplay),
                                bot("b3", std::nullopt, std::nullopt, "/a/b3.png"),
                                bot("", "NoId", std::nullopt),
                                bot("b4", "Nick", noDisplay),
                                person};
    const QHash<QString, QString> names = botVoiceNames(members);
    // The default tells an empty name from a missing entry.
    EXPECT_EQ(names.value("bot:b1", "missing"), "") << "an empty display name is still a name";
    EXPECT_EQ(names.value("bot:b2"), "helper");
    EXPECT_EQ(names.value("bot:b3"), "User");
    EXPECT_EQ(names.value("bot:b4"), "Nick");
    EXPECT_EQ(names.size(), 4) << "no empty id, no people";
    const QHash<QString, QString> avatars =
        botVoiceAvatars(members, [](const QString& path) { return QStringLiteral("https://srv") + path; });
    EXPECT_EQ(avatars.value("bot:b3"), "https://srv/a/b3.png");
    EXPECT_EQ(avatars.value("bot:b2"), "https://cdn/p.png");
    EXPECT_FALSE(avatars.contains("bot:b1"));
    // The third is b4, which shares the profile picture of b2. Only the path of b3 gets the server
    // prefix; the full address in the profile is kept as it is.
    EXPECT_EQ(avatars.size(), 3);

    // The prefix alone is not enough; something must follow "bot:".
    EXPECT_EQ(botFallbackName("bot:"), std::nullopt);
    EXPECT_EQ(botFallbackName("bot:x"), QStringLiteral("Bot"));
    EXPECT_EQ(botFallbackName("user-1"), std::nullopt);
}

} // namespace
