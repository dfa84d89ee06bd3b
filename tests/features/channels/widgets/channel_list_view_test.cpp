/*
 * Drives the channel column's view and controller against a test community and checks what reaches
 * the user: row order, marks, menus, voice members, and the signals that clicks and keys send.
 * Most tests seed channels or seats, call showColumn, act by mouse, keyboard, server event or
 * setInputs, and then compare rows, menu entries or QSignalSpy counts. Changes arrive through the
 * event loop, so later state is mostly awaited with waitUntil, and several tests finish by waiting
 * until no request is in flight. Table tests run one body over named cases; the microphone
 * button's look is tested as a plain function, without a view.
 */
#include "features/channels/widgets/channel_list_header.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_menu_popup.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/testing/semantic_ids.h"
#include "core/utils/transient_notice.h"
#include "tests/features/channels/widgets/channel_column_fixture.h"
#include "tests/shared/widgets/picture_server.h"
#include "tests/support/case_name.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/member_permissions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <optional>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::NamedCase;
using testing::waitUntil;

using testing::textChannel;
using testing::voiceChannel;

class ChannelListViewTest : public testing::ChannelColumnTest {};

// The connected channel is a raw JSON map that may lack fields, which the voice panel test uses to
// leave out the name. The other flags keep their defaults.
ChannelColumnVoice connectedTo(Json channel) {
    ChannelColumnVoice voice;
    voice.connectedVoiceChannel = std::move(channel);
    return voice;
}

// `channels` and `categories` replace the community's own lists, and `expected` is written in the
// notation of outline(), with a kind letter, a colon and the title.
struct LayoutCase {
    std::string name;
    Json channels;
    Json categories;
    QStringList expected;
};

class ChannelLayoutTest : public ChannelListViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ChannelLayoutTest, SectionsCategoriesAndPositions) {
    // Both lists are replaced before the column starts, so its first load already answers with the
    // data of the case.
    community(0).community().channels.channels = GetParam().channels;
    community(0).community().channels.categories = GetParam().categories;
    showColumn(inputsFor("s1"));
    // The result of the wait is dropped: if time runs out, the comparison below fails and prints
    // both lists.
    waitUntil([&] { return outline() == GetParam().expected; }); // pinned threads come after the channels
    EXPECT_EQ(outline(), GetParam().expected);
}

// In the first case delta (0) and beta (1) have no category and lead under CHANNELS. Category k0
// at position 1 then comes before k1 at 5, although k1 is listed first, and inside k1 epsilon (1)
// stands before alpha (2). Headers show the category's name in capitals.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelLayoutTest,
    ::testing::Values(
        LayoutCase{"uncategorised first then categories by position",
                   Json::array({textChannel("a", "alpha", 2, "k1"), textChannel("b", "beta", 1),
                                voiceChannel("c", "gamma", 0, "k0"), textChannel("d", "delta", 0),
                                textChannel("e", "epsilon", 1, "k1")}),
                   Json::array({{{"id", "k1"}, {"name", "Later"}, {"position", 5}},
                                {{"id", "k0"}, {"name", "Voice rooms"}, {"position", 1}}}),
                   {"H:CHANNELS", "C:delta", "C:beta", "H:VOICE ROOMS", "C:gamma", "H:LATER", "C:epsilon", "C:alpha"}},
        LayoutCase{"all in categories shows no channels header",
                   Json::array({textChannel("a", "alpha", 0, "k0")}),
                   Json::array({{{"id", "k0"}, {"name", "Text"}, {"position", 0}}}), {"H:TEXT", "C:alpha"}},
        LayoutCase{"an empty category shows its header alone",
                   Json::array({textChannel("a", "alpha", 0)}),
                   Json::array({{{"id", "k0"}, {"name", "Empty"}, {"position", 0}}}), {"H:CHANNELS", "C:alpha", "H:EMPTY"}},
        LayoutCase{"a channel of an unknown category is not listed",
                   Json::array({textChannel("a", "alpha", 0), textChannel("z", "lost", 1, "gone")}), Json::array(),
                   {"H:CHANNELS", "C:alpha"}},
        LayoutCase{"pinned threads follow their text channel",
                   Json::array({textChannel("a", "alpha", 0), textChannel("b", "beta", 1),
                                {{"id", "t1"}, {"name", "plans"}, {"type", "text"}, {"parent_channel_id", "a"},
                                 {"is_pinned", true}},
                                {{"id", "t2"}, {"name", "unpinned"}, {"type", "text"}, {"parent_channel_id", "a"},
                                 {"is_pinned", false}}}),
                   Json::array(), {"H:CHANNELS", "C:alpha", "T:plans", "C:beta"}},
        LayoutCase{"no channels and no categories", Json::array(), Json::array(), {}}),
    NamedCase());

// Calls `onPaint` as the widget paints.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> onPaint) : _onPaint(std::move(onPaint)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A filter runs before the widget handles the event, so the callback sees the state that
        // is about to be drawn. Returning false lets the paint go on as usual.
        if (event->type() == QEvent::Paint)
            _onPaint();
        return false;
    }

private:
    std::function<void()> _onPaint;
};

