/*
 * Feeds an open ChatView with socket events and checks how its messages, typists, pins, time-outs
 * and rows follow. Events come about in two ways: a connected peer makes real requests, or push()
 * sends a hand-written event through the community's event hub. Since an event that must change
 * nothing leaves nothing to wait for, the tests then call flush(), which posts a marker and waits
 * until the view shows it. Markers stay in the list, so counts of messages and sounds include
 * them. Time limits are checked on the test's clock.
 */
#include "core/services/friend_store.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "features/chat/services/chat_live_events.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/hats/hat_tints.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"
#include "tools/devserver/member_permissions.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

class ChatLiveEventsTest : public ChatViewServicesTest {
protected:
    // The peer needs a socket of its own for the tests that send typing frames. The check is an
    // EXPECT because the function returns a reference, which rules out ASSERT.
    PeerUser& connectedPeer() {
        PeerUser& peer = addPeer("bob@example.com");
        EXPECT_TRUE(peer.connectSocket());
        return peer;
    }
    // A message of the peer in "c1" that the view shows: everything the server sent before
    // it has been handled.
    void flush(const std::unique_ptr<ChatView>& view, PeerUser& peer) {
        // The running number keeps the markers apart, and the wait compares ids, so an earlier
        // marker cannot end it. The wait also needs the marker to be last in the list.
        const QString marker = peer.post("c1", QStringLiteral("marker %1").arg(++_markers));
        ASSERT_TRUE(waitUntil([&] { return !view->messages().isEmpty() && view->messages().last().id == marker; }));
    }
    // A result below 1 fails right here instead of at some later check. Being an ASSERT in a
    // helper, it leaves only the helper; the test itself goes on.
    void push(const Json& event) { ASSERT_GE(community.events().push(event), 1); }

private:
    int _markers = 0;
};

TEST_F(ChatLiveEventsTest, MessageEventsOfTheOpenChannelChangeItsListAndOthersDoNot) {
    PeerUser& peer = connectedPeer();
    const QString first = peer.post("c1", "first");
    const QString second = peer.post("c1", "second");
    const QString elsewhere = peer.post("c2", "elsewhere");
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList contents; // of the view's messages after the act, markers left out
        QStringList deleted;  // ids drawn as deleted
    };
    // The cases build on each other, so their order matters: each expected list includes what the
    // earlier acts did. A deleted message stays as a row with empty text and its id is listed as
    // deleted, while a purged one leaves the list. The purge elsewhere names a message of c1 under
    // channel c2, which shows that the event's channel decides and not the ids alone.
    const QList<Case> cases = {
        {"a new message elsewhere", [&] { peer.post("c2", "not here"); }, {"first", "second"}, {}},
        {"an edit elsewhere",
         [&] { peer.request("PATCH", "/messages/" + elsewhere, {{"content", "edited elsewhere"}}); },
         {"first", "second"},
         {}},
        {"a new message", [&] { peer.post("c1", "third"); }, {"first", "second", "third"}, {}},
        {"an edit", [&] { peer.request("PATCH", "/messages/" + first, {{"content", "first, edited"}}); },
         {"first, edited", "second", "third"},
         {}},
        {"a delete", [&] { peer.request("DELETE", "/messages/" + second); }, {"first, edited", "", "third"}, {second}},
        {"a purge elsewhere",
         [&] { push({{"type", "messages_purged"}, {"channel_id", "c2"}, {"message_ids", Json::array({first.toStdString()})}}); },
         {"first, edited", "", "third"},
         {second}},
        {"a purge",
         [&] { push({{"type", "messages_purged"}, {"channel_id", "c1"}, {"message_ids", Json::array({first.toStdString()})}}); },
         {"", "third"},
         {second}},
    };
    const auto view = open("c1");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.act();
        flush(view, peer);
        QStringList contents;
        QStringList deleted;
        for (const ChatMessage& message : view->messages()) {
            // Every flush leaves another marker in the list, so these are skipped to compare only
            // what the cases did.
            if (!message.content.startsWith("marker"))
                contents << message.content;
            if (message.deletedAt)
                deleted << message.id;
        }
        EXPECT_EQ(contents, test.contents);
        EXPECT_EQ(deleted, test.deleted);
    }
}

