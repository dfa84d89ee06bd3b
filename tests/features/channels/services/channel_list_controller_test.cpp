#include "tests/features/channels/services/channel_list_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::waitUntil;
using testing::ChannelListTest;
using testing::NamedCase;

enum class Level { all, channelMuted, channelMentionsOnly, serverMuted, serverMentionsOnly };

// One message from someone else, and what it does to the channel's counters and the sound.
struct LiveEventCase {
    std::string name;
    QString channel;                  // c1, c3: text; c2: voice
    std::optional<QString> selected;  // the channel open in the centre
    bool voiceChatOpen = false;       // c2's text chat is shown instead of its call view
    QString content;
    Level level = Level::all;
    int expectUnread;
    int expectMentions;
    bool expectSound;
};

class LiveEventTest : public ChannelListTest, public ::testing::WithParamInterface<LiveEventCase> {};

TEST_P(LiveEventTest, CountsAndSoundFollowTheOpenChannelMentionsAndLevels) {
    const LiveEventCase& c = GetParam();
    community(0).community().channels.channels.push_back(
        {{"id", "c3"}, {"name", "random"}, {"type", "text"}, {"visibility", "public"}, {"position", 2}, {"topic", ""}});
    ChannelListInputs inputs = inputsFor("s1", QStringLiteral("ada"));
    if (c.selected) {
        inputs.selectedChannel = Channel{};
        inputs.selectedChannel->id = *c.selected;
        inputs.selectedChannel->type = *c.selected == u"c2" ? QStringLiteral("voice") : QStringLiteral("text");
    }
    if (c.voiceChatOpen)
        inputs.openVoiceChatIds = {QStringLiteral("c2")};
    startColumn(std::move(inputs));
    switch (c.level) {
    case Level::all:
        break;
    case Level::channelMuted:
        ASSERT_TRUE(awaitTask(readState.muteChannel(c.channel)));
        break;
    case Level::channelMentionsOnly:
        ASSERT_TRUE(awaitTask(readState.setChannelMentionsOnly(c.channel)));
        break;
    case Level::serverMuted:
        ASSERT_TRUE(awaitTask(readState.muteServer(communityUrl(0))));
        break;
    case Level::serverMentionsOnly:
        ASSERT_TRUE(awaitTask(readState.setServerMentionsOnly(communityUrl(0))));
        break;
    }

    postAs(signInPeer("brook@example.com"), c.channel, c.content);

    EXPECT_EQ(readState.getUnreadCount(c.channel), c.expectUnread);
    EXPECT_EQ(readState.getMentionCount(c.channel), c.expectMentions);
    EXPECT_EQ(sounds, c.expectSound ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LiveEventTest,
    ::testing::Values(
        LiveEventCase{"open text channel", "c1", "c1", false, "hello", Level::all, 0, 0, false},
        LiveEventCase{"open text channel still counts a mention", "c1", "c1", false, "hi @Ada", Level::all, 0, 1, false},
        LiveEventCase{"other text channel", "c3", "c1", false, "hello", Level::all, 1, 0, true},
        LiveEventCase{"nickname is a mention in any case", "c3", "c1", false, "@CAPTAINs", Level::all, 1, 1, true},
        LiveEventCase{"an at sign naming nobody is no mention", "c3", "c1", false, "mail me @ home", Level::all, 1, 0,
                      true},
        LiveEventCase{"voice channel with only its call view open", "c2", "c2", false, "hello", Level::all, 1, 0, true},
        LiveEventCase{"voice channel with its chat open", "c2", "c2", true, "hello", Level::all, 0, 0, false},
        LiveEventCase{"muted channel counts silently", "c3", std::nullopt, false, "hello", Level::channelMuted, 1, 0,
                      false},
        LiveEventCase{"mentions only channel without a mention", "c3", std::nullopt, false, "hello",
                      Level::channelMentionsOnly, 1, 0, false},
        LiveEventCase{"mentions only channel with everyone", "c3", std::nullopt, false, "@everyone look",
                      Level::channelMentionsOnly, 1, 1, true},
        LiveEventCase{"muted server silences a mention", "c3", std::nullopt, false, "@ada", Level::serverMuted, 1, 1,
                      false},
        LiveEventCase{"mentions only server with a mention", "c3", std::nullopt, false, "@ada",
                      Level::serverMentionsOnly, 1, 1, true}),
    NamedCase());

TEST_F(ChannelListTest, AnAttachmentHoldsThatAuthorsSoundFor8Seconds) {
    startColumn(inputsFor("s1", QStringLiteral("ada")));
    const QString x = signInPeer("x@example.com");
    const QString y = signInPeer("y@example.com");

    postAs(x, "c1", "look", "/files/cat.png");
    EXPECT_EQ(sounds, 1);
    postAs(x, "c1", "isn't it nice");
    postAs(x, "c1", "and this", "/files/dog.png");
    EXPECT_EQ(sounds, 1) << "held, and the second picture starts the hold again";
    clock.advance(7999);
    postAs(x, "c1", "still held");
    EXPECT_EQ(sounds, 1);
    clock.advance(1);
    postAs(x, "c1", "8 s after the last picture");
    EXPECT_EQ(sounds, 2);

    postAs(x, "c1", "another", "/files/bird.png");
    postAs(y, "c1", "someone else");
    postAs(x, "c1", "x again");
    EXPECT_EQ(sounds, 5) << "a sound from someone else ends the hold";
    EXPECT_EQ(readState.getUnreadCount("c1"), 8) << "each one counts";
}

TEST_F(ChannelListTest, TheSnapshotCacheBelongsToOneAccountAndGoesAtSignOut) {
    QObject context;
    cache.clearOnSignOut(*tokens, &context);
    const QString firstAccount = tokens->currentUserId().value_or(QString());
    startColumn(inputsFor("s1"));
    ASSERT_TRUE(cache.find(firstAccount, "s1"));
    EXPECT_EQ(cache.find(firstAccount, "s1")->channels.size(), 2);
    column.reset();

    signIn("grace@example.com");
    int painted = 0;
    ChannelListController other(inputsFor("s1"), services());
    QObject::connect(&other, &ChannelListController::channelsChanged, [&] { ++painted; });
    other.start();
    EXPECT_EQ(painted, 0) << "another account paints nothing from the first one's snapshot";
    EXPECT_TRUE(waitUntil([&] { return other.loadsCompleted() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));

    awaitTask(tokens->clearTokens());
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(ChannelListTest, ALoadThatFinishesAfterAServerSwitchIsDiscarded) {
    community(1).community().channels.channels = Json::array(
        {{{"id", "b1"}, {"name", "b-general"}, {"type", "text"}, {"visibility", "public"}, {"position", 0}, {"topic", ""}}});
    const QString account = tokens->currentUserId().value_or(QString());
    QList<QString> selected;
    column = std::make_unique<ChannelListController>(inputsFor("s1"), services());
    QObject::connect(column.get(), &ChannelListController::channelSelected,
                     [&](const Channel& channel) { selected << channel.id; });
    column->start(); // asks community 0 for s1's channels

    QCoro::Task<> switching = config.setCurrentCommunityBaseUrl(communityUrl(1));
    column->update(inputsFor("s2"));
    awaitTask(std::move(switching));
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 1; }));
    EXPECT_TRUE(waitUntil([&] {
        return config.communityApi()->requestsInFlight() == 0 &&
               config.apiClientFor(communityUrl(0))->requestsInFlight() == 0;
    }));

    ASSERT_EQ(column->channels().size(), 1);
    EXPECT_EQ(column->channels()[0].id, "b1");
    EXPECT_EQ(selected, QList<QString>{"b1"}) << "s1's late list selects nothing";
    EXPECT_FALSE(cache.find(account, "s1")) << "and is not stored as s1's snapshot";
    EXPECT_TRUE(cache.find(account, "s2"));
    EXPECT_EQ(community(0).api().requestCount("GET /channels"), 1);
}

