/*
 * Runs moderation, invite, voice and role calls as the signed-in user and checks them twice: by
 * what the call returns, and by what the server then stores, answers to a peer or sends over a
 * peer's socket. Many tests first try an action without the right, then call grant() with the bits
 * it needs and repeat it, so the right is the one thing that changed. Refusals come back as false,
 * an empty optional or a text, so no test catches an exception. Brook is the usual target, and has
 * to be a member with an open socket before a test body starts.
 */
#include "core/services/moderation_service.h"
#include "core/services/role_service.h"
#include "core/utils/debug_print.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;

namespace {

// Each constant is a single bit, so rights combine with |: kManageMembers | kTimeoutMembers is
// 0x20 | 0x40000 = 0x40020. The same bits serve for grant(), for a role's permissions and for
// channel overrides.
constexpr qint64 kManageChannels = 0x8;
constexpr qint64 kManageRoles = 0x10;
constexpr qint64 kManageMembers = 0x20;
constexpr qint64 kAdministrator = 0x40;
constexpr qint64 kMuteMembers = 0x200;
constexpr qint64 kManageServer = 0x800;
constexpr qint64 kTimeoutMembers = 0x40000;

// The app's user moderates the fixture's community, where Brook is a member with a socket.
class ModerationTest : public CommunityTest {
protected:
    // The base SetUp() has to run first, because addPeer() works on what the fixture has prepared.
    // The ASSERT here stops the test before its body if the socket fails, so the later waits for
    // events do not run into their timeouts for that reason.
    void SetUp() override {
        CommunityTest::SetUp();
        brook = &addPeer("brook@example.com");
        ASSERT_TRUE(brook->connectSocket());
        brook->becomeMember();
    }
    // Looks in the server's own member table rather than asking the client, so a call that
    // returned true without removing anybody would still be noticed.
    bool brookIsMember() { return community.state().members.contains(brook->userId().toStdString()); }
    // Returns the HTTP status of Brook's own request: 201 when Brook may create channels, 403 when
    // not. The role tests use it to see whether a right has really taken effect.
    int brookCreatesChannel() {
        return brook->request("POST", "/channels", {{"name", "x"}, {"type", "text"}}).first;
    }