TEST_F(ChatLiveEventsTest, TheOwnEchoReplacesTheOptimisticRowOnceAndOthersRing) {
    PeerUser& peer = connectedPeer();
    const auto view = open("c1");
    // With two equal texts, content alone cannot tell the rows apart. Each echo must take exactly
    // one temporary row; taking both or neither would change the number of rows or leave a temp_
    // id.
    type("same text");
    type("same text");
    ASSERT_TRUE(waitUntil([&] { return view->messages().size() == 2 && !view->messages()[1].id.startsWith("temp_"); }));
    // Each echo took one optimistic row: no copies, no temporary ids, and no sound for them.
    EXPECT_EQ(contentsOf(view->messages()), QStringList({"same text", "same text"}));
    EXPECT_FALSE(view->messages()[0].id.startsWith("temp_"));
    EXPECT_NE(view->messages()[0].id, view->messages()[1].id);
    EXPECT_EQ(sounds, 0);

    // Each flush is a message from someone else and rings once. That makes two sounds, and four
    // messages with the viewer's own two.
    flush(view, peer);
    flush(view, peer);
    EXPECT_EQ(sounds, 2);
    // A message already in the list (a page and the live event raced) is not added twice.
    push({{"type", "new_message"}, {"message", state().messages.messages.back().message}});
    flush(view, peer);
    EXPECT_EQ(view->messages().size(), 5);
    EXPECT_EQ(sounds, 3);

    // With the server muted, the next message still joins the list as the sixth, but the count of
    // sounds stays at 3.
    QCoro::waitFor(readState.muteServer(config.currentCommunityBaseUrl()));
    ASSERT_TRUE(readState.isServerMuted(config.currentCommunityBaseUrl()));
    flush(view, peer);
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(view->messages().size(), 6);
}

TEST_F(ChatLiveEventsTest, WhileScrolledUpOthersMessagesWaitBelowAndAnOwnMessageBringsTheListDown) {
    PeerUser& peer = connectedPeer();
    QStringList ids;
    // Sixty messages make the list much taller than its viewport, so there is room to scroll away
    // from the bottom.
    for (int i = 0; i < 60; ++i)
        ids << peer.post("c1", QStringLiteral("older %1").arg(i));
    const auto view = open("c1");
    view->list().scrollBy(2500);
    ASSERT_TRUE(view->isScrolledUp());
    // Finds the first message whose row lies wholly inside the viewport and returns its id and
    // place. Messages without a row are skipped, and an empty id means that none was found, which
    // the test rules out before it relies on the anchor.
    const auto onScreen = [&]() -> std::pair<QString, QRect> {
        for (const QString& id : ids)
            if (const std::optional<QRect> rect = view->list().rowRect(id); rect && view->list().rect().contains(*rect))
                return {id, *rect};
        return {};
    };
    const auto [anchor, before] = onScreen();
    ASSERT_FALSE(anchor.isEmpty());

    const QString arrived = peer.post("c1", "while away");
    ASSERT_TRUE(waitUntil([&] { return view->messages().last().id == arrived; }));
    EXPECT_TRUE(view->isScrolledUp());
    EXPECT_EQ(view->newBelowCount(), 1);
    // The anchor row has not moved by a pixel: the new message is added below without shifting
    // what is being read.
    EXPECT_EQ(view->list().rowRect(anchor), before);

    // The jump to the bottom is checked without a wait, so it comes with the sending itself and
    // not with the server's echo.
    type("back down");
    EXPECT_FALSE(view->isScrolledUp());
    EXPECT_EQ(view->newBelowCount(), 0);
    EXPECT_TRUE(view->list().isWithinFromBottom(0));
    ASSERT_TRUE(waitUntil([&] { return !view->messages().last().id.startsWith("temp_"); }));
}

// A refresh's page is worked out before a message that arrives live while the page is on its
// way: that message is newer than the whole page and must outlive the page's arrival.
TEST_F(ChatLiveEventsTest, AMessageThatArrivesWhileARefreshIsOnItsWayIsKept) {
    PeerUser& peer = connectedPeer();
    const QString before = peer.post("c1", "before");
    const auto view = open("c1");
    ASSERT_TRUE(
        waitUntil([&] { return !view->messages().isEmpty() && view->messages().last().id == before; }));

    // Pages are held only after the first load is done, because opening the view needs its page
    // answered.
    state().messages.holdPages = true;
    AppResumeRefresh::notifyAppResumed();
    // Waiting until the page is held fixes the order: the server has taken the request before the
    // next message is posted, so that message is not in the page.
    ASSERT_TRUE(waitUntil([&] { return !state().messages.heldPages.empty(); }));
    const QString during = peer.post("c1", "during the refresh");
    ASSERT_TRUE(waitUntil([&] { return view->messages().last().id == during; }));

    // Holding is switched off before the release, so requests for pages made afterwards are
    // answered normally. Exactly one page was held, the one of the refresh.
    state().messages.holdPages = false;
    ASSERT_EQ(devserver::releaseHeldAnswers(state().messages.heldPages), 1);
    ASSERT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    waitUntil([] { return false; }, 50); // the page's handling, which replaces the list
    // Had the page simply replaced the list, only the first message would be left.
    EXPECT_EQ(idsOf(view->messages()), (QStringList{before, during}));
}

