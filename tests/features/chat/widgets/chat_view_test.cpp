/*
 * Tests the life of a ChatView from its first page to its composer: paging, the cache it opens
 * from, refreshes on app resume, failed loads, rights and time-outs, and the empty-channel
 * placeholder. The views are returned while still loading, so a test can look at the skeleton or
 * the cached rows before it waits for the answer. Message ids come back from seed() oldest first,
 * and expected lists are slices of them. ChannelMessagesCache is shared by views of the same
 * channel, which is how a reopened channel finds its rows.
 */
#include "core/l10n/translations.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/empty_channel_placeholder.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/message_skeleton.h"
#include "tests/features/chat/chat_view_fixture.h"
#include "tools/devserver/held_answer.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewFixture;
using belmiq::testing::waitUntil;

namespace {

class ChatViewTest : public ChatViewFixture {
protected:
    std::unique_ptr<ChatView> open(const QString& channelId, std::optional<QString> jumpTo = std::nullopt) {
        return openChannel(textChannel(channelId), std::move(jumpTo));
    }
    // Does not wait for the first page. Threads and text channels both get the threads handler, so
    // a missing threads button is due to the channel and not to the parameters.
    std::unique_ptr<ChatView> openChannel(Json channel, std::optional<QString> jumpTo = std::nullopt) {
        ChatViewParams params;
        params.jumpToMessageId = std::move(jumpTo);
        params.channel = std::move(channel);
        params.onToggleThreads = [] {};
        return showView(std::move(params), {1200, 800});
    }
};

TEST_F(ChatViewTest, LoadsTheNewestPageThenPagesToTheTopOncePerBurst) {
    const QStringList ids = seed(230);
    const auto view = open("c1");
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(view->findChild<MessageSkeleton*>()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    // Of 230 messages the newest page holds 130 to 229. The next one starts at 30, and the last
    // brings the remaining 30.
    EXPECT_EQ(idsOf(view->messages()), ids.mid(130));
    EXPECT_TRUE(view->hasMore());
    EXPECT_FALSE(view->findChild<MessageSkeleton*>()->isVisible());
    EXPECT_TRUE(view->list().isWithinFromBottom(0));

    // Many scroll events towards the top before the older page arrives ask for it once.
    for (int i = 0; i < 5; ++i)
        view->list().scrollBy(4000);
    EXPECT_TRUE(view->isLoadingOlder());
    EXPECT_EQ(view->list().rows().last().kind, ChatListRow::Kind::loadingOlder);
    ASSERT_TRUE(waitUntil([&] { return !view->isLoadingOlder(); }));
    EXPECT_EQ(pageRequests("c1"), 2);
    EXPECT_EQ(idsOf(view->messages()), ids.mid(30));
    EXPECT_TRUE(view->isScrolledUp());

    // A distance far beyond the content ends at the top, whatever the height of the rows.
    view->list().scrollBy(1e6);
    ASSERT_TRUE(waitUntil([&] { return !view->isLoadingOlder() && !view->hasMore(); }));
    EXPECT_EQ(idsOf(view->messages()), ids);
    // With nothing more to fetch, scrolling at the top asks for nothing.
    view->list().scrollBy(-50);
    view->list().scrollBy(1e6);
    EXPECT_FALSE(view->isLoadingOlder());
    EXPECT_EQ(pageRequests("c1"), 3);
    // The cache holds everything that was paged in.
    EXPECT_EQ(idsOf(*ChannelMessagesCache::instance().of("c1").value()), ids);
}

// A busy channel holds a window of messages, not its whole history: past the window the oldest
// go while the list shows the newest, and scrolling up to them pages them back in.
TEST_F(ChatViewTest, ABusyChannelHoldsAWindowOfMessagesAndPagesTheDroppedOnesBack) {
    QStringList ids = seed(20);
    const auto view = open("c1");
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    // With the 20 seeded ones this makes 50 messages more than the window and one dropped batch
    // together, so the view has to drop some at least once.
    for (qsizetype i = 0; i < ChatView::kHeldMessages + ChatView::kDroppedAtOnce + 30; ++i) {
        // The message is stored on the server before its event is pushed; that is what lets a
        // dropped message be paged back in later.
        ids << store("u-bob", QStringLiteral("live %1").arg(i));
        community.events().push(
            {{"type", "new_message"}, {"message", state().messages.messages.back().message}});
    }
    ASSERT_TRUE(waitUntil([&] { return view->messages().last().id == ids.last(); }));
    EXPECT_GE(view->messages().size(), ChatView::kHeldMessages);
    // The oldest go in batches, not one by one, so the size may lie anywhere between the window
    // and the window plus one batch.
    EXPECT_LE(view->messages().size(), ChatView::kHeldMessages + ChatView::kDroppedAtOnce);
    EXPECT_EQ(idsOf(view->messages()), ids.mid(ids.size() - view->messages().size()));
    EXPECT_EQ(view->list().rows().size(), view->messages().size());
    // The first page had brought the whole history of 20, so this turns true because the view
    // itself dropped messages.
    EXPECT_TRUE(view->hasMore());
    EXPECT_TRUE(view->list().isWithinFromBottom(0));

    // The scroll is repeated at each poll, since a page that arrives puts older rows above and the
    // list has to be taken to the top again to ask for the next.
    ASSERT_TRUE(waitUntil([&] {
        view->list().scrollBy(1e5);
        return !view->hasMore() && !view->isLoadingOlder();
    }));
    EXPECT_EQ(idsOf(view->messages()), ids);
}

TEST_F(ChatViewTest, AReopenedChannelShowsItsCachedRowsAtOnceThenRefreshes) {
    const QStringList ids = seed(5);
    auto first = open("c1");
    ASSERT_TRUE(waitUntil([&] { return !first->isLoading(); }));
    first.reset();
    ASSERT_TRUE(waitUntil([] { return ChannelMessagesCache::instance().of("c1").value().has_value(); }));

    // Stored while no view is open, so the cached rows lack it and its arrival proves the refresh.
    const QStringList more = seed(1);
    const auto view = open("c1");
    // No skeleton: the cached rows stand there before any answer arrives.
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->findChild<MessageSkeleton*>()->isVisible());
    EXPECT_EQ(idsOf(view->messages()), ids);
    EXPECT_EQ(view->list().rows().size(), 5);
    ASSERT_TRUE(waitUntil([&] { return view->messages().size() == 6; }));
    EXPECT_EQ(idsOf(view->messages()), ids + more);
    // One request for each of the two openings: cached rows do not spare the channel its refresh.
    EXPECT_EQ(pageRequests("c1"), 2);
}

// A long scroll up leaves a cache larger than a busy channel holds: the channel opens on the
// newest window of it, the cache keeps only that, and the older messages page in again.
TEST_F(ChatViewTest, AChannelWithALongCacheOpensOnItsNewestWindowAndPagesTheRestBackIn) {
    // More than one page of 100, so paging back takes more than a single request.
    const qsizetype older = 120;
    const QStringList ids = seed(int(ChatView::kHeldMessages + older));
    QList<ChatMessage> cached;
    for (const auto& stored : state().messages.messages)
        cached.append(ChatMessage::fromJson(stored.message));
    // Writes the long cache directly, in place of the scrolling that would build it up.
    ChannelMessagesCache::instance().of("c1").set(cached);

    const auto view = open("c1");
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(idsOf(view->messages()), ids.mid(older));
    EXPECT_EQ(view->list().rows().size(), ChatView::kHeldMessages);
    // The cut reaches the cache before the refresh is answered, so the shared copy does not stay
    // longer than the list.
    EXPECT_EQ(idsOf(*ChannelMessagesCache::instance().of("c1").value()), ids.mid(older));
    EXPECT_TRUE(view->list().isWithinFromBottom(0));

    // The refresh's newest page tells that older messages are there.
    ASSERT_TRUE(waitUntil([&] { return view->hasMore(); }));
    ASSERT_TRUE(waitUntil([&] {
        view->list().scrollBy(1e5);
        return !view->hasMore() && !view->isLoadingOlder();
    }));
    EXPECT_EQ(idsOf(view->messages()), ids);
}

TEST_F(ChatViewTest, AJumpTargetLoadsWithTheSkeletonThenIsCentredAndFlashedForTwoSeconds) {
    const QStringList ids = seed(80);
    ChannelMessagesCache::instance().of("c1").set(QList<ChatMessage>{}); // cached, yet a jump waits for the page
    const auto view = open("c1", ids[30]);
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    const std::optional<QRect> target = view->list().rowRect(ids[30]);
    ASSERT_TRUE(target.has_value());
    // One pixel of tolerance allows for the rounding of odd heights.
    EXPECT_NEAR(target->center().y(), view->list().height() / 2, 1);
    const auto highlighted = [&] {
        for (const ChatListRow& row : view->list().rows())
            if (row.highlighted)
                return row.key;
        return QString();
    };
    EXPECT_EQ(highlighted(), ids[30]);
    // The two steps pin the end of the flash to the millisecond: still lit at 1999, gone at 2000.
    clock.advance(1999);
    EXPECT_EQ(highlighted(), ids[30]);
    clock.advance(1);
    EXPECT_EQ(highlighted(), QString());
}

TEST_F(ChatViewTest, AppResumeForgetsTheCacheAndLoadsAfresh) {
    const QStringList ids = seed(3);
    const auto view = open("c1");
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    const QStringList more = seed(2);
    AppResumeRefresh::notifyAppResumed();
    // Read straight after the notification, before the event loop runs again, so the cache is
    // emptied at once and not when the new page comes.
    EXPECT_FALSE(ChannelMessagesCache::instance().of("c1").value().has_value());
    EXPECT_FALSE(view->isLoading()); // no skeleton over what is shown
    ASSERT_TRUE(waitUntil([&] { return view->messages().size() == 5; }));
    EXPECT_EQ(idsOf(*ChannelMessagesCache::instance().of("c1").value()), ids + more);
}

TEST_F(ChatViewTest, APageThatArrivesAfterTheChannelChangedIsDropped) {
    // The two channels hold different numbers of messages, so a page joined to the wrong view
    // would show in its list.
    seed(4);
    const QStringList second = seed(3, "c2");
    auto left = open("c1");
    left.reset(); // another channel was picked before c1's page came back
    const auto view = open("c2");
    // The c1 request has to have reached the server; without that the test would pass with no late
    // page at all.
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading() && pageRequests("c1") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    // The condition is never met, so this just runs the event loop for 20 ms and gives a late
    // answer time to do harm.
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(idsOf(view->messages()), second);
    // Neither the late page nor the view that never showed a list wrote c1's cache.
    EXPECT_FALSE(ChannelMessagesCache::instance().of("c1").value().has_value());
}

// A refresh that lands while an older page is on its way replaces the list; the late page
// belongs to the list that asked for it and is not joined to the new one, which would leave a
// gap of messages in the middle.
TEST_F(ChatViewTest, AnOlderPageOvertakenByARefreshLeavesNoGap) {
    const QStringList ids = seed(230);
    const auto view = open("c1");
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    // Set after the first page is in, so that the request held back is the one for older messages.
    state().messages.holdPages = true;
    view->list().scrollBy(1e6);
    ASSERT_TRUE(view->isLoadingOlder());
    // Waits until the server itself holds the request; until then, letting pages through again
    // could answer it at once.
    ASSERT_TRUE(waitUntil([&] { return state().messages.heldPages.size() == 1; }));

    const QStringList more = seed(60);
    // New requests are answered again while the older page stays held, so the refresh overtakes
    // it.
    state().messages.holdPages = false;
    AppResumeRefresh::notifyAppResumed();
    // 290 messages now, of which the newest page holds 190 to 289. The held page has 30 to 129;
    // joined to this list it would leave out 130 to 189.
    const QStringList newest = (ids + more).mid(190);
    ASSERT_TRUE(waitUntil([&] { return idsOf(view->messages()) == newest; }));
    devserver::releaseHeldAnswers(state().messages.heldPages);
    // Still at the top, the user gets the older page of the new list, which joins it.
    ASSERT_TRUE(waitUntil([&] { return pageRequests("c1") == 4 && !view->isLoadingOlder(); }));
    const QStringList joined = (ids + more).mid(90);
    EXPECT_EQ(idsOf(view->messages()), joined);

    ASSERT_TRUE(waitUntil([&] {
        view->list().scrollBy(1e6);
        return !view->hasMore() && !view->isLoadingOlder();
    }));
    EXPECT_EQ(idsOf(view->messages()), ids + more);
}

TEST_F(ChatViewTest, AFailedLoadKeepsTheListAndSaysSo) {
    // The rows exist in the cache alone, so what is still shown after the failure cannot have come
    // from the server.
    QList<ChatMessage> cached{ChatMessage("k1", "gone", "u-ada", "kept one", "2025-01-01T10:00:00Z"),
                              ChatMessage("k2", "gone", "u-ada", "kept two", "2025-01-01T10:01:00Z")};
    ChannelMessagesCache::instance().of("gone").set(cached);
    const auto view = open("gone"); // no such channel on the server: the page request fails
    ASSERT_TRUE(waitUntil([&] { return view->loadFailed(); }));
    EXPECT_EQ(idsOf(view->messages()), (QStringList{"k1", "k2"}));
    EXPECT_FALSE(view->hasMore());
    EXPECT_TRUE(view->findChild<QLabel*>("messages_load_failed")->isVisible());
    // A failed load must not write an empty list over the cache, or the next opening would have
    // nothing to show.
    EXPECT_EQ(idsOf(*ChannelMessagesCache::instance().of("gone").value()), (QStringList{"k1", "k2"}));
}

TEST_F(ChatViewTest, ManagingRightsWaitForThePermissionBitsAndATimeoutReplacesTheComposer) {
    // The right is there on the server from the start, so the first checks below see a view that
    // has not heard of it yet, not a user without it.
    grant(ChatView::kManageMessages);
    seed(2);
    const auto view = open("c1");
    auto* composer = new QWidget;
    composer->setObjectName("composer");
    view->setComposer(composer);
    // Before the bits arrive the user may send and attach, but not manage.
    EXPECT_TRUE(view->canSendMessages());
    EXPECT_TRUE(view->canAttachFiles());
    EXPECT_FALSE(view->canManageMessages());
    ASSERT_TRUE(waitUntil([&] { return view->permissionsLoaded(); }));
    EXPECT_TRUE(view->canManageMessages());
    EXPECT_FALSE(view->canManageServer());
    EXPECT_TRUE(composer->isVisible());

    // A time-out stands in for the whole composer block, typing strip included, until it ends.
    view->setMyTimeout(MemberTimeout{clock.now().addSecs(2), "moderator"});
    ASSERT_NE(view->findChild<QWidget*>("timeout_banner"), nullptr);
    EXPECT_FALSE(composer->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("typing_indicator")->isVisible());
    clock.advance(2000);
    // Waits instead of checking at once, as the banner may need a turn of the event loop before it
    // is gone from the view's children.
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QWidget*>("timeout_banner") == nullptr; }));
    EXPECT_TRUE(composer->isVisible());
}