// One pinned-threads request per text channel: sent before the column's frame, they held back
// the painting of the channels on a large server.
TEST_F(ChannelListViewTest, TheChannelsArePaintedBeforeThePinnedThreadsAreAskedFor) {
    constexpr int kTextChannels = 30;
    Json channels = Json::array();
    for (int i = 0; i < kTextChannels; ++i) {
        const std::string id = "t" + std::to_string(i);
        channels.push_back(textChannel(id.c_str(), id.c_str(), i));
    }
    community(0).community().channels.channels = channels;
    // Put together by hand instead of through showColumn, so that the view is already exposed and
    // the paint watch installed when start() runs.
    column = std::make_unique<ChannelListController>(inputsFor("s1"), services());
    view = std::make_unique<ChannelListView>(*column, services());
    view->resize(ChannelListView::kWidth, 700);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    // What the app had under way when the channels first reached the screen.
    std::optional<int> inFlightAtPaint;
    // Paints of the still empty column are passed over because row t0 is missing, and once a count
    // is stored later paints leave it alone. The value is therefore the one at the first paint
    // with channels.
    PaintWatch painted(view->rows().viewport(), [&] {
        if (!inFlightAtPaint && row("t0"))
            inFlightAtPaint = config.communityApi()->requestsInFlight();
    });
    column->start();
    ASSERT_TRUE(waitUntil([&] { return inFlightAtPaint.has_value(); }));
    // With all 30 thread requests waiting for an answer at that paint, the count would be 30 or
    // more. The bound is not zero, which leaves room for other requests under way.
    EXPECT_LT(*inFlightAtPaint, kTextChannels);
    const auto threadRequests = [&] {
        int asked = 0;
        for (int i = 0; i < kTextChannels; ++i)
            asked += community(0).api().requestCount(QStringLiteral("GET /channels/t%1/threads").arg(i));
        return asked;
    };
    EXPECT_TRUE(waitUntil([&] { return threadRequests() == kTextChannels; })) << "each channel's threads, once";
}

TEST_F(ChannelListViewTest, RowsCarryTheirSemanticIdentifiers) {
    showColumn(inputsFor("s1"));
    const ChannelListModel& model = view->rows().rowsModel();
    // c1 and c2 come with the base fixture's community and show as general and lounge. A missing
    // key would give a negative index here, and the lookups below would read nothing.
    const int general = model.indexOfKey("c1");
    ASSERT_GE(general, 0);
    EXPECT_EQ(model.data(model.index(general), ChannelListModel::SemanticIdRole).toString(), SemanticIds::channelRow("c1"));
    EXPECT_EQ(model.data(model.index(general), Qt::AccessibleTextRole).toString(), "general");
    EXPECT_FALSE(model.data(model.index(0), ChannelListModel::SemanticIdRole).isValid()) << "headers carry none";
}

// One channel's marks for its read state, selection and mute flags.
struct MarksCase {
    std::string name;
    QString channel; // c1 text, c2 voice
    // `unread` and `mentions` say how many times the counter is raised. On the row, unread is just
    // a flag while mentions stays a number: 2 and 0 here become true and 0 there.
    int unread;
    int mentions;
    bool muted;
    bool mentionsOnly;
    bool selected;
    bool voiceChatOpen;
    // Dot and emphasis are expected apart, because they can differ: a selected voice channel keeps
    // its dot but is not emphasised.
    bool expectDot;
    bool expectEmphasis;
    // In order: the badge text, the at sign of mentions only, the muted mark. An empty {} means
    // none of them.
    ChannelTileMarks expectMarks;
};

class ChannelMarksTest : public ChannelListViewTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(ChannelMarksTest, UnreadMentionAndMuteMarks) {
    const MarksCase& c = GetParam();
    ChannelListInputs inputs = inputsFor("s1");
    if (c.selected)
        inputs.selectedChannel = channelNamed(c.channel, c.channel == u"c2" ? "voice" : "text");
    if (c.voiceChatOpen)
        inputs.openVoiceChatIds = {c.channel};
    // Selection and open chat go in with the first inputs. Mute flags and counts are changed after
    // the column is up, so the row has to follow the read state while it is shown.
    showColumn(std::move(inputs));
    if (c.muted) {
        ASSERT_TRUE(awaitTask(readState.muteChannel(c.channel)));
    }
    if (c.mentionsOnly) {
        ASSERT_TRUE(awaitTask(readState.setChannelMentionsOnly(c.channel)));
    }
    for (int i = 0; i < c.unread; ++i)
        readState.incrementUnread(c.channel);
    for (int i = 0; i < c.mentions; ++i)
        readState.incrementMention(c.channel);

    // The read state tells its listeners once per event-loop turn.
    ASSERT_TRUE(waitUntil([&] {
        // Looked up afresh on each try, since the row may be missing or replaced between two turns
        // of the event loop.
        const ChannelListRow* shown = row(c.channel);
        return shown && shown->unread == (c.unread > 0) && shown->mentions == c.mentions && shown->muted == c.muted &&
               shown->mentionsOnly == c.mentionsOnly;
    }));
    // The wait above covers unread, mentions and both mute flags, so dot, emphasis and marks are
    // judged on a row that already carries the whole state and not half of it.
    const ChannelListRow* tile = row(c.channel);
    EXPECT_EQ(tile->dot, c.expectDot);
    EXPECT_EQ(tile->emphasis, c.expectEmphasis);
    EXPECT_EQ(tileMarksOf(*tile), c.expectMarks);
}

// The badge prints the number up to 99 and turns to 99+ at 100. In the muted case three unread
// messages and two mentions do reach the row, yet badge, dot and emphasis stay away and the muted
// mark is left.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelMarksTest,
    ::testing::Values(
        MarksCase{"unread shows dot and emphasis", "c1", 2, 0, false, false, false, false, true, true, {}},
        MarksCase{"selected text channel has neither", "c1", 2, 0, false, false, true, false, false, false, {}},
        MarksCase{"selected voice channel keeps its dot", "c2", 1, 0, false, false, true, false, true, false, {}},
        MarksCase{"voice channel with its chat open drops it", "c2", 1, 0, false, false, true, true, false, false, {}},
        MarksCase{"99 mentions", "c1", 1, 99, false, false, false, false, true, true, {"99", false, false}},
        MarksCase{"100 mentions", "c1", 1, 100, false, false, false, false, true, true, {"99+", false, false}},
        MarksCase{"muted hides badge dot and emphasis", "c1", 3, 2, true, false, false, false, false, false,
                  {std::nullopt, false, true}},
        MarksCase{"mentions only shows the at sign", "c1", 0, 0, false, true, false, false, false, false,
                  {std::nullopt, true, false}}),
    NamedCase());