    // Null until SetUp() assigns it. It points at the peer that addPeer() returned, and this class
    // never deletes it.
    PeerUser* brook = nullptr;
    ModerationService moderation{config};
    RoleService roles{config};
};

TEST_F(ModerationTest, ARefusalIsLoggedAndAMissingTargetIsSilent) {
    DebugPrintCapture log;
    // Nothing has been granted yet, so the server answers 403. The service turns that into false
    // and one printed line.
    EXPECT_FALSE(awaitTask(moderation.kickMember(brook->userId())));
    EXPECT_TRUE(log.contains("API error in kickMember: 403")) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(brookIsMember());

    grant(kManageMembers);
    // Drops the 403 line from above, which would otherwise fail the check that nothing was logged.
    log.clear();
    // Put into the URL unescaped, "nobody/../" followed by Brook's id would collapse to Brook's
    // id, and the kick would succeed now that the right is held.
    EXPECT_FALSE(awaitTask(moderation.kickMember("nobody/../" + brook->userId())));
    EXPECT_TRUE(log.lines().isEmpty()) << "a 404 is not logged";
    EXPECT_TRUE(brookIsMember()) << "the id stays one path segment";

    EXPECT_TRUE(awaitTask(moderation.kickMember(brook->userId())));
    EXPECT_FALSE(brookIsMember());
    // The event travels over the socket separately from the call's own answer, so it has to be
    // waited for.
    EXPECT_TRUE(brook->waitForEvent("member_removed", [&](const Json& e) {
        return e["user_id"] == brook->userId().toStdString() && e["reason"] == "kick";
    }));
}

TEST_F(ModerationTest, TheOwnerIsNeverModerated) {
    // Both rights are granted beforehand, so the three refusals below come from Brook being the
    // owner and not from a missing right.
    grant(kManageMembers | kTimeoutMembers);
    // Ownership is changed in the core server's record and then copied to the community's state,
    // so that both name Brook as owner.
    server->state().servers[0]["owner_id"] = brook->userId().toStdString();
    community.state().servers = server->state().servers;
    EXPECT_FALSE(awaitTask(moderation.kickMember(brook->userId())));
    EXPECT_FALSE(awaitTask(moderation.banMember(brook->userId(), "spam")));
    EXPECT_FALSE(awaitTask(moderation.timeoutMember(brook->userId(), 60, "calm down")));
    EXPECT_TRUE(brookIsMember());
}

TEST_F(ModerationTest, ATimedOutMemberCannotSendUntilCleared) {
    addTextChannel("chat");
    EXPECT_FALSE(awaitTask(moderation.timeoutMember(brook->userId(), 600, "calm down"))) << "without the right";
    grant(kTimeoutMembers);
    // A length of 0 seconds is refused even though the right is now held; the same call with 600
    // goes through on the next line.
    EXPECT_FALSE(awaitTask(moderation.timeoutMember(brook->userId(), 0, "nothing")));
    EXPECT_TRUE(awaitTask(moderation.timeoutMember(brook->userId(), 600, "calm down")));
    EXPECT_TRUE(brook->waitForEvent("member_timed_out", [&](const Json& e) {
        return e["user_id"] == brook->userId().toStdString() && e["until"].is_string() && e["reason"] == "calm down";
    }));
    // The timeout is enforced by the server on Brook's own request. The same request gives 201
    // after clearTimeout() below, which shows that nothing else was blocking it.
    EXPECT_EQ(brook->request("POST", "/channels/chat/messages", {{"content", "hi"}}).first, 403);

    EXPECT_TRUE(awaitTask(moderation.clearTimeout(brook->userId())));
    EXPECT_TRUE(brook->waitForEvent("member_timeout_cleared", [&](const Json& e) { return e["user_id"] == brook->userId().toStdString(); }));
    EXPECT_EQ(brook->request("POST", "/channels/chat/messages", {{"content", "hi"}}).first, 201);
}

TEST_F(ModerationTest, ABanRemovesTheMemberAndWhenAskedTheirMessages) {
    addTextChannel("chat");
    // The id of a message written before the ban; both bans below are judged by whether this
    // message is still there.
    const QString kept = brook->post("chat", "first");
    grant(kManageMembers);
    // The third argument is left out here, so the ban removes the membership and leaves the
    // messages alone.
    EXPECT_TRUE(awaitTask(moderation.banMember(brook->userId(), "spam")));
    EXPECT_FALSE(brookIsMember());
    EXPECT_NE(community.community().messages.find(kept), nullptr) << "\"none\" is the default";
    const QList<Ban> bans = awaitTask(moderation.listBans());
    ASSERT_EQ(bans.size(), 1);
    EXPECT_EQ(bans[0].reason, "spam");
    EXPECT_FALSE(awaitTask(moderation.banMember(brook->userId(), "again"))) << "banned already";

    EXPECT_TRUE(awaitTask(moderation.unbanUser(brook->userId())));
    EXPECT_TRUE(awaitTask(moderation.listBans()).isEmpty());
    // Lifting the ban does not bring the membership back, so Brook has to join again before a
    // second ban can remove a member.
    brook->becomeMember();
    // With "all" the purge reaches back to the message posted during the earlier membership, and
    // the event lists exactly that one id.
    EXPECT_TRUE(awaitTask(moderation.banMember(brook->userId(), "spam", "all")));
    EXPECT_EQ(community.community().messages.find(kept), nullptr);
    EXPECT_TRUE(brook->waitForEvent("messages_purged", [&](const Json& e) {
        return e["message_ids"] == Json::array({kept.toStdString()});
    }));
    EXPECT_FALSE(awaitTask(moderation.banMember(brook->userId(), "spam", "forever")));
}

TEST_F(ModerationTest, NicknamesAreSetAndCleared) {
    grant(kManageMembers);
    // The surrounding spaces are trimmed before the name is stored: " Brooky " becomes "Brooky".
    EXPECT_TRUE(awaitTask(moderation.updateNickname(brook->userId(), " Brooky ")));
    EXPECT_EQ(community.state().members[brook->userId().toStdString()]["nickname"], "Brooky");
    // An empty name clears the nickname. The stored value is then JSON null, not an empty string,
    // which is what the comparison with nullptr checks.
    EXPECT_TRUE(awaitTask(moderation.updateNickname(brook->userId(), "")));
    EXPECT_EQ(community.state().members[brook->userId().toStdString()]["nickname"], nullptr);
}

TEST_F(ModerationTest, InvitesAreMadeListedAndDeleted) {
    // Without arguments the invite has no limits: both fields come back as nullopt, not as 0 or an
    // empty date.
    const std::optional<Invite> unlimited = awaitTask(moderation.createInvite());
    ASSERT_TRUE(unlimited);
    EXPECT_EQ(unlimited->maxUses, std::nullopt);
    EXPECT_EQ(unlimited->expiresAt, std::nullopt);
    const QString tomorrow = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs);
    const std::optional<Invite> once = awaitTask(moderation.createInvite(tomorrow, 1));
    ASSERT_TRUE(once);
    EXPECT_EQ(once->maxUses, 1);