TEST_F(ChannelListTest, ReturningToAServerPaintsItsSnapshotAtOnce) {
    community(1).community().channels.channels = Json::array(
        {{{"id", "b1"}, {"name", "b-general"}, {"type", "text"}, {"visibility", "public"}, {"position", 0}, {"topic", ""}}});
    ChannelListController& list = startColumn(inputsFor("s1"));
    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(1)));
    list.update(inputsFor("s2"));
    EXPECT_TRUE(waitUntil([&] { return list.loadsCompleted() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));

    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(0)));
    list.update(inputsFor("s1"));
    QStringList shown;
    for (const Channel& channel : list.channels())
        shown << channel.id;
    EXPECT_EQ(shown, (QStringList{"c1", "c2"})) << "before the reload answers";
    EXPECT_TRUE(waitUntil([&] { return list.loadsCompleted() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

struct DefaultChannelCase {
    std::string name;
    QStringList channels; // "id:type:access" by position
    std::optional<QString> expected;
};

class DefaultChannelTest : public ::testing::TestWithParam<DefaultChannelCase> {};

TEST_P(DefaultChannelTest, PrefersAnOpenTextChannel) {
    QList<Channel> channels;
    for (const QString& spec : GetParam().channels) {
        const QStringList parts = spec.split(u':');
        Channel channel;
        channel.id = parts[0];
        channel.type = parts[1];
        channel.hasAccess = parts[2] == u"yes";
        channels << channel;
    }
    const std::optional<Channel> chosen = ChannelListController::defaultChannel(channels);
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DefaultChannelTest,
    ::testing::Values(DefaultChannelCase{"open text", {"v:voice:yes", "t1:text:no", "t2:text:yes"}, "t2"},
                      DefaultChannelCase{"else any open", {"t1:text:no", "v:voice:yes"}, "v"},
                      DefaultChannelCase{"else the first", {"t1:text:no", "v:voice:no"}, "t1"},
                      DefaultChannelCase{"none", {}, std::nullopt}),
    NamedCase());

} // namespace
} // namespace belmiq
