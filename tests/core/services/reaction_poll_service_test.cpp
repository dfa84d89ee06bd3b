/*
 * Drives the reaction, tip and poll services against the fixture's community server, with a second
 * user, Brook, supplying messages and votes. A test calls a service and checks two ways out: the
 * answer the call returns, and the list a channel subscriber gets from the server's event. Answers
 * are awaited in order, but events come in their own time, so a test waits for a number of them
 * before it indexes the collected lists. Malformed or oversized events are pushed straight into
 * the server's event stream, and an oversized toggle answer comes from a small HTTP server set up
 * inside the test.
 */
#include "core/services/message_service.h"
#include "core/services/poll_service.h"
#include "core/services/reaction_service.h"
#include "core/services/tip_service.h"
#include "core/utils/debug_print.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

#include <QHttpServer>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

class ReactionPollTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        brook = &addPeer("brook@example.com");
    }
    // A message of Brook's in `channelId`.
    QString brooksMessage(const QString& channelId = "c1") { return brook->post(channelId, "something to react to"); }

    // Null until SetUp has run, so brooksMessage may be called from a test body but not from a
    // member initialiser.
    PeerUser* brook = nullptr;
    ReactionService reactions{config};
    TipService tips{config};
    PollService polls{config};
};

// A reaction list no message needs: 2,000 reactions, the first of 20,000 users.
Json absurdReactions() {
    Json reactors = Json::array();
    for (int i = 0; i < 20000; ++i)
        reactors.push_back("u" + std::to_string(i));
    Json reactions = Json::array({{{"emoji", "e0"}, {"count", 20000}, {"user_ids", reactors}}});
    // Starts at 1 because e0 is in the list already, which makes 2,000 entries, e0 to e1999.
    for (int i = 1; i < 2000; ++i)
        reactions.push_back({{"emoji", "e" + std::to_string(i)}, {"count", 1}, {"user_ids", {"u1"}}});
    return reactions;
}

// Two cuts are checked: the entries, and the user ids within the first entry. "e99" and "u99" sit
// at index 99, so these checks hold for a page size of 100. The count is not recomputed from the
// shortened id list. A failed ASSERT leaves this helper only; the calling test goes on.
void expectCutToAPage(const QList<Reaction>& reactions) {
    ASSERT_EQ(reactions.size(), MessageService::kPageSize);
    EXPECT_EQ(reactions.last().emoji, "e99") << "the first reactions, in the server's order";
    EXPECT_EQ(reactions.first().userIds.size(), MessageService::kPageSize);
    EXPECT_EQ(reactions.first().userIds.last(), "u99");
    EXPECT_EQ(reactions.first().count, 20000) << "the chip still shows how many reacted";
}

} // namespace

TEST_F(ReactionPollTest, TogglingAReactionReachesTheChannelsSubscribers) {
    addTextChannel("c3");
    const QString message = brooksMessage();
    const QString elsewhere = brooksMessage("c3");
    QObject view;
    QList<std::pair<QString, QList<Json>>> seen;
    reactions.subscribeToReactions("c1", &view,
                                   [&](const QString& id, const QList<Json>& list) { seen.append({id, list}); });

    const auto added = awaitTask(reactions.toggleReaction("🎉", message));
    ASSERT_TRUE(added);
    ASSERT_EQ(added->size(), 1);
    EXPECT_EQ(added->first().count, 1);
    EXPECT_EQ(added->first().userIds, QStringList{userId()});
    // Sits between the two c1 toggles, so if its event leaked to the c1 subscriber it would be
    // seen[1] with one reaction in it, and the empty-list check below would fail.
    awaitTask(reactions.toggleReaction("🎉", elsewhere));
    // The same emoji from the same user takes the reaction off again. An empty list means the
    // toggle worked and nothing is left, while the nullopt at the end of the test means it failed.
    const auto removed = awaitTask(reactions.toggleReaction("🎉", message));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->isEmpty());

    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].first, message);
    EXPECT_EQ(seen[0].second.size(), 1);
    EXPECT_TRUE(seen[1].second.isEmpty());
    EXPECT_EQ(awaitTask(reactions.toggleReaction("🎉", "m-404")), std::nullopt);
}

