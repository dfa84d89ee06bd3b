/*
 * Checks the controller behind a server's channel column: loading, snapshots, unread counts and
 * sounds, voice presence, pinned threads and the choice of a default channel. Most tests start a
 * controller from a ChannelListInputs value, change the development server's data or push an
 * event, and wait for a signal or a load count before comparing. The fixture supplies the read
 * state, the snapshot cache, a manual clock and a sound counter. Tests often end by waiting until
 * no request is in flight, so that late answers arrive while their receivers exist.
 */
#include "core/utils/platform/resume_refresh_gate.h"
#include "tests/features/channels/services/channel_list_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::waitUntil;
using testing::ChannelListTest;
using testing::NamedCase;

// The notification setting a row applies before its message: the channel values act on the row's
// channel, the server values on the whole community.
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

// ChannelListTest is already a test fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LiveEventTest : public ChannelListTest, public ::testing::WithParamInterface<LiveEventCase> {};

TEST_P(LiveEventTest, CountsAndSoundFollowTheOpenChannelMentionsAndLevels) {
    const LiveEventCase& c = GetParam();
    // Added before the column starts, so its first load already knows c3 beside the two channels
    // the community has from the start.
    community(0).community().channels.channels.push_back(
        {{"id", "c3"}, {"name", "random"}, {"type", "text"}, {"visibility", "public"}, {"position", 2}, {"topic", ""}});
    ChannelListInputs inputs = inputsFor("s1", QStringLiteral("ada"));
    if (c.selected) {
        // The optional is empty until a Channel is put in it, so this has to come before the
        // fields are set. The type follows from the id because c2 is the one voice channel here.
        inputs.selectedChannel = Channel{};
        inputs.selectedChannel->id = *c.selected;
        inputs.selectedChannel->type = *c.selected == u"c2" ? QStringLiteral("voice") : QStringLiteral("text");
    }
    if (c.voiceChatOpen)
        inputs.openVoiceChatIds = {QStringLiteral("c2")};
    startColumn(std::move(inputs));
    // Applied and awaited before the message is sent, so the level is already in force when the
    // event arrives.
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

    // The levels decide about the sound and leave the counters alone. On a muted server "@ada" in
    // c3 still gives one unread and one mention, with no sound.
    EXPECT_EQ(readState.getUnreadCount(c.channel), c.expectUnread);
    EXPECT_EQ(readState.getMentionCount(c.channel), c.expectMentions);
    EXPECT_EQ(sounds, c.expectSound ? 1 : 0);
}

// The first rows show what counts as open. A selected text channel is read at once, mention
// included, while a selected voice channel is read only when its chat is shown: the same "hello"
// in c2 leaves one unread behind the call view and none with the chat open.
INSTANTIATE_TEST_SUITE_P(
    Table, LiveEventTest,
    ::testing::Values(LiveEventCase{"open text channel", "c1", "c1", false, "hello", Level::all, 0, 0, false},
                      LiveEventCase{"open text channel is read with its mention", "c1", "c1", false,
                                    "hi @Ada", Level::all, 0, 0, false},
                      LiveEventCase{"other text channel", "c3", "c1", false, "hello", Level::all, 1, 0, true},
                      LiveEventCase{"nickname is a mention in any case", "c3", "c1", false, "@CAPTAINs",
                                    Level::all, 1, 1, true},
                      LiveEventCase{"an at sign naming nobody is no mention", "c3", "c1", false,
                                    "mail me @ home", Level::all, 1, 0, true},
                      LiveEventCase{"voice channel with only its call view open", "c2", "c2", false, "hello",
                                    Level::all, 1, 0, true},
                      LiveEventCase{"voice channel with its chat open", "c2", "c2", true, "hello", Level::all,
                                    0, 0, false},
                      LiveEventCase{"muted channel counts silently", "c3", std::nullopt, false, "hello",
                                    Level::channelMuted, 1, 0, false},
                      LiveEventCase{"mentions only channel without a mention", "c3", std::nullopt, false,
                                    "hello", Level::channelMentionsOnly, 1, 0, false},
                      LiveEventCase{"mentions only channel with everyone", "c3", std::nullopt, false,
                                    "@everyone look", Level::channelMentionsOnly, 1, 1, true},
                      LiveEventCase{"muted server silences a mention", "c3", std::nullopt, false, "@ada",
                                    Level::serverMuted, 1, 1, false},
                      LiveEventCase{"mentions only server with a mention", "c3", std::nullopt, false, "@ada",
                                    Level::serverMentionsOnly, 1, 1, true}),
    NamedCase());