TEST_F(ChatViewTest, AClosedThreadSaysSoEvenWhenTheUserIsTimedOut) {
    // A parent channel makes this a thread, and the archived flag closes it.
    const auto thread = openChannel({{"id", "c1"}, {"name", "plans"}, {"parent_channel_id", "c2"}, {"is_archived", true}});
    const auto text = open("c2");
    ASSERT_TRUE(waitUntil([&] { return !thread->isLoading() && !text->isLoading(); }));
    // A thread offers no threads button; a text channel does.
    EXPECT_EQ(thread->findChild<QWidget*>("chat_threads_button"), nullptr);
    EXPECT_NE(text->findChild<QWidget*>("chat_threads_button"), nullptr);
    thread->setMyTimeout(MemberTimeout{clock.now().addSecs(60), "moderator"});
    EXPECT_TRUE(thread->findChild<QWidget*>("thread_archived")->isVisible());
    // The closed thread's notice keeps the composer's place: a user who could not post there
    // anyway is not shown a countdown.
    EXPECT_EQ(thread->findChild<QWidget*>("timeout_banner"), nullptr);
}

TEST_F(ChatViewTest, AChannelWithoutAccessShowsOnlyTheLock) {
    ChatViewParams params;
    params.channel = {{"id", "c1"}, {"name", "c1"}, {"has_access", false}};
    // Built directly and not shown, so the checks are for children that exist and not for visible
    // ones. Without access neither the list nor the header is created.
    ChatView view(std::move(params), viewServices());
    EXPECT_NE(view.findChild<QWidget*>("no_channel_access"), nullptr);
    EXPECT_EQ(view.findChild<MessageListView*>(), nullptr);
    EXPECT_EQ(view.findChild<QWidget*>("chat_header"), nullptr);
    // The view must also stop loading, or whoever waits on isLoading() would wait for a page that
    // does not come.
    ASSERT_TRUE(waitUntil([&] { return !view.isLoading(); }));
}

} // namespace