TEST_F(ChannelListViewTest, MarksChangeInPlaceAndAReturningServerPaintsAtOnce) {
    // The second community lists a single channel with a name of its own, so rows of one server
    // cannot pass for rows of the other.
    community(1).community().channels.channels = Json::array({textChannel("b1", "b-general", 0)});
    ChannelListInputs first = inputsFor("s1");
    first.server.name = "First";
    showColumn(first);
    // The spies are made after showColumn, so the resets of the first fill are not counted and
    // zero really means that the unread mark came without a rebuild.
    QSignalSpy resets(&view->rows().rowsModel(), &QAbstractItemModel::modelReset);
    QSignalSpy updates(&view->rows().rowsModel(), &QAbstractItemModel::dataChanged);
    readState.incrementUnread("c1");
    ASSERT_TRUE(waitUntil([&] { return row("c1")->unread; }));
    EXPECT_EQ(resets.count(), 0) << "a change of marks keeps the rows";
    EXPECT_GT(updates.count(), 0);

    // The current community is switched before the inputs, so that the load following setInputs
    // asks the community that s2 stands for.
    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(1)));
    ChannelListInputs second = inputsFor("s2");
    second.server.name = "Second";
    view->setInputs(second, {});
    // Load one was for s1, so the second is that of s2. The return to s1 below makes the third.
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(outline(), (QStringList{"H:CHANNELS", "C:b-general"}));
    EXPECT_EQ(view->header().serverName(), "Second");

    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(0)));
    // There is no wait between setInputs and the comparison: the rows and the server name of s1
    // have to be back before the event loop gets a turn.
    view->setInputs(first, {});
    EXPECT_EQ(outline(), (QStringList{"H:CHANNELS", "C:general", "C:lounge"})) << "from the snapshot, before the reload";
    EXPECT_EQ(view->header().serverName(), "First");
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

TEST_F(ChannelListViewTest, ANewRowKeepsTheScrollPosition) {
    Json many = Json::array();
    for (int i = 0; i < 40; ++i)
        many.push_back(textChannel(QStringLiteral("n%1").arg(i).toUtf8().constData(), "room", i));
    community(0).community().channels.channels = many;
    showColumn(inputsFor("s1"));
    // The window is made low so that 40 rows overflow it by far.
    view->resize(ChannelListView::kWidth, 320);
    QScrollBar* scroll = view->rows().verticalScrollBar();
    // QScrollBar clamps setValue to its maximum. Were the range shorter than 400, the position
    // would be cut down and the comparison at the end would fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 400; }));
    scroll->setValue(400);
    const int changes = column->loadsCompleted();

    // The thread belongs to n39, the last of the channels, so its row joins at the bottom of the
    // list and nothing above the scrolled position moves.
    community(0).events().push({{"type", "thread_pinned"},
                                {"thread", {{"id", "t9"}, {"name", "news"}, {"parent_channel_id", "n39"}}}});
    ASSERT_TRUE(waitUntil([&] { return row("thread:t9") != nullptr; }));
    EXPECT_EQ(scroll->value(), 400) << "the rows were rebuilt under the same view";
    // `changes` holds the number of loads before the event. An equal count shows that the row came
    // from the event's own data and not from a reload.
    EXPECT_EQ(column->loadsCompleted(), changes);
}

// A manager's thread and override changes, made through the community's routes, reach the
// column as the events the server sends for them.
TEST_F(ChannelListViewTest, AManagersThreadAndAccessChangesReachTheColumn) {
    showColumn(inputsFor("s1"));
    ASSERT_TRUE(waitUntil([&] { return row("c1") != nullptr; }));
    // A second user makes the changes, so the column's own client has not asked for any of them
    // and has to learn of them from outside. The `all` grant lets this user pin, close and set
    // overrides.
    testing::PeerUser manager(*communities[0], *server, QStringLiteral("brook@example.com"));
    const std::string managerId = manager.userId().toStdString();
    manager.becomeMember(devserver::grant::all);

    const auto [created, thread] = manager.request("POST", "/channels/c1/threads", {{"name", "news"}});
    ASSERT_EQ(created, 201) << thread.dump();
    const QString threadId = QString::fromStdString(thread["id"].get<std::string>());
    const QString key = "thread:" + threadId;
    // An empty method means that no request is sent: the thread was already created above, and the
    // first step just waits for its row. `shown` is whether the thread's row should be present
    // afterwards.
    struct Step {
        const char* name;
        QByteArray method;
        QString path;
        Json body;
        bool shown;
    };
    const Step steps[] = {
        {"created", {}, {}, nullptr, true},
        {"unpinned", "PATCH", "/threads/" + threadId + "/pin", {{"is_pinned", false}}, false},
        {"pinned", "PATCH", "/threads/" + threadId + "/pin", {{"is_pinned", true}}, true},
        {"closed", "POST", "/threads/" + threadId + "/close", Json::object(), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.method.isEmpty()) {
            ASSERT_EQ(manager.request(step.method, step.path, step.body).first, 200);
        }
        // The expected presence flips with each step, from absent before the first to true, false,
        // true, false. A row left over from the step before can therefore not satisfy the wait.
        EXPECT_TRUE(waitUntil([&] { return (row(key) != nullptr) == step.shown; }));
    }

    const int loads = column->loadsCompleted();
    // The division accepts any 2xx status: 200 / 100 and 204 / 100 both give 2.
    ASSERT_EQ(manager.request("PUT", "/channels/c1/overrides",
                              {{"target_type", "member"}, {"target_id", managerId}, {"allow", 0}, {"deny", 0}}).first / 100, 2);
    // An override change is answered with a whole new load, unlike the pinned thread event, which
    // leaves the load count alone.
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == loads + 1; })) << "channel_access_updated";
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