// The hold belongs to one author. It silences messages without keeping them from being counted,
// and it ends by time or by a sound from another author.
TEST_F(ChannelListTest, AnAttachmentHoldsThatAuthorsSoundFor8Seconds) {
    startColumn(inputsFor("s1", QStringLiteral("ada")));
    const QString x = signInPeer("x@example.com");
    const QString y = signInPeer("y@example.com");

    postAs(x, "c1", "look", "/files/cat.png");
    EXPECT_EQ(sounds, 1);
    postAs(x, "c1", "isn't it nice");
    postAs(x, "c1", "and this", "/files/dog.png");
    EXPECT_EQ(sounds, 1) << "held, and the second picture starts the hold again";
    // Measured from the second picture: at 7,999 ms the author is still held, and at exactly 8,000
    // ms the next message sounds again. The text sent in between does not restart the hold.
    clock.advance(7999);
    postAs(x, "c1", "still held");
    EXPECT_EQ(sounds, 1);
    clock.advance(1);
    postAs(x, "c1", "8 s after the last picture");
    EXPECT_EQ(sounds, 2);

    // Three more sounds follow the two so far: the picture itself, the other author, and then x
    // again, whose new hold was ended by y.
    postAs(x, "c1", "another", "/files/bird.png");
    postAs(y, "c1", "someone else");
    postAs(x, "c1", "x again");
    EXPECT_EQ(sounds, 5) << "a sound from someone else ends the hold";
    EXPECT_EQ(readState.getUnreadCount("c1"), 8) << "each one counts";
}

TEST_F(ChannelListTest, TheSnapshotCacheBelongsToOneAccountAndGoesAtSignOut) {
    QObject context;
    cache.clearOnSignOut(*tokens, &context);
    // Read before the second sign-in, after which the token manager answers for the other account.
    // A snapshot is looked up by account and server together.
    const QString firstAccount = tokens->currentUserId().value_or(QString());
    startColumn(inputsFor("s1"));
    ASSERT_TRUE(cache.find(firstAccount, "s1"));
    EXPECT_EQ(cache.find(firstAccount, "s1")->channels.size(), 2);
    // Ends the first account's column, so that the controller created below is the one that reacts
    // to the new account.
    column.reset();

    signIn("grace@example.com");
    int painted = 0;
    ChannelListController other(inputsFor("s1"), services());
    // Connected before start(), because a stored snapshot is painted within that call. The count
    // is read right after it, before an answer from the network could add to it.
    QObject::connect(&other, &ChannelListController::channelsChanged, [&] { ++painted; });
    other.start();
    EXPECT_EQ(painted, 0) << "another account paints nothing from the first one's snapshot";
    EXPECT_TRUE(waitUntil([&] { return other.loadsCompleted() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));

    // Signing out has to empty the whole cache, not just the entry of the account that leaves.
    awaitTask(tokens->clearTokens());
    EXPECT_TRUE(cache.isEmpty());
}

TEST_F(ChannelListTest, ALoadThatFinishesAfterAServerSwitchIsDiscarded) {
    // A different list on the second community makes it visible whose answer ended up in the
    // column.
    community(1).community().channels.channels = Json::array(
        {{{"id", "b1"}, {"name", "b-general"}, {"type", "text"}, {"visibility", "public"}, {"position", 0}, {"topic", ""}}});
    const QString account = tokens->currentUserId().value_or(QString());
    QList<QString> selected;
    // Created by hand instead of with startColumn(), so that the first request is still unanswered
    // when the server changes.
    column = std::make_unique<ChannelListController>(inputsFor("s1"), services());
    QObject::connect(column.get(), &ChannelListController::channelSelected,
                     [&](const Channel& channel) { selected << channel.id; });
    column->start(); // asks community 0 for s1's channels

    // The switch is begun, the column is told about s2, and only then is the switch awaited. This
    // way the answer for s1 arrives at a column that already shows another server.
    QCoro::Task<> switching = config.setCurrentCommunityBaseUrl(communityUrl(1));
    column->update(inputsFor("s2"));
    awaitTask(std::move(switching));
    // The count stays at one because a discarded load is not counted as completed.
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 1; }));
    // Both clients have to be idle. If the old community's answer were still on its way, the
    // checks below would pass without having tested anything.
    EXPECT_TRUE(waitUntil([&] {
        return config.communityApi()->requestsInFlight() == 0 &&
               config.apiClientFor(communityUrl(0))->requestsInFlight() == 0;
    }));

    ASSERT_EQ(column->channels().size(), 1);
    EXPECT_EQ(column->channels()[0].id, "b1");
    EXPECT_EQ(selected, QList<QString>{"b1"}) << "s1's late list selects nothing";
    EXPECT_FALSE(cache.find(account, "s1")) << "and is not stored as s1's snapshot";
    EXPECT_TRUE(cache.find(account, "s2"));
    // Proves that the first community really was asked, so there was a late answer to discard.
    EXPECT_EQ(community(0).api().requestCount("GET /channels"), 1);
}

