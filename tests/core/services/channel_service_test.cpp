/*
 * Runs a ChannelService against the fixture's community server and checks both what the calls
 * return and what the server then holds. A user starts with the channels "general" and "lounge"
 * and without the right to manage them; grant() adds rights in the middle of a test, so the calls
 * that must be refused stand before it. A PeerUser with a socket of its own shows which changes
 * are announced to others. awaitTask finishes each service call before the next line runs, so the
 * order of the lines is the order of the requests.
 */
#include "core/api/api_exception.h"
#include "core/models/permissions.h"
#include "core/services/channel_service.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

class ChannelServiceTest : public CommunityTest {
protected:
    // Names come back in the order the service returns them, so comparisons check the order too. A
    // failed load would give an empty list here, because loadChannels() does not report failure.
    QStringList channelNames() {
        QStringList names;
        for (const Channel& channel : awaitTask(channels.loadChannels()))
            names << channel.name;
        return names;
    }

    ChannelService channels{config};
};

} // namespace

TEST_F(ChannelServiceTest, ChannelsAndCategoriesChangeOnlyForAManager) {
    EXPECT_EQ(channelNames(), (QStringList{"general", "lounge"}));
    // Both creations come back empty without the right, but only createChannel() says why;
    // createCategory() returns a bare optional with no room for a reason.
    const ChannelCreation refused = awaitTask(channels.createChannel(std::nullopt, "news", "text", "public"));
    EXPECT_EQ(refused.channel, std::nullopt);
    EXPECT_TRUE(refused.refusedForRights) << "the 403 is told apart from other failures";
    EXPECT_EQ(awaitTask(channels.createCategory("Talk")), std::nullopt);

    grant(permission::manageChannels);
    const std::optional<Category> talk = awaitTask(channels.createCategory("Talk"));
    ASSERT_TRUE(talk);
    // Sent after the grant, so rights can no longer be the cause: the same empty channel must now
    // come with the flag off.
    const ChannelCreation invalid =
        awaitTask(channels.createChannel(QStringLiteral("nope"), "news", "text", "public"));
    EXPECT_EQ(invalid.channel, std::nullopt);
    EXPECT_FALSE(invalid.refusedForRights) << "an unknown category is not a question of rights";
    const std::optional<Channel> news =
        awaitTask(channels.createChannel(std::nullopt, "news", "text", "public")).channel;
    ASSERT_TRUE(news);
    EXPECT_EQ(news->categoryId, std::nullopt);
    // Looks at the server's own record. No category is stored as JSON null under a key that
    // exists; at() would throw if the key were left out.
    EXPECT_TRUE(state().channels.find(news->id)->at("category_id").is_null());
    EXPECT_EQ(channelNames(), (QStringList{"general", "lounge", "news"}));

    ChannelService::ChannelChanges move;
    move.categoryId = talk->id;
    move.position = 0;
    const std::optional<Channel> moved = awaitTask(channels.updateChannel(news->id, move));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->categoryId, talk->id);
    EXPECT_EQ(channelNames().first(), "general"); // equal positions keep their order
    ChannelService::ChannelChanges topic;
    topic.name = "announcements";
    topic.topic = "What is new";
    EXPECT_EQ(awaitTask(channels.updateChannel(news->id, topic))->topic, "What is new");
    EXPECT_EQ(awaitTask(channels.getChannel(news->id))->name, "announcements");

    // Name and position travel in one call here; either may be std::nullopt, and with both missing
    // nothing is sent.
    const std::optional<Category> renamed = awaitTask(channels.updateCategory(talk->id, "Chat", 3));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, "Chat");
    EXPECT_EQ(renamed->position, 3);
    EXPECT_EQ(awaitTask(channels.loadCategories()).size(), 1);
    // The channel was moved into this category above. Deleting the category must not take the
    // channel along: it stays and falls back to having no category.
    EXPECT_TRUE(awaitTask(channels.deleteCategory(talk->id)));
    EXPECT_EQ(awaitTask(channels.getChannel(news->id))->categoryId, std::nullopt);
    EXPECT_TRUE(awaitTask(channels.deleteChannel(news->id)));
    EXPECT_EQ(awaitTask(channels.getChannel(news->id)), std::nullopt);
    // The second delete of the same id finds nothing, which the caller sees as false and not as an
    // exception.
    EXPECT_FALSE(awaitTask(channels.deleteChannel(news->id)));
}