TEST_F(ChannelListViewTest, ARestrictedChannelTheUserMayNotOpenIsLockedButKeepsItsMenu) {
    // The snapshot of an earlier load lists a private channel outside the user's accessible ids.
    const QString account = tokens->currentUserId().value_or(QString());
    Channel secret = channelNamed("x9");
    secret.name = "staff";
    secret.visibility = "private";
    secret.position = 5;
    Channel general = channelNamed("c1");
    general.name = "general";
    // Stored under the current user and server s1 before the controller exists, so that start()
    // finds it. The x9 channel is private and c1 is not, which makes x9 the row to be locked.
    cache.store(account, "s1", {{general, secret}, {}, 0, {}, false, {}});
    // Built step by step, with no wait for a finished load, so that the rows can be checked while
    // they still come from the snapshot.
    column = std::make_unique<ChannelListController>(inputsFor("s1"), services());
    column->start();
    view = std::make_unique<ChannelListView>(*column, services());
    view->resize(ChannelListView::kWidth, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QSignalSpy selected(view.get(), &ChannelListView::channelSelected);

    const ChannelListRow* locked = row("x9");
    ASSERT_TRUE(locked) << "painted from the snapshot before the load answers";
    EXPECT_TRUE(locked->locked);
    // Each button is an optional rectangle, unset when the row does not offer it. A locked row
    // must have neither, so a click anywhere on it can hit no button.
    const ChannelRowDelegate::Buttons buttons = view->rows().delegate().buttonsOf(*locked, view->rows().rowRect("x9"));
    EXPECT_FALSE(buttons.more || buttons.chat);
    clickRow("x9");
    EXPECT_EQ(selected.count(), 0);
    const QPoint x9 = view->rows().rowRect("x9").center();
    // The event is sent straight to the viewport with both local and global position. sendEvent
    // returns after the handling is done, so the menu can be checked on the next line without a
    // wait.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, x9, view->rows().viewport()->mapToGlobal(x9));
    QCoreApplication::sendEvent(view->rows().viewport(), &rightClick);
    EXPECT_TRUE(view->openMenu()) << "a right click still opens its menu";

    // The load started above is allowed to finish, so the test does not end with a request still
    // open.
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

TEST_F(ChannelListViewTest, ClicksSelectATileOrPressItsChatButton) {
    showColumn(inputsFor("s1"));
    QSignalSpy selected(view.get(), &ChannelListView::channelSelected);
    QSignalSpy chat(view.get(), &ChannelListView::openChannelChat);

    clickRow("c1");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<Channel>().id, "c1");

    const ChannelListRow* lounge = row("c2");
    ASSERT_TRUE(lounge);
    // The rectangles are computed from the row's place in the viewport, the same coordinates
    // clickRow takes, so their centres can be passed on as they are.
    const ChannelRowDelegate::Buttons buttons = view->rows().delegate().buttonsOf(*lounge, view->rows().rowRect("c2"));
    ASSERT_TRUE(buttons.chat && buttons.more);
    clickRow("c2", buttons.chat->center());
    ASSERT_EQ(chat.count(), 1);
    EXPECT_EQ(chat[0][0].value<Channel>().id, "c2");
    // The count is still the 1 from the click on c1. The same check after the menu button shows
    // that neither button falls through to selecting the tile.
    EXPECT_EQ(selected.count(), 1) << "the chat button does not also select the call view";

    clickRow("c2", buttons.more->center());
    ASSERT_TRUE(view->openMenu());
    EXPECT_EQ(view->openMenu()->entryKeys(),
              (QStringList{"channel_menu_read_toggle", "channel_menu_open_voice_chat", "people_invite_voice"}));
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(ChannelListViewTest, ArrowsMoveBetweenTilesAndEnterOpens) {
    // With the seat below, the lines are the header, c1, c2, the member under c2, and c3. The
    // arrow keys must stop on the three channels alone.
    community(0).community().channels.channels.push_back(textChannel("c3", "random", 2));
    seat("c2", "someone");
    showColumn(inputsFor("s1"));
    ASSERT_TRUE(waitUntil([&] { return row("member:c2:someone") != nullptr; }));
    QSignalSpy selected(view.get(), &ChannelListView::channelSelected);
    ChannelRowsView& list = view->rows();
    list.setFocus();
    // Gives an empty key when nothing is current, so a lost focus shows up as a failed comparison
    // and not as a read of an invalid row.
    const auto currentKey = [&] {
        return list.currentIndex().isValid() ? list.rowsModel().rowAt(list.currentIndex().row()).key : QString();
    };

    EXPECT_EQ(currentKey(), "c1") << "focus lands on the first tile, past the header";
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(currentKey(), "c2");
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(currentKey(), "c3") << "the voice member under c2 is passed over";
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(currentKey(), "c3") << "the end stops";
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(currentKey(), "c1");
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(currentKey(), "c1") << "nothing above the first tile";
    // From c1 one step down leads to c2, so the channel that Return opens differs from the one
    // focus started on.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<Channel>().id, "c2");

    // A copy of the present inputs with just the selection changed, so that no other difference
    // can account for the move to c3.
    ChannelListInputs chosen = column->inputs();
    chosen.selectedChannel = channelNamed("c3");
    view->setInputs(chosen, {});
    EXPECT_EQ(currentKey(), "c3") << "the current tile follows the selection";
    EXPECT_TRUE(row("c3")->selected);
}

TEST_F(ChannelListViewTest, VoiceMembersSitUnderTheirChannelAndBeyondTenAreCounted) {
    community(0).community().channels.channels.push_back(voiceChannel("v2", "stage", 2));
    // Seats eleven people, p00 to p10, one above the ten that fit. The numbers are padded to two
    // digits.
    for (int i = 0; i < 11; ++i)
        seat("v2", QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')));
    seat("c2", "solo");
    showColumn(inputsFor("s1"));
    // The count line has its own key built from the channel's id, so its arrival tells that the
    // members of v2 are in.
    ASSERT_TRUE(waitUntil([&] { return row("more:v2") != nullptr; }));

    const QStringList lines = outline();
    const qsizetype lounge = lines.indexOf("C:lounge");
    const qsizetype stage = lines.indexOf("C:stage");
    ASSERT_GE(lounge, 0);
    ASSERT_GE(stage, 0);
    EXPECT_EQ(lines.mid(lounge, 2), (QStringList{"C:lounge", "M:solo"}));
    // Of eleven people nine get a line and the tenth line is the count, 11 - 9 = 2 more. The
    // stage's index plus 9 plus 1 is thus the last index of the list.
    EXPECT_EQ(stage + 10, lines.size() - 1) << "9 people and the count line follow the stage";
    EXPECT_EQ(lines.last(), "+:and 2 more");

    // The seat is taken away in the community's data and the event is pushed by hand as a separate
    // step. Its list holds ten users, a to j, which is the largest number shown without a count
    // line.
    community(0).community().voice.seats.remove("p10");
    community(0).events().push({{"type", "voice_presence_update"},
                                {"channel_id", "v2"},
                                {"users", Json::array({{{"user_id", "a"}}, {{"user_id", "b"}}, {{"user_id", "c"}},
                                                       {{"user_id", "d"}}, {{"user_id", "e"}}, {{"user_id", "f"}},
                                                       {{"user_id", "g"}}, {{"user_id", "h"}}, {{"user_id", "i"}},
                                                       {{"user_id", "j"}}})}});
    EXPECT_TRUE(waitUntil([&] { return row("more:v2") == nullptr; })) << "ten are all listed";
    // The stage's own line and ten members, with nothing after them: 1 + 10 = 11.
    EXPECT_EQ(outline().size() - outline().indexOf("C:stage"), 11);
}

// A member's line shows their picture in the avatar's circle and, while their camera is on, the
// green camera mark with its tooltip, before the share mark that stands last.
TEST_F(ChannelListViewTest, AMembersLineShowsTheirPictureAndTheirCamera) {
    testing::PictureServer pictures;
    pictures.pictures["cam"] = testing::PictureServer::png(Qt::magenta);
    // Written out in full because seat() leaves the picture address empty and sets neither camera
    // nor screen sharing. The member seated next by seat() serves as the contrast for each check
    // below.
    community(0).community().voice.seats["cam"] = {
        "c2",
        {{"user_id", "cam"}, {"username", "Cam"}, {"avatar_url", pictures.url("cam").toStdString()},
         {"camera_enabled", true}, {"screen_sharing", true}},
        nullptr,
        0};
    seat("c2", "plain");
    showColumn(inputsFor("s1"));
    ASSERT_TRUE(waitUntil([&] { return row("member:c2:cam") && row("member:c2:plain"); }));
    EXPECT_TRUE(row("member:c2:cam")->memberCamera);
    EXPECT_FALSE(row("member:c2:plain")->memberCamera);

    ChannelRowsView& rows = view->rows();
    const QRect line = rows.rowRect("member:c2:cam");
    const QList<ChannelRowDelegate::MemberMark> marks = ChannelRowDelegate::memberMarksOf(*row("member:c2:cam"), line);
    // The size is asserted first because the checks below index into the list. Its order runs back
    // from the end of the line: the share mark that stands last is entry 0 and the camera entry 1.
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].icon, ChannelIcon::screenShare);
    EXPECT_EQ(marks[1].icon, ChannelIcon::videoCamera);
    EXPECT_TRUE(ChannelRowDelegate::memberMarksOf(*row("member:c2:plain"), rows.rowRect("member:c2:plain")).isEmpty());
    // The help event is sent directly, which spares the hover delay. QToolTip::text() is shared by
    // the whole application and gives the text of the tooltip now showing.
    QHelpEvent hover(QEvent::ToolTip, marks[1].rect.center(), rows.viewport()->mapToGlobal(marks[1].rect.center()));
    QApplication::sendEvent(rows.viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), l10n::tr(QStringLiteral("camera_on")));

    // The avatar's circle: 20 across, 48 in past the side margin; the picture once it has loaded.
    const QPoint avatarMiddle(line.left() + ChannelRowDelegate::kSideMargin + 48 + 10, line.center().y());
    QImage drawn;
    // The picture arrives over the network some time after the row, so the viewport is grabbed
    // again on each try until the middle of the circle turns magenta. On a timeout the last colour
    // seen is printed.
    ASSERT_TRUE(waitUntil([&] {
        drawn = rows.viewport()->grab().toImage();
        return drawn.pixelColor(avatarMiddle) == QColor(Qt::magenta);
    })) << drawn.pixelColor(avatarMiddle).name().toStdString();
    const QPoint plainMiddle(avatarMiddle.x(), rows.rowRect("member:c2:plain").center().y());
    EXPECT_NE(drawn.pixelColor(plainMiddle), QColor(Qt::magenta)) << "no picture: the initial";
    // One pixel is enough, since the icon's strokes fill just part of its rectangle and their
    // edges blend with the background. Green must exceed red by more than 40, so greys do not
    // count. The rectangle's coordinates serve directly as image pixels, which holds at a device
    // pixel ratio of 1.
    bool greenInMark = false;
    for (int x = marks[1].rect.left(); x <= marks[1].rect.right(); ++x)
        for (int y = marks[1].rect.top(); y <= marks[1].rect.bottom(); ++y)
            greenInMark = greenInMark || drawn.pixelColor(x, y).green() > drawn.pixelColor(x, y).red() + 40;
    EXPECT_TRUE(greenInMark) << "the camera mark is drawn in green";
    // A picture is written when the environment variable names a directory. The result of save()
    // is not looked at, so a failed write does not fail the test.
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_column_camera.png"));
}