TEST_F(ChannelListTest, AFailedChannelFetchKeepsWhatIsShown) {
    const QString account = tokens->currentUserId().value_or(QString());
    // This first run stores the snapshot with two channels that the second controller paints from.
    startColumn(inputsFor("s1"));
    column.reset();
    const belmiq::testing::ClosedPort unreachable;
    // From here on requests go to a port where nobody listens, so the next load has to fail.
    awaitTask(config.setCurrentCommunityBaseUrl(unreachable.url(), false));

    ChannelListController list(inputsFor("s1"), services());
    list.start();
    EXPECT_EQ(list.channels().size(), 2) << "painted from the snapshot";
    // A failed load counts as completed too, so the count alone does not tell success from
    // failure; loadFailed() does.
    EXPECT_TRUE(waitUntil([&] { return list.loadsCompleted() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));

    EXPECT_TRUE(list.loadFailed());
    EXPECT_EQ(list.channels().size(), 2) << "an unreachable list is not an empty server";
    EXPECT_EQ(cache.find(account, "s1")->channels.size(), 2);
}

TEST_F(ChannelListTest, AnAppResumeReloadsTheColumn) {
    ChannelListController& list = startColumn(inputsFor("s1"));
    // The new channel is announced by no event, so only a reload can bring it into the column.
    community(0).community().channels.channels.push_back(
        {{"id", "c3"}, {"name", "random"}, {"type", "text"}, {"visibility", "public"}, {"position", 2}, {"topic", ""}});

    AppResumeRefresh::notifyAppResumed();

    // One load from the start and one from the resume.
    EXPECT_TRUE(waitUntil([&] { return list.loadsCompleted() == 2; }));
    EXPECT_EQ(list.channels().size(), 3);
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

TEST_F(ChannelListTest, ReturningToAServerPaintsItsSnapshotAtOnce) {
    community(1).community().channels.channels = Json::array(
        {{{"id", "b1"}, {"name", "b-general"}, {"type", "text"}, {"visibility", "public"}, {"position", 0}, {"topic", ""}}});
    // Stores the snapshot of s1 that the return further down depends on.
    ChannelListController& list = startColumn(inputsFor("s1"));
    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(1)));
    list.update(inputsFor("s2"));
    EXPECT_TRUE(waitUntil([&] { return list.loadsCompleted() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));

    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(0)));
    list.update(inputsFor("s1"));
    // The ids are collected straight after update(), without waiting, so they can't come from the
    // network. The third load, after those of s1 and s2, follows only then.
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

// The choice is a static function of the list, so these cases need no server and no running
// column.
class DefaultChannelTest : public ::testing::TestWithParam<DefaultChannelCase> {};

TEST_P(DefaultChannelTest, PrefersAnOpenTextChannel) {
    QList<Channel> channels;
    for (const QString& row : GetParam().channels) {
        // Every row needs all three parts, as they are read by index. Only the word "yes" grants
        // access.
        const QStringList parts = row.split(u':');
        Channel channel;
        channel.id = parts[0];
        channel.type = parts[1];
        channel.hasAccess = parts[2] == u"yes";
        channels << channel;
    }
    // An empty list gives no channel at all, so the id is compared as an optional.
    const std::optional<Channel> chosen = ChannelListController::defaultChannel(channels);
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, GetParam().expected);
}

// Open text comes before any open channel, and that before the first in the list. In the first row
// v is open but voice, t1 is text but closed, so t2 wins although it stands last.
INSTANTIATE_TEST_SUITE_P(
    Rules, DefaultChannelTest,
    ::testing::Values(DefaultChannelCase{"open text", {"v:voice:yes", "t1:text:no", "t2:text:yes"}, "t2"},
                      DefaultChannelCase{"else any open", {"t1:text:no", "v:voice:yes"}, "v"},
                      DefaultChannelCase{"else the first", {"t1:text:no", "v:voice:no"}, "t1"},
                      DefaultChannelCase{"none", {}, std::nullopt}),
    NamedCase());

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