TEST_F(ChannelServiceTest, UpdatesWithoutAFieldSendNothing) {
    // An empty change set and a refusal by the server would both give std::nullopt, so the result
    // alone proves little. The request counts below show that no PATCH left the client.
    EXPECT_EQ(awaitTask(channels.updateChannel("c1", {})), std::nullopt);
    EXPECT_EQ(awaitTask(channels.updateCategory("cat-1", std::nullopt, std::nullopt)), std::nullopt);
    EXPECT_EQ(requests("PATCH /channels/c1"), 0);
    EXPECT_EQ(requests("PATCH /categories/cat-1"), 0);
}

TEST_F(ChannelServiceTest, ChangesReachTheOtherUsersSockets) {
    grant(permission::manageChannels);
    PeerUser& brook = addPeer("brook@example.com");
    ASSERT_TRUE(brook.connectSocket());
    const std::optional<Channel> open =
        awaitTask(channels.createChannel(std::nullopt, "open", "text", "public")).channel;
    ASSERT_TRUE(open);
    // Builds a test for events about one channel. The id is copied into the inner lambda, so the
    // returned predicate does not depend on the channel it was made from.
    const auto about = [](const Channel& channel) {
        return [id = channel.id.toStdString()](const Json& e) { return e["channel_id"] == id && e["server_id"] == "s1"; };
    };
    ASSERT_TRUE(brook.waitForEvent("channel_access_updated", about(*open)));
    // A private channel is announced to those who may see it only.
    const std::optional<Channel> hidden =
        awaitTask(channels.createChannel(std::nullopt, "staff", "text", "private")).channel;
    ASSERT_TRUE(hidden);
    ChannelService::ChannelChanges rename;
    rename.name = "open-renamed";
    // The rename marks the end of what could have been sent. Its event follows anything the
    // private channel's creation would have put on the same socket, so with two events there, both
    // about the open channel, none came for the hidden one.
    awaitTask(channels.updateChannel(open->id, rename));
    ASSERT_TRUE(waitUntil([&] { return brook.eventsOf("channel_access_updated").size() == 2; }));
    for (const Json& event : brook.eventsOf("channel_access_updated"))
        EXPECT_TRUE(about(*open)(event)) << event.dump();
    // A channel the peer may not see answers 404, the same as one that does not exist.
    EXPECT_EQ(brook.request("GET", "/channels/" + hidden->id).first, 404);
}