    // Whoever may make invites lists them (every member holds Create Invite here).
    EXPECT_EQ(awaitTask(moderation.listInvites()).size(), 2);

    PeerUser& carl = addPeer("carl@example.com");
    // Carl takes the single use of this invite, so Dana's attempt with the same code is answered
    // with 400.
    EXPECT_EQ(carl.request("POST", "/members/join", {{"code", once->code}}).first, 201);
    PeerUser& dana = addPeer("dana@example.com");
    EXPECT_EQ(dana.request("POST", "/members/join", {{"code", once->code}}).first, 400) << "used up";

    EXPECT_TRUE(awaitTask(moderation.deleteInvite(unlimited->id)));
    // Deleting the same invite again gives false. Two were made and one was deleted, so one stays
    // listed: the used-up invite is not dropped from the list by itself.
    EXPECT_FALSE(awaitTask(moderation.deleteInvite(unlimited->id)));
    EXPECT_EQ(awaitTask(moderation.listInvites()).size(), 1);
}

TEST_F(ModerationTest, VoiceModerationReachesTheChannelAndTheUser) {
    // A second voice channel, needed as the target of the move below; Brook joins "c2" first.
    addVoiceChannel("c3");
    EXPECT_FALSE(awaitTask(moderation.voiceServerMute(brook->userId(), true))) << "not in voice";
    brook->sendFrame({{"type", "voice_join"}, {"channel_id", "c2"}});
    // The join frame has no direct answer, so the seat is awaited. Without this wait the next
    // refusal could still mean "not in voice" instead of "without the right".
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return state().voice.seats.contains(brook->userId()); }));

    EXPECT_FALSE(awaitTask(moderation.voiceServerMute(brook->userId(), true))) << "without the right";
    grant(kMuteMembers | kManageMembers);
    EXPECT_TRUE(awaitTask(moderation.voiceServerMute(brook->userId(), true)));
    // The empty() test comes first because an update may carry no users, and users[0] must not be
    // read then.
    EXPECT_TRUE(brook->waitForEvent("voice_presence_update", [](const Json& e) {
        return !e["users"].empty() && e["users"][0]["server_muted"] == true &&
               e["users"][0]["mic_enabled"] == false;
    })) << "the others' lists show the microphone off at once";
    EXPECT_TRUE(brook->waitForEvent("voice_server_mute", [](const Json& e) { return e["server_muted"] == true; }));
    EXPECT_FALSE(awaitTask(moderation.voiceMove(brook->userId(), "c1"))) << "not a voice channel";
    EXPECT_TRUE(awaitTask(moderation.voiceMove(brook->userId(), "c3")));
    EXPECT_TRUE(brook->waitForEvent("voice_move", [](const Json& e) { return e["channel_id"] == "c3"; }));
    EXPECT_TRUE(awaitTask(moderation.voiceDisconnect(brook->userId())));
    EXPECT_TRUE(brook->waitForEvent("voice_kick"));
    // The seat is gone on the server as well, so the disconnect is more than a message asking the
    // client to leave.
    EXPECT_FALSE(state().voice.seats.contains(brook->userId()));
}