// Two ways of changing who is in c2 are kept apart: seat() alters what the server answers when
// asked, and pushLounge() sends an event. Tests use them separately to make an answer and an event
// disagree.
class ColumnVoicePresenceTest : public ChannelListTest {
protected:
    // The username equals the id, which is why the identity reports below map each person to
    // themselves.
    static Json entry(const QString& userId, const QString& avatar = {}) {
        return {{"user_id", userId.toStdString()}, {"username", userId.toStdString()}, {"avatar_url", avatar.toStdString()}};
    }
    // No event goes out, so the column learns of the seat only at its next load or refresh.
    void seat(const QString& userId, const QString& avatar = {}) {
        community(0).community().voice.seats[userId] = {QStringLiteral("c2"), entry(userId, avatar), nullptr, 0};
    }
    // The server's presence event for c2, and the column having taken it.
    void pushLounge(const QStringList& userIds) {
        Json users = Json::array();
        for (const QString& userId : userIds)
            users.push_back(entry(userId));
        // Taken before the push, so the wait ends with a later change. The signal also comes for
        // an unchanged list, which lets tests push the same people twice.
        const int before = presenceChanges;
        community(0).events().push({{"type", "voice_presence_update"}, {"channel_id", "c2"}, {"users", users}});
        EXPECT_TRUE(waitUntil([&] { return presenceChanges > before; }));
    }
    // Keeps the order of the presence list. A channel without an entry gives an empty list, so
    // contains() has to be asked where that difference matters.
    QStringList lounge() const {
        QStringList ids;
        for (const Json& user : column->voicePresence().value("c2"))
            ids << jsonToQString(user["user_id"]);
        return ids;
    }
    // Starts a column whose user is already connected to c2. The signals are connected before
    // start() so that the first reports are not missed, and the returned reference is valid as
    // long as the fixture keeps the column.
    ChannelListController& startInLounge(const QList<VoiceRoomMember>& room) {
        ChannelListInputs inputs = inputsFor("s1");
        inputs.connectedVoiceChannelId = "c2";
        inputs.voiceParticipants = room;
        column = std::make_unique<ChannelListController>(std::move(inputs), services());
        QObject::connect(&column->voice(), &ChannelVoicePresence::presenceChanged, [this] { ++presenceChanges; });
        QObject::connect(&column->voice(), &ChannelVoicePresence::voiceIdentitiesChanged,
                         [this](const TextMap& identities) { identityReports << identities; });
        QObject::connect(&column->voice(), &ChannelVoicePresence::voiceAvatarsChanged,
                         [this](const TextMap& avatars) { avatarReports << avatars; });
        column->start();
        // Channels and presence arrive separately. Waiting for both gives later counts a settled
        // starting point.
        EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 1 && presenceChanges > 0; }));
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
        return *column;
    }

    int presenceChanges = 0;
    QList<TextMap> identityReports;
    QList<TextMap> avatarReports;
};