TEST(EmptyChannelPlaceholderFace, TheInviteFaceOnlyForAUserAloneWhoMayInvite) {
    using Face = EmptyChannelPlaceholder::Face;
    // Either of the bits 4096 and 64 is enough for the invitation, but just with a known server
    // and a count of exactly one: 0 and 2 both give the first-message face. A count not yet loaded
    // gives the glow whatever the rights are.
    struct Case {
        std::optional<int> members;
        bool serverKnown;
        qint64 permissions;
        Face face;
    } cases[] = {
        {std::nullopt, true, 4096, Face::glowOnly}, // the count has not loaded
        {1, true, 4096, Face::invite},
        {1, true, 64, Face::invite},
        {1, true, 0, Face::firstMessage}, // alone without the right, or before the bits load
        {1, false, 4096, Face::firstMessage},
        {2, true, 4096 | 64, Face::firstMessage},
        {0, true, 4096, Face::firstMessage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmptyChannelPlaceholder::faceFor(c.members, c.serverKnown, c.permissions), c.face)
            << c.members.value_or(-1) << " " << c.serverKnown << " " << c.permissions;
}

TEST_F(ChatViewTest, AnEmptyChannelOffersChipsForTheFirstMessageAndGoesWithIt) {
    grant(ChatView::kSendMessages);
    // A second member keeps the user from being alone, so the placeholder settles on the
    // first-message face.
    addPeer("bob@example.com").becomeMember(ChatView::kSendMessages);
    auto* composer = new MessageInput(MessageInput::Host::channel);
    ChatViewParams params;
    params.channel = textChannel("c1");
    const auto view = showView(std::move(params), {1000, 700}, composer);
    auto* placeholder = view->findChild<EmptyChannelPlaceholder*>();
    ASSERT_NE(placeholder, nullptr);
    // The face is waited for because it depends on the member count, which loads after the view is
    // shown.
    ASSERT_TRUE(waitUntil([&] { return placeholder->face() == EmptyChannelPlaceholder::Face::firstMessage; }))
        << int(placeholder->face());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->findChild<QLabel*>("empty_channel_headline")->text(),
              "\"" + l10n::tr("empty_channel_headline") + "\"");
    EXPECT_TRUE(placeholder->findChild<QLabel*>("empty_channel_start_of")->text().contains("#c1"));

    QTest::mouseClick(placeholder->findChild<QPushButton*>("chip_roll_dice"), Qt::LeftButton);
    EXPECT_EQ(composer->field()->text(), "/roll ");
    // "/roll " has six characters, so the user can type the dice straight away.
    EXPECT_EQ(composer->field()->caret(), 6) << "the caret after the space";
    QSignalSpy gifAsked(view.get(), &ChatView::gifPickerRequested);
    QTest::mouseClick(placeholder->findChild<QPushButton*>("chip_drop_gif"), Qt::LeftButton);
    EXPECT_EQ(gifAsked.count(), 1);
    EXPECT_EQ(pageRequests("c1"), 1) << "the chips send nothing";

    // The message is put on the server without an event; the resume refresh is what brings it into
    // the view.
    seed(1);
    AppResumeRefresh::notifyAppResumed();
    ASSERT_TRUE(waitUntil([&] { return view->messages().size() == 1; }));
    EXPECT_FALSE(placeholder->isVisible());
}