TEST_F(ModerationTest, ARoleGivesItsHoldersItsRights) {
    EXPECT_EQ(awaitTask(roles.createRole("Builders")), std::nullopt) << "without the right";
    // kManageChannels is included because the role below is to carry it, and a right can be put
    // into a role only by somebody who holds it.
    grant(kManageRoles | kManageChannels);
    const std::optional<Role> created = awaitTask(roles.createRole("Builders"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->color, "");
    const std::optional<Role> updated = awaitTask(roles.updateRole(created->id, "Builders", "#33AA55", kManageChannels));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->permissions, kManageChannels);
    EXPECT_EQ(updated->hatId, std::nullopt);

    // The role already carries the right at this point, but Brook does not hold the role yet, so
    // creating a channel is still refused.
    EXPECT_EQ(brookCreatesChannel(), 403);
    EXPECT_TRUE(awaitTask(roles.assignRole(created->id, brook->userId())));
    EXPECT_EQ(brookCreatesChannel(), 201);
    EXPECT_TRUE(awaitTask(roles.removeRole(created->id, brook->userId())));
    EXPECT_EQ(brookCreatesChannel(), 403);

    // Brook gets the role back so that it is deleted while somebody holds it; otherwise the 403
    // below would prove nothing about the deletion.
    EXPECT_TRUE(awaitTask(roles.assignRole(created->id, brook->userId())));
    EXPECT_TRUE(awaitTask(roles.deleteRole(created->id)));
    EXPECT_EQ(brookCreatesChannel(), 403) << "a deleted role leaves its holders";
    EXPECT_TRUE(awaitTask(roles.listRoles()).isEmpty());
}

TEST_F(ModerationTest, NobodyHandsOutRightsTheyDoNotHold) {
    grant(kManageRoles);
    const std::optional<Role> role = awaitTask(roles.createRole("Admins"));
    ASSERT_TRUE(role);
    // The caller holds kManageRoles (0x10) but was not granted kAdministrator (0x40), so the
    // update is refused and returns nullopt.
    EXPECT_EQ(awaitTask(roles.updateRole(role->id, "Admins", "", kAdministrator)), std::nullopt);
    EXPECT_EQ(awaitTask(roles.updateRole(role->id, "Admins", "", kManageRoles, QString("hat-1")))->hatId, "hat-1");
    // Permissions of 0 ask for no right, which leaves the colour as the reason for the refusal. An
    // empty colour was accepted on the line above.
    EXPECT_EQ(awaitTask(roles.updateRole(role->id, "Admins", "teal", 0)), std::nullopt) << "not a colour";
}

TEST_F(ModerationTest, ChannelOverridesAreSetPerTargetAndAnnounced) {
    grant(kManageRoles);
    // The two numbers are the allowed and the denied bits, in that order: 0 and 0x2 deny one bit
    // and allow nothing.
    const std::optional<PermissionOverride> set =
        awaitTask(roles.setChannelOverride("c1", 0, 0x2, brook->userId(), "member"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->deny, 0x2);
    EXPECT_TRUE(brook->waitForEvent("channel_access_updated"));
    // The same channel and target with the bits swapped. The existing override is changed in
    // place, so it keeps its id and the list still holds one entry.
    const std::optional<PermissionOverride> changed =
        awaitTask(roles.setChannelOverride("c1", 0x2, 0, brook->userId(), "member"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->id, set->id) << "one override per target";
    EXPECT_EQ(awaitTask(roles.listChannelOverrides("c1")).size(), 1);
    EXPECT_EQ(awaitTask(roles.setChannelOverride("c1", kAdministrator, 0, brook->userId(), "member")), std::nullopt);
    // No member has the id "ghost", so there is no target to set an override for.
    EXPECT_EQ(awaitTask(roles.setChannelOverride("c1", 0, 0, "ghost", "member")), std::nullopt);

    EXPECT_TRUE(awaitTask(roles.deleteChannelOverride("c1", brook->userId())));
    EXPECT_FALSE(awaitTask(roles.deleteChannelOverride("c1", brook->userId())));
    EXPECT_TRUE(awaitTask(roles.listChannelOverrides("c1")).isEmpty());
}

TEST_F(ModerationTest, ARoleIconRefusalComesBackAsText) {
    // The result is a pair of an error text and the changed role. In both calls of this test one
    // of them is set and the other is nullopt.
    const auto [refused, none] = awaitTask(roles.setRoleIcon("role-1", "https://img/icon.png"));
    EXPECT_EQ(refused, "missing permission");
    EXPECT_EQ(none, std::nullopt);
    grant(kManageRoles);
    const std::optional<Role> role = awaitTask(roles.createRole("Iconic"));
    ASSERT_TRUE(role);
    const auto [error, changed] = awaitTask(roles.setRoleIcon(role->id, "https://img/icon.png"));
    EXPECT_EQ(error, std::nullopt);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->iconUrl, "https://img/icon.png");
}

} // namespace
