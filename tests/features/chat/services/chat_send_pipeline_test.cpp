/*
 * Follows messages from the composer through the send pipeline's queue to the server's store,
 * covering the send limit, refusals, retries, attachments, closing the view and the guest prompt.
 * A typed text either leaves the composer and becomes a pending row, or stays there when it cannot
 * go out. Rows then turn sent or failed, and a failed one can be queued again. Failures are
 * provoked by editing the server's state directly, so that state has to be put back before a retry
 * can succeed. Time for the send limit moves only when a test advances the clock.
 */
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/services/send_cooldown.h"
#include "features/chat/widgets/message_list_view.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::waitUntil;

namespace {

class ChatSendPipelineTest : public ChatViewServicesTest {
protected:
    // Settled: nothing pending any more and no request out.
    bool settled(const ChatView& view) {
        // Both conditions are needed: the queue must be idle and no row may still be pending.
        // Failed rows count as settled, so callers check the states or the stored texts
        // afterwards.
        return waitUntil([&] {
            return !view.sendPipeline().queue().isProcessing() &&
                   std::none_of(view.messages().cbegin(), view.messages().cend(),
                                [](const ChatMessage& message) { return message.isPending; });
        });
    }
    // The end lies ten minutes ahead by the system's time, not by the clock the tests advance.
    void timeOutOwnUser() {
        state().messages.timeouts[ownId()] = {
            {"until", QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs).toStdString()},
            {"reason", "calm down"}};
    }
};

TEST_F(ChatSendPipelineTest, TenSendsInTenSecondsGoOutAndTheEleventhKeepsItsTextUntilTheOldestIsOlder) {
    const auto view = open("c1");
    for (int i = 0; i < 10; ++i) {
        type(QStringLiteral("hello %1").arg(i));
        EXPECT_EQ(composerText(), QString()) << i;
        // The sends fall at 0, 100 and so on up to 900 ms, and the clock stands at 1000 when the
        // eleventh is typed. The oldest send leaves the ten-second window 9000 ms later, hence the
        // 9 seconds expected below.
        clock.advance(100);
    }
    type("one too many");
    EXPECT_EQ(view->sendCooldown().secondsLeft(), 9) << "the oldest send is a second old";
    EXPECT_EQ(composerText(), "one too many");
    // A refused send adds no row.
    EXPECT_EQ(view->messages().size(), 10);
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(sendRequests("c1"), 10);

    // The first send is exactly ten seconds old: it still counts.
    clock.advance(10000 - 1000);
    // Sends the text still in the composer, without typing it again.
    input->send();
    EXPECT_EQ(view->sendCooldown().secondsLeft(), 1) << "refused again: the countdown starts over";
    EXPECT_EQ(composerText(), "one too many");
    // A millisecond later it no longer does.
    clock.advance(1);
    input->send();
    // At 10001 ms the first send has dropped out of the window and nine remain, so there is room
    // for one more.
    EXPECT_EQ(composerText(), QString());
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(storedContents("c1").size(), 11);
    EXPECT_EQ(storedContents("c1").last(), "one too many");
}

TEST_F(ChatSendPipelineTest, WhatIsTypedAfterARefusedSendDoesNotRunOnIntoTheRefusedText) {
    const auto view = open("c1");
    // The clock stands still here, so all ten sends share one moment and the single advance of
    // 10001 ms below frees them together.
    for (int i = 0; i < 10; ++i)
        type(QStringLiteral("hello %1").arg(i));
    type("refused");
    ASSERT_GT(view->sendCooldown().secondsLeft(), 0);
    EXPECT_EQ(composerText(), "refused");
    EXPECT_EQ(input->field()->textCursor().selectedText(), "refused")
        << "kept, and held apart from what comes next";

    // Key presses go to the field itself, so the first letter replaces the selected text. Without
    // the selection the field would hold both texts run together.
    QTest::keyClicks(input->field(), "later");
    EXPECT_EQ(composerText(), "later");
    clock.advance(10001);
    input->send();
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(storedContents("c1").last(), "later");
}