TEST_F(ChannelListViewTest, WhileTheLiveRoomIsEmptyTheUsersOwnEntryComesFirst) {
    // Only the friend is given a seat here. The user's own line has to come from the inputs and
    // the voice state.
    seat("c2", "friend");
    ChannelListInputs inputs = inputsFor("s1", QStringLiteral("ada"));
    inputs.connectedVoiceChannelId = "c2";
    showColumn(std::move(inputs));
    // The connection is told in two places: the channel's id in the list inputs, and the channel's
    // map with the session's flags in the voice state, which is the second argument of setInputs.
    ChannelColumnVoice voice = connectedTo({{"id", "c2"}, {"name", "lounge"}});
    voice.micEnabled = false;
    voice.deafened = true;
    view->setInputs(column->inputs(), voice);
    ASSERT_TRUE(waitUntil([&] { return outline().contains("M:friend"); }));

    const QStringList lines = outline();
    // Three lines from the channel on: the lounge itself, then the own entry, then the friend,
    // although the friend was there first.
    const qsizetype lounge = lines.indexOf("C:lounge");
    EXPECT_EQ(lines.mid(lounge, 3), (QStringList{"C:lounge", "M:ada", "M:friend"}));
    // The row is keyed by the user's id while its title is the name given to inputsFor, so the key
    // cannot be built from "ada".
    const ChannelListRow* me = row(QStringLiteral("member:c2:") + QString::fromStdString(ownId()));
    ASSERT_TRUE(me);
    EXPECT_FALSE(me->micEnabled) << "the own entry carries the session's flags";
    EXPECT_TRUE(me->memberDeafened);
}