// Whatever a server sends live or in a toggle's answer, a message keeps what one page would keep
// for it, and the rest is logged once.
TEST_F(ReactionPollTest, AnAbsurdReactionListIsCutToWhatAPageKeeps) {
    QObject view;
    QList<QList<Json>> seen;
    reactions.subscribeToReactions("c1", &view, [&](const QString&, const QList<Json>& list) { seen.append(list); });
    DebugPrintCapture log;
    community.events().push(
        {{"type", "reaction_added"}, {"channel_id", "c1"}, {"message_id", "m1"}, {"reactions", absurdReactions()}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    // Subscribers get raw Json while a toggle returns Reaction objects; parsing here lets one
    // helper check both.
    QList<Reaction> live;
    for (const Json& reaction : seen[0])
        live.append(Reaction::fromJson(reaction));
    expectCutToAPage(live);
    // The event is over the limit in two places, 2,000 reactions and 20,000 user ids, yet it
    // leaves a single line.
    EXPECT_EQ(log.lines().filter("[messages] a reaction_added event carried more than a message may").size(), 1);

    QHttpServer hostile;
    hostile.route("/messages/m1/reactions", QHttpServerRequest::Method::Put, [] {
        const Json answer = {{"reactions", absurdReactions()}};
        return QHttpServerResponse("application/json", QByteArray::fromStdString(answer.dump()));
    });
    // No port is given, so the system picks a free one, and the base URL can be built only once
    // listen has returned.
    const quint16 port = hostile.listen(QHostAddress::LocalHost);
    awaitTask(config.setCurrentCommunityBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port), false));
    const std::optional<QList<Reaction>> toggled = awaitTask(reactions.toggleReaction("e0", "m1"));
    ASSERT_TRUE(toggled);
    expectCutToAPage(*toggled);
    EXPECT_EQ(log.lines().filter("[messages] a reaction answer carried more than a message may").size(), 1);
}

TEST_F(ReactionPollTest, TipsCarryTheWornHat) {
    const QString message = brooksMessage();
    QObject view;
    QList<QList<Tipper>> seen;
    tips.subscribeToTips("c1", &view, [&](const QString&, const QList<Tipper>& list) { seen.append(list); });

    // Three toggles follow: a tip without a hat, the same tip taken back, and a tip with a hat.
    // Each causes one event, which is why the wait further down is for three.
    const auto bare = awaitTask(tips.toggleTip(std::nullopt, message));
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->size(), 1);
    EXPECT_EQ(bare->first().hatId, std::nullopt);
    EXPECT_EQ(awaitTask(tips.toggleTip(std::nullopt, message))->size(), 0);
    community.state().profiles[ownId()]["worn_hat_id"] = "crown"; // a tip carries a worn hat
    const auto crowned = awaitTask(tips.toggleTip("crown", message));
    ASSERT_TRUE(crowned);
    EXPECT_EQ(crowned->first().hatId, "crown");
    EXPECT_EQ(crowned->first().userId, userId());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));

    // An event without its list reaches the subscriber with an empty one.
    community.events().push({{"type", "tip_removed"}, {"channel_id", "c1"}, {"message_id", message.toStdString()}});
    // This event is for another channel and the next has no message id; neither may reach the c1
    // subscriber. The event for "last" is the marker: finding it at seen[4], right after the
    // list-less one at seen[3], shows that both were dropped.
    community.events().push({{"type", "tip_added"}, {"channel_id", "c2"}, {"message_id", "m-x"}, {"tippers", Json::array()}});
    community.events().push({{"type", "tip_added"}, {"channel_id", "c1"}, {"tippers", Json::array()}});
    community.events().push({{"type", "tip_added"}, {"channel_id", "c1"}, {"message_id", "last"}, {"tippers", {{{"user_id", "u9"}}}}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 5; }));
    EXPECT_TRUE(seen[3].isEmpty());
    EXPECT_EQ(seen[4].first().userId, "u9");
}