TEST_F(ChatSendPipelineTest, ATimeOutFailsTheQueueBehindItAndAFailedMessageCanBeSentAgain) {
    const auto view = open("c1");
    // The timeout is set after the view has opened, and the first message is the only request sent
    // before myTimeout() is checked.
    timeOutOwnUser();
    type("first");
    type("second");
    type("third");
    EXPECT_EQ(statesOf(view->messages()), QStringList({"pending", "pending", "pending"}));
    ASSERT_TRUE(settled(*view));
    // One request: nothing behind the refused one was tried.
    EXPECT_EQ(sendRequests("c1"), 1);
    EXPECT_EQ(statesOf(view->messages()), QStringList({"failed", "failed", "failed"}));
    ASSERT_TRUE(view->myTimeout().has_value());
    EXPECT_EQ(view->myTimeout()->reason, "calm down");

    state().messages.timeouts = Json::object();
    const QString second = view->messages()[1].id;
    // Only the middle message is retried. Its row keeps its place between the two failed ones, and
    // those stay failed.
    view->sendPipeline().retry(second);
    EXPECT_EQ(statesOf(view->messages()), QStringList({"failed", "pending", "failed"}));
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(storedContents("c1"), QStringList{"second"});
    // A retry of a message that is not among the failed ones does nothing.
    view->sendPipeline().retry(second);
    view->sendPipeline().retry("m-unknown");
    // Checked without waiting: had either call queued something, the queue would be busy at this
    // point.
    EXPECT_FALSE(view->sendPipeline().queue().isProcessing());
    // The refused first message and the retried second one make two requests.
    EXPECT_EQ(sendRequests("c1"), 2);
}

TEST_F(ChatSendPipelineTest, AFailedSendThatContinuesTheOwnBlockShowsItsRetryWhichSendsItAgain) {
    const auto view = open("c1");
    type("first words");
    ASSERT_TRUE(settled(*view));
    // The channel is gone for a moment: the next send, right under the first, fails.
    Json& channelList = state().channels.channels;
    // A copy, while channelList refers to the server's own list. A reference here would be emptied
    // together with it, and nothing would be left to restore.
    const Json kept = channelList;
    channelList = Json::array();
    type("second words");
    ASSERT_TRUE(settled(*view));
    ASSERT_EQ(statesOf(view->messages()), QStringList({"sent", "failed"}));
    channelList = kept;

    const QString failedId = view->messages().last().id;
    MessageListView& list = view->list();
    const auto row = std::find_if(list.rows().cbegin(), list.rows().cend(),
                                  [&](const ChatListRow& candidate) { return candidate.key == failedId; });
    ASSERT_NE(row, list.rows().cend());
    // Without a header the row is drawn differently from the first of a block, and that is the
    // case in which the retry has to stay reachable.
    ASSERT_FALSE(row->showHeader) << "the failed send continues the block under the first";
    const std::optional<QRect> content = list.contentRect(failedId);
    ASSERT_TRUE(content);
    std::optional<QPoint> retry;
    // Looks for the retry mark by asking the renderer what lies under points two pixels apart, row
    // by row, and stops at the first hit. The test therefore does not depend on where the mark is
    // drawn.
    for (int y = content->top(); y <= content->bottom() && !retry; y += 2)
        for (int x = content->left(); x <= content->right() && !retry; x += 2)
            if (const std::optional<RowHit> hit = list.renderer().hitTest(*row, *content, QPoint(x, y));
                hit && hit->target == RowHit::Target::retry)
                retry = QPoint(x, y);
    ASSERT_TRUE(retry) << "the continued row carries the failed mark with its retry";

    QTest::mouseClick(&list, Qt::LeftButton, {}, *retry);
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(storedContents("c1"), QStringList({"first words", "second words"}));
    // Still two rows: the retry turned the failed row into a sent one and added no new row.
    EXPECT_EQ(statesOf(view->messages()), QStringList({"sent", "sent"}));
}