TEST_F(ChatLiveEventsTest, TypistsShowForThreeSecondsAndTheViewerPingsAtMostEveryTwo) {
    PeerUser& peer = connectedPeer();
    const auto view = open("c1");
    // Counts the typing frames the server received from every socket, so the peer's frames are
    // included along with the viewer's.
    const auto typingFrames = [&] {
        int count = 0;
        for (const Json& frame : community.events().received())
            count += frame.value("type", "") == "typing";
        return count;
    };

    // What the typist is first shown as, caught as it is shown: on loopback the profile can
    // arrive before a wait looks again.
    QString firstShownAs;
    QObject::connect(view.get(), &ChatView::rebuilt, view.get(), [&] {
        if (firstShownAs.isEmpty() && !view->typists().isEmpty())
            firstShownAs = view->typists().first().name;
    });
    // The profile is stored before the typing frame goes out, so it can be found when the typist's
    // name is looked up.
    server->state().profiles[peer.userId().toStdString()] = {{"display_name", "Bob"}};
    peer.sendFrame({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return view->typists().size() == 1; }));
    // A placeholder until the profile arrives.
    EXPECT_EQ(firstShownAs, "...");
    ASSERT_TRUE(waitUntil([&] { return view->typists().first().name == "Bob"; }));
    EXPECT_FALSE(view->typists().first().isBot);
    // waitUntil does not move the test's clock, so the 3000 ms run from the typing frame: the
    // typist is still shown at 2999 and gone one millisecond later.
    clock.advance(2999);
    EXPECT_EQ(view->typists().size(), 1);
    clock.advance(1);
    EXPECT_TRUE(view->typists().isEmpty());

    // The viewer's own typing: one ping per two seconds, however much is typed.
    input->field()->setText("h");
    input->field()->setText("he");
    clock.advance(2000);
    input->field()->setText("hel");
    clock.advance(1);
    input->field()->setText("hell");
    // Three frames are the peer's one plus two pings. "h" sends the first and "he", at the same
    // moment, sends none. The second falls to "hel" at 2000 ms or "hell" at 2001 ms; the total
    // does not tell which, only that they share one.
    ASSERT_TRUE(waitUntil([&] { return typingFrames() == 3; }));
    // Another channel's typists and the viewer's own echo stay out.
    peer.sendFrame({{"type", "typing"}, {"channel_id", "c2"}});
    flush(view, peer);
    EXPECT_TRUE(view->typists().isEmpty());
    EXPECT_EQ(typingFrames(), 4); // with the peer's frame about c2
}

TEST_F(ChatLiveEventsTest, ATypistsMessageEndsTheirTypingAtOnce) {
    PeerUser& peer = connectedPeer();
    const auto view = open("c1");
    peer.sendFrame({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return view->typists().size() == 1; }));
    flush(view, peer);
    EXPECT_TRUE(view->typists().isEmpty()) << "no clock moved: the message itself ended it";
}