TEST_F(ReactionPollTest, APollIsCreatedVotedOnEditedAndEnded) {
    // The socket has to be up before the poll is created, so that Brook is there to receive the
    // new_message event.
    ASSERT_TRUE(brook->connectSocket());
    const std::optional<Json> created = awaitTask(polls.createPoll("c1", false, {"Tea", "Coffee"}, "Drink?"));
    ASSERT_TRUE(created);
    const QString messageId = jsonToQString((*created)["message"]["id"]);
    ASSERT_TRUE(brook->waitForEvent("new_message", [&](const Json& e) { return e["message"]["id"] == messageId.toStdString(); }));

    std::optional<Poll> poll = awaitTask(polls.getPollByMessage(messageId));
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->question, "Drink?");
    ASSERT_EQ(poll->options.size(), 2);
    EXPECT_FALSE(poll->multiple);
    const QString tea = poll->options[0].id;
    const QString coffee = poll->options[1].id;

    // Brook votes first, so the answer to the user's own vote has to keep the two apart: myVotes
    // holds tea alone, while Brook appears among coffee's voters.
    brook->request("POST", "/polls/" + poll->id + "/vote", {{"option_id", coffee.toStdString()}});
    poll = awaitTask(polls.vote(tea, poll->id));
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->myVotes, QStringList{tea});
    EXPECT_EQ(poll->options[0].count, 1);
    EXPECT_EQ(poll->options[1].voters, QStringList{brook->userId()});
    // One option at a time in a single-choice poll.
    poll = awaitTask(polls.vote(coffee, poll->id));
    EXPECT_EQ(poll->myVotes, QStringList{coffee});
    // Brook's vote plus the user's, which moved over from tea.
    EXPECT_EQ(poll->options[1].count, 2);

    // Editing keeps an existing option by id and adds a new one by text.
    poll = awaitTask(polls.editPoll({{coffee, "Coffee!"}, {std::nullopt, "Juice"}}, poll->id, "Drink now?"));
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->question, "Drink now?");
    // Tea is not in the edited list and so is dropped, leaving coffee and Juice. Coffee keeps its
    // two votes under the new text.
    ASSERT_EQ(poll->options.size(), 2);
    EXPECT_EQ(poll->options[0].id, coffee);
    EXPECT_EQ(poll->options[0].count, 2);
    EXPECT_EQ(poll->options[1].text, "Juice");
    ASSERT_TRUE(brook->waitForEvent("poll_updated"));

    poll = awaitTask(polls.endPoll(poll->id));
    ASSERT_TRUE(poll);
    EXPECT_TRUE(poll->endsAt);
    EXPECT_EQ(awaitTask(polls.vote(poll->options[1].id, poll->id)), std::nullopt);
}

TEST_F(ReactionPollTest, PollAnswersTakeTheirOwnVotes) {
    // Votes inside the poll object are ignored; the user's own are read from the my_votes beside
    // it, where the number 3 becomes the text "3".
    const Json answer = {{"poll", {{"id", "p1"}, {"question", "?"}, {"my_votes", {"o1"}}}}};
    EXPECT_TRUE(PollService::pollOfAnswer(answer)->myVotes.isEmpty());
    EXPECT_EQ(PollService::pollOfAnswer(Json{{"poll", {{"id", "p1"}}}, {"my_votes", {"o2", 3}}})->myVotes,
              (QStringList{"o2", "3"}));
    EXPECT_EQ(PollService::pollOfAnswer(Json{{"poll", "p1"}}), std::nullopt);

    DebugPrintCapture output;
    // A message without a poll is an ordinary miss: nullopt and no log line. The one-option poll
    // below also gives nullopt, but its refusal is logged with the status.
    EXPECT_EQ(awaitTask(polls.getPollByMessage("m-404")), std::nullopt);
    EXPECT_TRUE(output.lines().isEmpty()) << output.lines().join('\n').toStdString();
    EXPECT_EQ(awaitTask(polls.createPoll("c1", false, {"only one"}, "Drink?")), std::nullopt);
    EXPECT_TRUE(output.contains("API error in createPoll: 400"));
}