TEST_F(ChannelListViewTest, TheVoicePanelShowsOnlyWhileConnected) {
    showColumn(inputsFor("s1"));
    QSignalSpy mic(view.get(), &ChannelListView::toggleMic);
    QSignalSpy deafen(view.get(), &ChannelListView::toggleDeafen);
    QSignalSpy leave(view.get(), &ChannelListView::leaveVoice);
    EXPECT_FALSE(view->voicePanel().isVisible());

    // The list inputs are passed back unchanged, so the panel reacts to the voice state alone.
    view->setInputs(column->inputs(), connectedTo({{"id", "c2"}}));
    ASSERT_TRUE(view->voicePanel().isVisible());
    EXPECT_EQ(view->voicePanel().channelName(), "Unknown") << "a map without a name";
    ChannelColumnVoice inLounge = connectedTo({{"id", "c2"}, {"name", "lounge"}});
    view->setInputs(column->inputs(), inLounge);
    EXPECT_EQ(view->voicePanel().channelName(), "lounge");
    // The buttons are found by object name, and each gets one click. The three counts of 1 below
    // also show that no button sets off the signal of another.
    for (const char* name : {"voice_mic_button", "voice_deafen_button", "voice_disconnect_button"})
        QTest::mouseClick(view->voicePanel().findChild<QAbstractButton*>(name), Qt::LeftButton);
    EXPECT_EQ(mic.count(), 1);
    EXPECT_EQ(deafen.count(), 1);
    EXPECT_EQ(leave.count(), 1);
    // The mark must exist as a child even while the camera is off, because the result of findChild
    // is used without a null check. The flag just shows or hides it.
    EXPECT_FALSE(view->voicePanel().findChild<QWidget*>("voice_camera_mark")->isVisible());
    inLounge.cameraEnabled = true;
    view->setInputs(column->inputs(), inLounge);
    EXPECT_TRUE(view->voicePanel().findChild<QWidget*>("voice_camera_mark")->isVisible());

    // A default voice state has no connected channel, which is enough to hide the panel again.
    view->setInputs(column->inputs(), {});
    EXPECT_FALSE(view->voicePanel().isVisible());
}

// The look expected for one voice state. An unset `dot` means that the button has no indicator at
// all, which differs from a `dot` of 0.
struct MicLookCase {
    std::string name;
    ChannelColumnVoice voice;
    ChannelIcon icon;
    bool active;
    QString tooltip;
    std::optional<QRgb> dot; // 0 for the theme's red
};

class MicLookTest : public ::testing::TestWithParam<MicLookCase> {};

TEST_P(MicLookTest, FollowsModeAndFlags) {
    const MicLookCase& c = GetParam();
    const VoiceButtonLook look = microphoneButtonLook(c.voice);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.active, c.active);
    EXPECT_EQ(look.tooltipKey, c.tooltip);
    ASSERT_EQ(look.indicator.has_value(), c.dot.has_value());
    if (c.dot) {
        // An opaque colour has 0xFF in its alpha byte and so can never equal 0. That leaves 0 free
        // to ask for the theme's colour, which is read when the test runs.
        EXPECT_EQ(look.indicator->rgba(), *c.dot ? *c.dot : AppColors::dangerFill().rgba());
    }
}