TEST_F(ChatLiveEventsTest, PinsThreadsReactionsAndTheViewersTimeOutFollowTheSocket) {
    PeerUser& peer = connectedPeer();
    const QString message = peer.post("c1", "pin me");
    const auto view = open("c1");
    const std::string own = ownId();

    // These four events go out together and are checked after one flush. The thread event carries
    // the id of the open channel, which is how it concerns this view, and the time-out names
    // another user, so the viewer's own must stay unset.
    push({{"type", "message_pinned"}, {"message", {{"id", message.toStdString()}, {"channel_id", "c1"}}}});
    push({{"type", "thread_closed"}, {"thread", {{"id", "c1"}}}});
    push({{"type", "member_timed_out"}, {"user_id", "someone-else"}, {"until", "2999-01-01T00:00:00Z"}});
    peer.request("PUT", "/messages/" + message + "/reactions", {{"emoji", "👍"}});
    flush(view, peer);
    EXPECT_TRUE(view->messages().first().isPinned);
    EXPECT_TRUE(view->isArchived());
    EXPECT_FALSE(view->myTimeout().has_value());
    // An ASSERT, because the next line indexes into the entry and needs it to exist.
    ASSERT_TRUE(view->reactions().contains(message));
    EXPECT_EQ(view->reactions()[message][0].value("emoji", ""), "👍");

    push({{"type", "message_unpinned"}, {"message", {{"id", message.toStdString()}, {"channel_id", "c1"}}}});
    push({{"type", "thread_reopened"}, {"thread", {{"id", "c1"}}}});
    // The end lies far in the future, so the time-out cannot run out during the test. The event
    // names nobody who imposed it, and the view counts it as automatic.
    push({{"type", "member_timed_out"}, {"user_id", own}, {"until", "2999-01-01T00:00:00Z"}, {"reason", "spam"}});
    // Sending the same reaction again takes it back. It was the only one, so the message's whole
    // entry disappears from the view's reactions.
    peer.request("PUT", "/messages/" + message + "/reactions", {{"emoji", "👍"}});
    flush(view, peer);
    EXPECT_FALSE(view->messages().first().isPinned);
    EXPECT_FALSE(view->isArchived());
    ASSERT_TRUE(view->myTimeout().has_value());
    EXPECT_TRUE(view->myTimeout()->isAutomatic());
    EXPECT_FALSE(view->reactions().contains(message));

    push({{"type", "member_timeout_cleared"}, {"user_id", own}});
    flush(view, peer);
    EXPECT_FALSE(view->myTimeout().has_value());
}

// A member who puts on another hat: the server tells the community the member changed, and the
// messages already shown wear the new hat without the channel being opened again.
TEST_F(ChatLiveEventsTest, AMembersNewHatReachesTheMessagesAlreadyShown) {
    PeerUser& peer = connectedPeer();
    const std::string bob = peer.userId().toStdString();
    server->state().profiles[bob] = {{"id", bob}, {"username", "bob"}, {"display_name", "Bob"}};
    peer.post("c1", "hello");
    const auto view = open("c1");
    // Keeps two states apart: no value while the message or its profile has not arrived, and
    // "none" once a profile is there without a hat. Waiting for "none" therefore means waiting for
    // the profile.
    const auto hatOfFirst = [&]() -> std::optional<QString> {
        const QList<ChatMessage>& messages = view->messages();
        if (messages.isEmpty() || !messages.first().profiles)
            return std::nullopt;
        return resolveHatFromProfile(*messages.first().profiles).value_or(QStringLiteral("none"));
    };
    ASSERT_TRUE(waitUntil([&] { return hatOfFirst() == QStringLiteral("none"); }));
    // The list keeps each row's drawing until the row's stamp changes.
    const auto stampOfFirst = [&] {
        for (const ChatListRow& row : view->list().rows().oldestFirst())
            if (row.kind == ChatListRow::Kind::bubble)
                return row.stamp;
        // Zero stands for no message row at all; rows of other kinds, such as separators, are
        // passed over.
        return size_t(0);
    };
    // Taken only after the profile has arrived, as its arrival could change the stamp too and hide
    // a missing redraw for the hat.
    const size_t before = stampOfFirst();

    // The profile changes before the event is pushed. The event itself says nothing of a hat, so
    // the view has to fetch the profile again, and would get the old one if the order were
    // reversed.
    server->state().profiles[bob]["worn_hat_id"] = "top_hat";
    push({{"type", "member_updated"},
          {"server_id", "s1"},
          {"member", {{"user_id", bob}, {"roles", Json::array()}}}});
    EXPECT_TRUE(waitUntil([&] { return hatOfFirst() == QStringLiteral("top_hat"); }));
    EXPECT_NE(stampOfFirst(), before) << "the row is drawn again, wearing the hat";
}