TEST_F(ChatSendPipelineTest, ARetriedMessageGoesAfterEverythingAlreadyQueued) {
    const auto view = open("c1");
    // The channel is gone for a moment: its send fails.
    Json& channelList = state().channels.channels;
    const Json kept = channelList;
    Json without = Json::array();
    for (const Json& channel : kept)
        if (channel.value("id", "") != "c1")
            without.push_back(channel);
    // Only c1 is taken out; the other channels stay in the list.
    channelList = without;
    type("lost and found");
    ASSERT_TRUE(settled(*view));
    ASSERT_EQ(statesOf(view->messages()), QStringList{"failed"});
    const QString failed = view->messages().first().id;
    EXPECT_TRUE(view->sendPipeline().canRetry(failed));

    channelList = kept;
    type("second");
    type("third");
    // Nothing is awaited after typing the two texts, so they are still in the queue when the retry
    // joins it. The failed row stands first in the view, yet its text is stored last.
    view->sendPipeline().retry(failed);
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(storedContents("c1"), QStringList({"second", "third", "lost and found"}));
}

TEST_F(ChatSendPipelineTest, ATextThatCannotGoOutStaysInTheComposer) {
    struct Case {
        const char* name;
        std::function<void(ChatView&)> arrange;
        QString notice;
    };
    QWidget window;
    window.resize(800, 600);
    TransientNoticeHost notices(&window);
    window.show();
    // The second case clears the session's tokens and the loop does not bring them back, so a case
    // added after it would run signed out.
    const QList<Case> cases = {
        {"an upload still runs",
         [](ChatView& view) {
             view.attachments().addPasted(belmiq::testing::pngBytes(), "clipboard_image.png");
             // A failed ASSERT leaves only this lambda; the rest of the case still runs.
             ASSERT_TRUE(view.attachments().isUploading());
         },
         "Please wait for upload to finish"},
        {"the session ended", [this](ChatView&) { QCoro::waitFor(tokens->clearTokens()); }, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto view = open("c1");
        // Clears the notice of the previous case, which would otherwise be read as this one's.
        notices.dismiss();
        // The reply has to survive together with the text, which the visible reply bar shows
        // below.
        input->setReply(ComposerReply{"m-1", "Bob", "hi"});
        test.arrange(*view);
        type("keep me");
        EXPECT_EQ(composerText(), "keep me");
        EXPECT_TRUE(view->messages().isEmpty());
        EXPECT_FALSE(view->sendPipeline().queue().isProcessing());
        EXPECT_TRUE(input->findChild<QWidget*>("composer_reply_bar")->isVisibleTo(input));
        EXPECT_EQ(notices.isShowing() ? notices.text() : QString(), test.notice);
    }
    EXPECT_EQ(sendRequests("c1"), 0);
}

TEST_F(ChatSendPipelineTest, AttachmentsGoFirstWithTheReplyAndTheTextLast) {
    const QString replied = addPeer("bob@example.com").post("c1", "question");
    const auto view = open("c1");
    input->setReply(ComposerReply{replied, "Bob", "question"});
    view->attachments().attachGif("https://cdn.example/a.gif");
    QTemporaryDir folder;
    const QString song = folder.filePath("song.ogg");
    ASSERT_TRUE(belmiq::testing::writeTestFile(song, "OggS-not-really"));
    QCoro::waitFor(view->attachments().stagePicked({song}));
    // The text must wait for the uploads, because a send during an upload is refused and stays in
    // the composer.
    ASSERT_TRUE(waitUntil([&] { return !view->attachments().isUploading(); }));
    ASSERT_EQ(view->attachments().pending().size(), 2);
    type("  and the answer  ");
    EXPECT_EQ(composerText(), QString());
    EXPECT_FALSE(input->findChild<QWidget*>("composer_reply_bar")->isVisibleTo(input));
    // Skips Bob's question, which was posted before the view opened and is its first row.
    const QList<ChatMessage> rows = view->messages().mid(1);
    ASSERT_EQ(contentsOf(rows), QStringList({"[Image]", "[Audio]", "and the answer"}));
    // One send became three messages, and only the first carries the reply.
    EXPECT_EQ(rows[0].replyToId, replied);
    EXPECT_EQ(rows[1].replyToId, std::nullopt);
    EXPECT_EQ(rows[2].replyToId, std::nullopt);
    EXPECT_TRUE(view->attachments().pending().isEmpty());
    ASSERT_TRUE(settled(*view));
    EXPECT_EQ(storedContents("c1"), QStringList({"question", "[Image]", "[Audio]", "and the answer"}));
}

TEST_F(ChatSendPipelineTest, ClosingTheChannelMarksTheWaitingSendsFailedInItsCache) {
    auto view = open("c1");
    type("in flight");
    type("waiting one");
    type("waiting two");
    int drawnWhileClosing = 0;
    QObject::connect(view.get(), &ChatView::rebuilt, [&] { ++drawnWhileClosing; });
    // Destroys the view while the first request is out and two texts still wait behind it.
    view.reset();
    EXPECT_EQ(drawnWhileClosing, 0) << "the rows are not built again while the view goes";
    ASSERT_TRUE(waitUntil([] {
        return ChannelMessagesCache::instance().of("c1").value().value_or(QList<ChatMessage>()).size() == 3;
    }));
    const QList<ChatMessage> cached = *ChannelMessagesCache::instance().of("c1").value();
    EXPECT_EQ(contentsOf(cached), QStringList({"in flight", "waiting one", "waiting two"}));
    // The first request had already left, so its outcome is open and it stays pending. The other
    // two were never sent, so they can be marked failed.
    EXPECT_EQ(statesOf(cached), QStringList({"pending", "failed", "failed"}));
    ASSERT_TRUE(waitUntil([&] { return storedContents("c1").size() == 1; }));

    // Opened again: the refresh brings the sent one and keeps the failed texts; the old
    // view's pending copy goes, since nobody settles it any more.
    const auto again = open("c1");
    // Three rows alone are not enough, since the cached copy has three as well; the first must
    // also have stopped pending.
    ASSERT_TRUE(
        waitUntil([&] { return again->messages().size() == 3 && !again->messages().first().isPending; }));
    EXPECT_EQ(contentsOf(again->messages()), QStringList({"in flight", "waiting one", "waiting two"}));
    EXPECT_EQ(statesOf(again->messages()), QStringList({"sent", "failed", "failed"}));
    // Opening the channel again does not send the failed texts by itself.
    EXPECT_EQ(sendRequests("c1"), 1);
}

TEST_F(ChatSendPipelineTest, AGuestIsAskedToKeepTheirAccountOnceAtTheTenthSend) {
    const Json guest = server->auth().signInGuest();
    QCoro::waitFor(
        tokens->setTokens(jsonToQString(guest["access_token"]), jsonToQString(guest["refresh_token"])));
    ASSERT_TRUE(tokens->isGuest());
    // Starts the stored count at 8, so the next two sends are the ninth and the tenth.
    preferences->setInt("guest_messages_sent", 8);
    const auto view = open("c1");
    QSignalSpy prompts(&view->sendPipeline(), &ChatSendPipeline::guestUpgradePromptRequested);
    type("ninth");
    EXPECT_EQ(prompts.count(), 0);
    type("tenth");
    EXPECT_EQ(prompts.count(), 1);
    EXPECT_EQ(preferences->getBool("guest_upgrade_prompted_messages"), true);
    type("eleventh");
    EXPECT_EQ(prompts.count(), 1);
    // The count stays at 10 after the eleventh send: once the prompt has been shown, sends are no
    // longer counted.
    EXPECT_EQ(preferences->getInt("guest_messages_sent"), 10);
    ASSERT_TRUE(settled(*view));
}

} // namespace