// Four flags of the same type in a row: the table below passes them by position, so a change of
// order here would still compile and silently alter the cases.
ChannelColumnVoice micState(bool micEnabled, bool pushToTalk, bool pttActive, bool pttMuted) {
    ChannelColumnVoice voice;
    voice.micEnabled = micEnabled;
    voice.pushToTalk = pushToTalk;
    voice.pttActive = pttActive;
    voice.pttMuted = pttMuted;
    return voice;
}

// In push to talk the key decides, not micEnabled: the held case has it false and still shows the
// open microphone. A push to talk mute wins over a held key, as the muted case has pttActive true
// and yet shows micOff. Held and released share icon and tooltip and differ in the dot.
INSTANTIATE_TEST_SUITE_P(
    Table, MicLookTest,
    ::testing::Values(
        MicLookCase{"voice activity on", micState(true, false, false, false), ChannelIcon::mic, false, "mute", std::nullopt},
        MicLookCase{"voice activity off", micState(false, false, false, false), ChannelIcon::micOff, true, "unmute",
                    std::nullopt},
        MicLookCase{"push to talk muted", micState(true, true, true, true), ChannelIcon::micOff, true, "unmute",
                    std::nullopt},
        MicLookCase{"push to talk held", micState(false, true, true, false), ChannelIcon::mic, false, "push_to_talk",
                    0xFF10B981},
        MicLookCase{"push to talk up", micState(true, true, false, false), ChannelIcon::mic, false, "push_to_talk", 0}),
    NamedCase());

TEST_F(ChannelListViewTest, TheServerMenuOffersLeavingOnlyToNonOwners) {
    showColumn(inputsFor("s1"));
    QTest::mouseClick(view->header().menuButton(), Qt::LeftButton);
    // Opened before any spy is connected to the view, which is what keeps this menu down to a
    // single entry.
    ChannelMenuPopup* alone = view->openMenu();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->entryKeys(), QStringList{"leave_server"}) << "nobody would open the settings";
    const QWidget* title = alone->findChild<QWidget*>("channel_menu_title");
    ASSERT_TRUE(title);
    // The distance from the title's bottom edge to the entry stays under 8 pixels, too little for
    // a divider in between.
    EXPECT_LT(alone->entry("leave_server")->y() - title->geometry().bottom(), 8)
        << "the leave entry's divider is left out when nothing is above it";
    alone->close();
    // The spies are also listeners. With one connected to openServerSettings the settings entry
    // appears in the next menu, though the inputs have not changed.
    QSignalSpy settings(view.get(), &ChannelListView::openServerSettings);
    QSignalSpy invite(view.get(), &ChannelListView::inviteRequested);
    QSignalSpy leave(view.get(), &ChannelListView::leaveServer);
    bool answer = false;
    // Takes the place of the question put to the user. `answer` is captured by reference, so
    // setting it to true later changes the reply without installing the function again.
    view->setLeaveConfirmation([&](QWidget*) { return answer; });
    const auto openServerMenu = [&] {
        QTest::mouseClick(view->header().menuButton(), Qt::LeftButton);
        return view->openMenu();
    };

    // The inputs still name no ownership by this user, so leaving is offered and inviting is not.
    ASSERT_TRUE(openServerMenu());
    EXPECT_EQ(view->openMenu()->entryKeys(), (QStringList{"server_settings", "leave_server"}))
        << "a member without the invite bit";
    QTest::mouseClick(view->openMenu()->entry("leave_server"), Qt::LeftButton);
    EXPECT_EQ(leave.count(), 0) << "declined";
    answer = true;
    QTest::mouseClick(openServerMenu()->entry("leave_server"), Qt::LeftButton);
    EXPECT_EQ(leave.count(), 1);
    QTest::mouseClick(openServerMenu()->entry("server_settings"), Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);
    // Awaited, because the menu may still be open right after the click that chose its entry.
    EXPECT_TRUE(waitUntil([&] { return !view->openMenu(); })) << "an entry closes its menu";

    ChannelListInputs owned = column->inputs();
    // Ownership is decided by comparing the server's owner id with the user's own. As owner the
    // user loses the leave entry and gains the invite entry, with the same spies connected as
    // before.
    owned.server.ownerId = QString::fromStdString(ownId());
    view->setInputs(owned, {});
    EXPECT_EQ(openServerMenu()->entryKeys(), (QStringList{"server_settings", "invite_people"}));
    QTest::mouseClick(view->openMenu()->entry("invite_people"), Qt::LeftButton);
    EXPECT_EQ(invite.count(), 1);
}

TEST_F(ChannelListViewTest, AMutedServerShowsTheBellOffMarkInTheHeader) {
    ChannelListInputs inputs = inputsFor("s1");
    inputs.server.name = "Harbour";
    showColumn(std::move(inputs));
    EXPECT_EQ(view->header().serverName(), "Harbour");
    EXPECT_FALSE(view->header().showsMutedMark());
    // The mute is kept by the community's address and not by the server id s1, so the header has
    // to match the two.
    ASSERT_TRUE(awaitTask(readState.muteServer(communityUrl(0))));
    EXPECT_TRUE(view->header().showsMutedMark());
}