// Live events change only the rows they touch; whatever they leave must be what building every
// row afresh draws: separators, author blocks, quotes, reactions and send states included.
TEST_F(ChatLiveEventsTest, RowsChangedOneByOneMatchEveryRowBuiltAfresh) {
    PeerUser& peer = connectedPeer();
    // These messages leave the view with older ones still to load when it opens, which the case of
    // the older page depends on.
    seed(130);
    const QString quoted = peer.post("c1", "to be quoted");
    const auto view = open("c1");
    // Describes each row by its key, stamp and highlight. The stamp changes with what the row
    // draws, so equal lists mean the same rows in the same order with the same look.
    const auto rowsShown = [&] {
        QStringList shown;
        for (const ChatListRow& row : view->list().rows())
            shown << QStringLiteral("%1 %2 %3").arg(row.key).arg(row.stamp).arg(row.highlighted);
        return shown;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Filled in by the reply case when it runs, so it has to outlive the list of cases. The other
    // acts use the quoted message in turn: it is answered, edited, reacted to and finally deleted,
    // each on top of the last.
    QString reply;
    const QList<Case> cases = {
        {"a new message", [&] { peer.post("c1", "hello"); }},
        {"an own message and its echo", [&] {
             // A failed ASSERT in this lambda leaves only the lambda, and the loop goes on with
             // the comparison.
             type("mine");
             ASSERT_TRUE(waitUntil([&] { return !view->messages().last().id.startsWith("temp_"); }));
         }},
        {"a reply", [&] {
             reply = peer.request("POST", "/channels/c1/messages", {{"content", "quoting"}, {"reply_to_id", quoted.toStdString()}})
                         .second.value("id", "")
                         .c_str();
         }},
        {"an edit of the quoted message", [&] { peer.request("PATCH", "/messages/" + quoted, {{"content", "quoted, edited"}}); }},
        {"a reaction", [&] { peer.request("PUT", "/messages/" + quoted + "/reactions", {{"emoji", "👍"}}); }},
        {"a delete", [&] { peer.request("DELETE", "/messages/" + quoted); }},
        {"an older page", [&] {
             const qsizetype before = view->messages().size();
             // Scrolls far beyond the oldest loaded row, which makes the view ask for an older
             // page. The wait needs both more messages and the end of loading, so the comparison
             // does not fall in the middle of the change.
             view->list().scrollBy(1e6);
             ASSERT_TRUE(waitUntil([&] { return view->messages().size() > before && !view->isLoadingOlder(); }));
         }},
        {"a message while scrolled up", [&] { peer.post("c1", "while away"); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.act();
        flush(view, peer);
        // Taken before the rebuild, so it holds the rows as the live events left them. The same
        // description taken after the rebuild must be equal.
        const QStringList changed = rowsShown();
        emit FriendStore::instance().changed(); // builds every row again
        EXPECT_EQ(changed, rowsShown());
    }
    // An empty id would mean that the reply was never posted, and the later cases would then have
    // compared rows without any quote.
    EXPECT_FALSE(reply.isEmpty());
}

// What moderators do through the community's routes reaches the open view as the events the
// server sends for it.
TEST_F(ChatLiveEventsTest, AModeratorsPinsAndTimeOutsReachTheOpenView) {
    PeerUser& moderator = connectedPeer();
    const std::string own = ownId();
    // The viewer's member record and the moderator's grants are in place before the routes are
    // called, since a time-out concerns a member and both acts need permission.
    community.state().members[own] = belmiq::testing::memberRecord(own);
    moderator.becomeMember(devserver::grant::all);
    const QString message = moderator.post("c1", "pin me");
    const auto view = open("c1");

    // Checking the status keeps a request the server refused apart from an event the view did not
    // follow.
    ASSERT_EQ(moderator.request("PUT", "/messages/" + message + "/pin").first, 200);
    ASSERT_EQ(moderator.request("POST", "/members/" + QString::fromStdString(own) + "/timeout",
                                {{"duration_seconds", 600}, {"reason", "spam"}}).first, 200);
    flush(view, moderator);
    EXPECT_TRUE(view->messages().first().isPinned);
    ASSERT_TRUE(view->myTimeout().has_value());
    // The reason was given in the request, so it has come through the server's event to the view
    // unchanged.
    EXPECT_EQ(view->myTimeout()->reason, "spam");

    ASSERT_EQ(moderator.request("DELETE", "/messages/" + message + "/pin").first, 200);
    ASSERT_EQ(moderator.request("DELETE", "/members/" + QString::fromStdString(own) + "/timeout").first, 200);
    flush(view, moderator);
    EXPECT_FALSE(view->messages().first().isPinned);
    EXPECT_FALSE(view->myTimeout().has_value());
}

} // namespace