TEST_F(ChannelServiceTest, PermissionsAndViewers) {
    // The permissions are a bit mask, tested with & one right at a time. The failed flag is needed
    // beside it, because an unknown channel also gives 0, which alone would read as a member
    // without rights.
    const ChannelPermissionsResult member = awaitTask(channels.getMyChannelPermissionsResult("c1"));
    EXPECT_FALSE(member.failed);
    EXPECT_EQ(member.permissions & permission::manageChannels, 0);
    EXPECT_NE(member.permissions & permission::sendMessages, 0);
    const ChannelPermissionsResult missing = awaitTask(channels.getMyChannelPermissionsResult("nope"));
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.permissions, 0);

    // An empty userIds together with everyone set means no restriction, not that nobody can see
    // the channel. Check the flag before the set.
    const ChannelViewers everyone = awaitTask(channels.getChannelViewers("c1"));
    EXPECT_TRUE(everyone.everyone);
    EXPECT_TRUE(everyone.userIds.isEmpty());

    // One granted bit is enough: the server answers an administrator with the full mask, not with
    // the bit that was stored.
    grant(permission::administrator);
    EXPECT_EQ(awaitTask(channels.getMyChannelPermissionsResult("c1")).permissions, permission::all);
    const std::optional<Channel> hidden =
        awaitTask(channels.createChannel(std::nullopt, "staff", "text", "private")).channel;
    ASSERT_TRUE(hidden);
    // Only "u-guest" is entered by hand. The reply also names the signed-in user and "u1", so the
    // list of viewers is wider than the stored entry.
    state().channels.privateViewers[hidden->id] = {"u-guest"};
    const ChannelViewers some = awaitTask(channels.getChannelViewers(hidden->id));
    EXPECT_FALSE(some.everyone);
    EXPECT_EQ(some.userIds, (QSet<QString>{userId(), "u-guest", "u1"}));
    // The one operation whose failures reach the caller.
    EXPECT_THROW(awaitTask(channels.getChannelViewers("nope")), ApiException);
}

TEST_F(ChannelServiceTest, AFailedLoadIsToldApartFromAnEmptyOne) {
    // Takes away the address, the session and the socket before the load, so that it cannot
    // succeed.
    awaitTask(config.setCurrentCommunityBaseUrl(std::nullopt, false));
    awaitTask(tokens->clearTokens());
    config.communityWs()->disconnect();
    DebugPrintCapture output;
    const ChannelLoadResult result = awaitTask(channels.loadChannelsResult());
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.channels.isEmpty());
    EXPECT_TRUE(output.contains("Error in loadChannels: ")) << output.lines().join('\n').toStdString();
    // The plain variant drops the failed flag: its empty list looks the same as that of a
    // community without channels. Callers who need the difference use loadChannelsResult().
    EXPECT_TRUE(awaitTask(channels.loadChannels()).isEmpty());
}

TEST_F(ChannelServiceTest, ThreadsHangBelowTheirChannel) {
    PeerUser& brook = addPeer("brook@example.com");
    const QString starter = brook.post("c1", "let's discuss");
    const std::optional<Channel> thread = awaitTask(channels.createThread("Discussion", "c1", starter));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->parentChannelId, "c1");
    EXPECT_EQ(thread->threadStarterMessageId, starter);
    // Without a starter message the key must be missing from the stored thread, unlike
    // category_id, which is stored as null.
    const std::optional<Channel> plain = awaitTask(channels.createThread("Plain", "c1"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(state().channels.find(plain->id)->contains("thread_starter_message_id"));

    // Threads are not channels of the list; the channel shows its pinned ones.
    EXPECT_EQ(channelNames(), (QStringList{"general", "lounge"}));
    // Two threads exist by now, but neither is pinned, so the channel's list is still empty.
    EXPECT_TRUE(awaitTask(channels.loadThreadsForChannel("c1")).isEmpty());
    EXPECT_FALSE(awaitTask(channels.pinThread(thread->id, true))); // only a manager pins
    grant(permission::manageChannels);
    EXPECT_TRUE(awaitTask(channels.pinThread(thread->id, true)));
    const QList<Channel> pinned = awaitTask(channels.loadThreadsForChannel("c1"));
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(pinned.first().id, thread->id);
    // Counts both threads, pinned or not, where the channel's own list holds just the pinned one.
    EXPECT_EQ(awaitTask(channels.loadAllThreads()).size(), 2);

    // Its creator may close a thread; closed threads leave the channel's list.
    EXPECT_TRUE(awaitTask(channels.closeThread(thread->id)));
    EXPECT_TRUE(awaitTask(channels.loadThreadsForChannel("c1")).isEmpty());
    // Closing archives the thread and does not delete it: it can still be fetched by its id.
    EXPECT_TRUE(awaitTask(channels.getChannel(thread->id))->isArchived);
}