TEST_F(ChannelListViewTest, ChoosingMentionsOnlyOnAMutedChannelUnmutesFirst) {
    showColumn(inputsFor("s1"));
    ASSERT_TRUE(awaitTask(readState.muteChannel("c1")));
    const QPoint c1 = view->rows().rowRect("c1").center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, c1, view->rows().viewport()->mapToGlobal(c1));
    QCoreApplication::sendEvent(view->rows().viewport(), &rightClick);
    // The pointer is kept to prove further down that the very same menu is still open after the
    // change, and not a new one in its place.
    ChannelMenuPopup* menu = view->openMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->modeStop(NotificationMode::muted)->isChecked());

    QTest::mouseClick(menu->modeStop(NotificationMode::mentionsOnly), Qt::LeftButton);
    // Both conditions are needed: the change takes more than one step, unmuting and then setting
    // the level, and the checks below want the state after the last answer.
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0 && readState.isChannelMentionsOnly("c1"); }));
    EXPECT_FALSE(readState.isChannelMuted("c1"));
    ASSERT_EQ(view->openMenu(), menu) << "the menu stays open";
    // The stop is looked up again after each change and may be missing for a moment, so a pointer
    // taken earlier must not be reused.
    ASSERT_TRUE(waitUntil([&] { return menu->modeStop(NotificationMode::mentionsOnly) != nullptr; }));
    EXPECT_TRUE(menu->modeStop(NotificationMode::mentionsOnly)->isChecked());
    EXPECT_FALSE(menu->modeStop(NotificationMode::muted)->isChecked());
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        // Gives the menu a moment to finish drawing before it is grabbed. This delay applies only
        // when pictures are asked for.
        QTest::qWait(150);
        menu->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/channel_menu_mentions_only.png"));
    }

    // A channel that went away on the server refuses the change: it is told, and the menu
    // shows the level the channel kept.
    TransientNoticeHost notices(view.get());
    // The channel is erased from the community's data with no event pushed, so the column still
    // lists it and its menu stays usable for the request that is to fail.
    auto& channels = community(0).community().channels.channels;
    channels.erase(std::remove_if(channels.begin(), channels.end(),
                                  [](const Json& c) { return c.value("id", "") == "c1"; }),
                   channels.end());
    QTest::mouseClick(menu->modeStop(NotificationMode::muted), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return notices.isShowing(); }));
    EXPECT_EQ(notices.text(), l10n::tr("action_failed"));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    // A refused mute must leave both sides as they were: the read state is not muted, and the menu
    // goes back to mentions only.
    EXPECT_FALSE(readState.isChannelMuted("c1"));
    ASSERT_TRUE(waitUntil([&] { return menu->modeStop(NotificationMode::mentionsOnly) != nullptr; }));
    EXPECT_TRUE(menu->modeStop(NotificationMode::mentionsOnly)->isChecked());
}

TEST_F(ChannelListViewTest, ThreadMenusOfferPinAndCloseToTheirCreator) {
    const std::string me = ownId();
    // The two threads differ in their creator, which is what decides whether pin and close are
    // offered. Both are pinned, since unpinned threads get no row to open a menu from.
    community(0).community().channels.channels.push_back(
        {{"id", "t1"}, {"name", "mine"}, {"type", "text"}, {"parent_channel_id", "c1"}, {"is_pinned", true},
         {"thread_creator_id", me}});
    community(0).community().channels.channels.push_back(
        {{"id", "t2"}, {"name", "theirs"}, {"type", "text"}, {"parent_channel_id", "c1"}, {"is_pinned", true},
         {"thread_creator_id", "someone-else"}});
    showColumn(inputsFor("s1"));
    ASSERT_TRUE(waitUntil([&] { return row("thread:t1") && row("thread:t2"); }));
    // Opens the menu through the row's more button. The row and the button are used without a
    // check, so the thread must be listed, which the wait above makes certain for the first calls.
    const auto menuOf = [&](const QString& key) {
        const ChannelListRow* thread = row(key);
        const ChannelRowDelegate::Buttons buttons = view->rows().delegate().buttonsOf(*thread, view->rows().rowRect(key));
        clickRow(key, buttons.more->center());
        return view->openMenu();
    };

    ASSERT_TRUE(menuOf("thread:t2"));
    EXPECT_TRUE(view->openMenu()->entryKeys().isEmpty()) << "only the notification selector";
    EXPECT_TRUE(view->openMenu()->modeStop(NotificationMode::all));
    ASSERT_TRUE(menuOf("thread:t1"));
    EXPECT_EQ(view->openMenu()->entryKeys(), (QStringList{"thread_menu_pin", "thread_menu_close"}));

    // The server lets only managers pin: the refusal is told and the column stays as it is.
    TransientNoticeHost notices(view.get());
    // Counted before the click, so that the equal count afterwards proves the refused pin caused
    // no load. The same number later serves as the base for the reload after closing.
    const int loads = column->loadsCompleted();
    QTest::mouseClick(view->openMenu()->entry("thread_menu_pin"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return notices.isShowing(); }));
    EXPECT_EQ(notices.text(), l10n::tr("action_failed"));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(column->loadsCompleted(), loads);
    EXPECT_TRUE(row("thread:t1"));

    // Choosing an entry closes the menu, so it is opened again for the second action.
    ASSERT_TRUE(menuOf("thread:t1"));
    QTest::mouseClick(view->openMenu()->entry("thread_menu_close"), Qt::LeftButton);
    // Both parts are awaited together: a load finished after the close, and t1 gone from the rows.
    // That t2 is still there shows that the reload dropped the closed thread alone.
    EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() > loads && !row("thread:t1"); }))
        << "closed, and the reload drops it";
    EXPECT_TRUE(row("thread:t2"));
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
}

} // namespace
} // namespace belmiq