TEST_F(ChatViewTest, AUserAloneOnTheServerWhoMayInviteIsAskedToInvite) {
    community.state().members = Json::object();
    grant(EmptyChannelPlaceholder::kCreateInvite);
    // Declared before the view, as the handler holds a reference to it and has to find it alive.
    std::optional<std::pair<QString, QString>> invited;
    ChatViewParams params;
    params.channel = textChannel("c1");
    params.onInvite = [&](const Server& server, const QString& channelId) { invited = {server.id, channelId}; };
    const auto view = showView(std::move(params));
    auto* placeholder = view->findChild<EmptyChannelPlaceholder*>();
    ASSERT_TRUE(waitUntil([&] { return placeholder->face() == EmptyChannelPlaceholder::Face::invite; }));
    EXPECT_FALSE(placeholder->findChild<QPushButton*>("lonely_just_looking_discover")->isEnabled())
        << "no discovery was given";
    // Lets pending layout work finish before the sizes are measured.
    QCoreApplication::processEvents();
    const auto* sub = placeholder->findChild<QLabel*>("lonely_hero_sub");
    EXPECT_GE(sub->height(), sub->heightForWidth(sub->width())) << "the wrapped lines are cut";
    EXPECT_GE(sub->width(), 300) << "the text gets the column's width, not a narrow guess";
    const auto* cta = placeholder->findChild<QPushButton*>("lonely_invite_cta");
    EXPECT_GE(cta->width(), cta->sizeHint().width()) << "the invitation's label is cut";
    QTest::mouseClick(placeholder->findChild<QPushButton*>("lonely_invite_cta"), Qt::LeftButton);
    ASSERT_TRUE(invited);
    EXPECT_EQ(*invited, std::pair(QStringLiteral("s1"), QStringLiteral("c1")));
}
