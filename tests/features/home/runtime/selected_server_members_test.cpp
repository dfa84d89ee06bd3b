/*
 * Checks what a loaded member list and a looked-up bot name leave in the home state. The fixture
 * connects to community 0 before it makes the subject, then each case drives the subject directly
 * and reads the shared state, the mention patterns or the devserver's request counts. A server is
 * selected in the state before its members are handed over, because the permissions depend on who
 * owns it.
 */
#include "core/api/api_config.h"
#include "features/home/runtime/selected_server_members.h"
#include "tests/features/home/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::RuntimeTest;

class SelectedServerMembersTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        selectCommunity(0);
        members = std::make_unique<SelectedServerMembers>(state, *homeServices, *services_);
    }
    void select(const QString& ownerId) {
        Server selected = serverOf("s1", 0);
        selected.ownerId = ownerId;
        state.update([&](HomeStateData& data) { data.selectedServer = selected; });
    }
    Member member(const QString& userId, std::optional<QString> nickname = {}, std::optional<QString> avatar = {}) {
        Member made;
        made.userId = userId;
        made.nickname = std::move(nickname);
        made.avatarUrl = std::move(avatar);
        return made;
    }

    std::unique_ptr<SelectedServerMembers> members;
};

TEST_F(SelectedServerMembersTest, TheOwnMemberGivesPermissionsAndMentionNames) {
    const QString me = QString::fromStdString(ownId());
    state.update([](HomeStateData& data) { data.username = QStringLiteral("Ada"); });
    select(me);
    Member bot = member("b1", QStringLiteral("Helper"), QStringLiteral("https://a.example/bot.png"));
    bot.isBot = true;
    // Three kinds of member go in together: the user with a nickname, a person with only an
    // avatar, and a bot with both.
    members->onServerMembersLoaded({member(me, QStringLiteral("Ace")), member("u2", {}, QStringLiteral("https://a.example/u2.png")), bot});

    // The user has no roles here, so the permissions come from owning the server alone. The same
    // user under another owner ends up with 0 below.
    EXPECT_EQ(state.data().myPermissions, 0x7FFFF);
    EXPECT_EQ(state.data().serverMembersServerId, u"s1");
    EXPECT_EQ(state.data().membersVersion, 1);
    EXPECT_EQ(state.data().memberAvatars.value("u2"), u"https://a.example/u2.png");
    // Bots are stored under their id with a "bot:" prefix, so b1 is found as "bot:b1".
    EXPECT_EQ(state.data().voiceDisplayNames.value("bot:b1"), u"Helper");
    EXPECT_EQ(state.data().voiceAvatars.value("bot:b1"), u"https://a.example/bot.png");
    // Both the nickname "Ace" and the username "Ada" become patterns, in lower case.
    EXPECT_EQ(mentions.patternsFor(config.currentCommunityBaseUrl()), (QSet<QString>{"ace", "ada"}));

    // On someone else's server, a member without roles holds nothing.
    select(QStringLiteral("someone"));
    members->onServerMembersLoaded({member(me)});
    EXPECT_EQ(state.data().myPermissions, 0);
    // The version counts loads, so it rises even when the new list is shorter.
    EXPECT_EQ(state.data().membersVersion, 2);
}

TEST_F(SelectedServerMembersTest, ABotNameIsAskedForOnceAndOnlyForARealIdentity) {
    communities[0]->state().bots["b7"] = {{"id", "b7"}, {"name", "Dice"}, {"owner_id", "someone"}};
    const auto asked = [&] { return communityRequests(0, "GET /bots/b7"); };
    const auto botRequests = [&] {
        // Adds up every label under GET /bots, so that a request with an empty or odd id is
        // counted too. Counting only b7 would miss it.
        int count = 0;
        const Json counts = communities[0]->api().requestCounts();
        for (const auto& [label, value] : counts.items())
            if (QString::fromStdString(label).startsWith("GET /bots"))
                count += value.get<int>();
        return count;
    };
    // The first identity has the prefix but no id, the second an id but the wrong prefix.
    awaitTask(members->fetchVoiceBotName(QStringLiteral("bot:")));
    awaitTask(members->fetchVoiceBotName(QStringLiteral("user:b7")));
    EXPECT_EQ(botRequests(), 0);

    // A QCoro task runs until its first suspension when it is called, so the second call is made
    // while the first still waits for its answer.
    QCoro::Task<> first = members->fetchVoiceBotName(QStringLiteral("bot:b7"));
    QCoro::Task<> second = members->fetchVoiceBotName(QStringLiteral("bot:b7")); // in flight: not asked again
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(state.data().voiceDisplayNames.value("bot:b7"), u"Dice");
    // The name is in the state by now, so a later call adds no request either.
    awaitTask(members->fetchVoiceBotName(QStringLiteral("bot:b7")));
    EXPECT_EQ(asked(), 1);
}

} // namespace
} // namespace belmiq