TEST_F(ColumnVoicePresenceTest, AfterLeavingTheUsersOwnStaleEntryStaysHiddenFor30s) {
    const QString me = QString::fromStdString(ownId());
    for (const QString& user : {me, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        seat(user);
    // The room's names differ from those in the presence entries, "A" against "a", so the seeded
    // list shows which source is preferred.
    QList<VoiceRoomMember> room{{me, "me", true}, {"a", "A", false, true}, {"b", "", false}, {"c", "", false}};
    ChannelListController& list = startInLounge(room);
    ASSERT_EQ(lounge().size(), 4);

    // A leave reaches the controller as inputs without a connected channel. The copy still holds
    // the room's members, from which the list is filled until the server reports again.
    ChannelListInputs left = list.inputs();
    left.connectedVoiceChannelId.reset();
    list.update(left);
    EXPECT_EQ(lounge(), (QStringList{"a", "b", "c"})) << "seeded at once from the room as it was";
    const Json seeded = list.voicePresence().value("c2")[0];
    EXPECT_EQ(seeded["username"], "a") << "the presence entry's name first";
    EXPECT_EQ(seeded["mic_enabled"], true) << "from the room where presence says nothing";

    pushLounge({me, "a", "b", "c"});
    EXPECT_EQ(lounge(), (QStringList{"a", "b", "c"})) << "the server has not seen the leave yet";
    // The user's own id is hidden only until a list arrives without it. That list proves the
    // server has seen the leave, so when the id turns up afterwards it is a real return and is
    // shown, even though the 30 s are not over.
    pushLounge({"a", "b", "c"});
    pushLounge({me, "a", "b", "c"});
    EXPECT_EQ(lounge(), (QStringList{me, "a", "b", "c"})) << "a list without the user closed the window";
}

TEST_F(ColumnVoicePresenceTest, TheWindowEndsAfter30s) {
    const QString me = QString::fromStdString(ownId());
    seat(me);
    seat("a");
    ChannelListController& list = startInLounge({{me, "me", true}, {"a", "A", false}});
    ChannelListInputs left = list.inputs();
    left.connectedVoiceChannelId.reset();
    list.update(left);

    // The limit itself still belongs to the window: at exactly 30 s the own entry is hidden, and
    // one millisecond later it is shown.
    clock.advance(ChannelVoicePresence::kSelfLeaveWindowMs);
    pushLounge({me, "a"});
    EXPECT_EQ(lounge(), (QStringList{"a"})) << "exactly 30 s is still inside";
    clock.advance(1);
    // Moving the clock also made the periodic presence refresh due. Its request is allowed to
    // finish before the next event is pushed.
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    pushLounge({me, "a"});
    EXPECT_EQ(lounge(), (QStringList{me, "a"}));
}

TEST_F(ColumnVoicePresenceTest, TheThirtySecondRefreshReportsOnlyAChange) {
    seat("a");
    ChannelListController& list = startInLounge({});
    int reports = 0;
    QObject::connect(&list, &ChannelListController::channelsChanged, [&] { ++reports; });
    const auto refresh = [&] {
        clock.advance(ChannelListController::kPresenceRefreshMs);
        // Without this check a refresh that never went out would go unnoticed, since the wait
        // below is satisfied at once when nothing is in flight.
        EXPECT_EQ(config.communityApi()->requestsInFlight(), 1);
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    };
    refresh();
    EXPECT_EQ(reports, 0) << "the same people again";
    // Seated without an event, so the second refresh is what has to find b and report the change.
    seat("b");
    refresh();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(lounge(), (QStringList{"a", "b"}));
}

// A refresh's answer read before a join or a leave whose event came first: the event stands,
// instead of the column losing the newcomer (or keeping who left) until the next refresh.
TEST_F(ColumnVoicePresenceTest, AnEventThatOvertakesARefreshIsNotUndoneByItsAnswer) {
    seat("a");
    startInLounge({});
    devserver::VoiceState& voice = community(0).community().voice;
    // The server now reads the seats when asked but keeps the answer back, which lets an event
    // pass it.
    voice.holdPresence = true;
    const auto refreshReadNow = [&] {
        // Returns once the answer is held, meaning that the seats have been read. What a test
        // changes after this is missing from that answer.
        clock.advance(ChannelListController::kPresenceRefreshMs);
        EXPECT_TRUE(waitUntil([&] { return voice.heldPresence.size() == 1; }));
    };
    // Releases the one held answer and waits until the column has received it.
    const auto answerRefresh = [&] {
        EXPECT_EQ(devserver::releaseHeldAnswers(voice.heldPresence), 1);
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    };

    // The held answer knows only a, while the event already brought a and b. Applying the answer
    // would drop b again.
    refreshReadNow();
    seat("b");
    pushLounge({"a", "b"});
    answerRefresh();
    EXPECT_EQ(lounge(), (QStringList{"a", "b"})) << "b joined after the answer was read";

    // The same in the other direction: the held answer still lists people who have left, and
    // applying it would bring the channel's entry back.
    refreshReadNow();
    voice.seats.clear();
    pushLounge({});
    answerRefresh();
    EXPECT_FALSE(column->voicePresence().contains("c2")) << "both left after the answer was read";

    // With no event to overtake it, the next refresh has to be applied. This shows that an event
    // outdates only the answer already under way, not those of later refreshes.
    voice.holdPresence = false;
    seat("c");
    clock.advance(ChannelListController::kPresenceRefreshMs);
    EXPECT_TRUE(waitUntil([&] { return lounge() == QStringList{"c"}; })) << "a later refresh is taken whole";
}

TEST_F(ColumnVoicePresenceTest, TheConnectedChannelsPeopleAreReportedOncePerChange) {
    const QString me = QString::fromStdString(ownId());
    seat(me, "https://cdn.example/me.png");
    seat("a");
    // Presence has no avatar for a, so the picture can come only from the member list.
    community(0).state().members["a"] = {{"user_id", "a"}, {"avatar_url", "https://cdn.example/a.png"}};
    startInLounge({{me, "me", true}, {"a", "A", false}});
    pushLounge({me, "a"}); // the member list has arrived by now

    ASSERT_FALSE(identityReports.isEmpty());
    EXPECT_EQ(identityReports.last(), (TextMap{{me, me}, {"a", "a"}}));
    ASSERT_FALSE(avatarReports.isEmpty());
    EXPECT_EQ(avatarReports.last(), (TextMap{{me, "https://cdn.example/me.png"}, {"a", "https://cdn.example/a.png"}}))
        << "a member's avatar stands in for an empty presence avatar";
    // Remembered before the same people are pushed twice, since the start itself may have caused
    // several reports.
    const qsizetype identities = identityReports.size();
    const qsizetype avatars = avatarReports.size();

    pushLounge({me, "a"});
    pushLounge({me, "a"});
    EXPECT_EQ(identityReports.size(), identities) << "the same people are not reported again";
    EXPECT_EQ(avatarReports.size(), avatars);

    // One person fewer is a change again, and the report holds the whole remaining map instead of
    // the difference.
    pushLounge({me});
    EXPECT_EQ(identityReports.last(), (TextMap{{me, me}}));
    pushLounge({});
    EXPECT_FALSE(column->voicePresence().contains("c2")) << "an empty list removes the channel";
}

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

TEST_F(ChannelListTest, ThreadEventsKeepThePinnedThreadsCurrent) {
    ChannelListController& list = startColumn(inputsFor("s1"));
    int changes = 0;
    QObject::connect(&list, &ChannelListController::changed, [&] { ++changes; });
    // Sends a thread event below c1 and waits until the column has signalled a change, so that the
    // checks after it see the event applied.
    const auto push = [&](const char* type, const char* threadId) {
        const int before = changes;
        community(0).events().push(
            {{"type", type}, {"thread", {{"id", threadId}, {"name", threadId}, {"parent_channel_id", "c1"}}}});
        EXPECT_TRUE(waitUntil([&] { return changes > before; }));
    };
    // value() gives an empty list for a missing key too, which is why the test asks contains()
    // separately once the last thread is gone.
    const auto threadsOfGeneral = [&] {
        QStringList ids;
        for (const Channel& thread : list.pinnedThreads().value("c1"))
            ids << thread.id;
        return ids;
    };

    // Pinning and creating both put a thread in front: first t1, then t2 and t1. Pinning t1 again
    // turns that into t1 and t2, and closing and unpinning take out one thread each.
    push("thread_pinned", "t1");
    push("thread_created", "t2");
    EXPECT_EQ(threadsOfGeneral(), (QStringList{"t2", "t1"}));
    push("thread_pinned", "t1");
    EXPECT_EQ(threadsOfGeneral(), (QStringList{"t1", "t2"})) << "moved to the front, not doubled";
    push("thread_closed", "t2");
    push("thread_unpinned", "t1");
    EXPECT_TRUE(list.pinnedThreads().contains("c1")) << "the emptied list stays";
    EXPECT_TRUE(threadsOfGeneral().isEmpty());
}

TEST_F(ChannelListTest, AnAccessChangeReloadsAndLeavesAChannelNoLongerOpen) {
    ChannelListInputs inputs = inputsFor("s1");
    inputs.selectedChannel = Channel{};
    // The community has no channel with this id, so the selection stands for one the user can no
    // longer open.
    inputs.selectedChannel->id = "c9";
    ChannelListController& list = startColumn(std::move(inputs));
    QStringList selected;
    // Connected after the first load, so only a selection made because of the event is recorded.
    QObject::connect(&list, &ChannelListController::channelSelected,
                     [&](const Channel& channel) { selected << channel.id; });

    // The event carries no channel data, so the column has to fetch the list again to learn what
    // is still open.
    community(0).events().push({{"type", "channel_access_updated"}});

    EXPECT_TRUE(waitUntil([&] { return !selected.isEmpty(); }));
    EXPECT_EQ(list.loadsCompleted(), 2);
    // c9 is not in the reloaded list, so the default rule applies and c1, the text channel, is
    // chosen over the voice channel c2.
    EXPECT_EQ(selected, QStringList{"c1"});
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

} // namespace
} // namespace belmiq
