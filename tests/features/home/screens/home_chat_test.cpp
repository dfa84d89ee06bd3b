/*
 * Drives the chat of a signed-in home window with key, mouse, tooltip and drop events and checks
 * both what the widgets show and what is stored. Where a test needs particular messages, blocks or
 * threads at the start, it puts them on the test server before `showHome()`, so that the first
 * load finds them. Effects that go through the server are waited for with `waitUntil`, while
 * effects that must be immediate are checked on the next line. A `PeerUser` stands for somebody
 * else writing to the same server.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/cache/cache_manager.h"
#include "core/l10n/translations.h"
#include "core/services/read_state_service.h"
#include "core/utils/platform/open_link.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/widgets/message_list_view.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class HomeChatTest : public belmiq::testing::SignedInHomeTest {
protected:
    void TearDown() override {
        // A test's launcher may capture that test's locals by reference, so it must not stay set
        // after the test.
        setExternalLinkLauncher(nullptr);
        SignedInHomeTest::TearDown();
    }

    // A point of the message's row in the list where the list's renderer reports a hit that `wanted` takes.
    static std::optional<QPoint> pointOf(MessageListView& list, const QString& messageId,
                                         const std::function<bool(const RowHit&)>& wanted) {
        const std::optional<QRect> content = list.contentRect(messageId);
        // Without a rectangle for the message there is nothing to probe; callers assert on the
        // empty result before clicking.
        if (!content)
            return std::nullopt;
        for (const ChatListRow& row : list.rows()) {
            if (row.key != messageId)
                continue;
            // Probes every second pixel in both directions, row by row from the top left, so a
            // target at least two pixels wide and high is not stepped over. The point returned is
            // the topmost match, and the leftmost in that line.
            for (int y = content->top(); y <= content->bottom(); y += 2)
                for (int x = content->left(); x <= content->right(); x += 2)
                    if (const auto hit = list.renderer().hitTest(row, *content, QPoint(x, y));
                        hit && wanted(*hit))
                        return QPoint(x, y);
        }
        return std::nullopt;
    }
    // Shorthand for targets that their kind alone identifies; the other form also lets a caller
    // look at a hit's details, such as its tooltip.
    static std::optional<QPoint> pointOf(MessageListView& list, const QString& messageId, RowHit::Target target) {
        return pointOf(list, messageId, [target](const RowHit& hit) { return hit.target == target; });
    }
};

} // namespace

TEST_F(HomeChatTest, TheUnsentTextOfEachChannelComesBackWhenItIsOpenedAgain) {
    ChatView* general = showHome();
    ASSERT_NE(general, nullptr);
    ComposerField* field = composerOf(general);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("half a thought"));

    selectChannel("c3"); // before the save's pause is over
    ChatView* random = chatOf("c3");
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(composerOf(random)->toPlainText(), "") << "each channel keeps its own draft";
    // The key is made of user, server and channel, so neither another account nor another channel
    // shares the draft.
    EXPECT_EQ(preferences.getString("draft@" + userId + ":ch:s1:c1"), "half a thought")
        << "leaving the channel writes the pending draft at once";

    selectChannel("c1");
    // The view is asked for again, because the pointer from before the two switches need not be
    // the one shown now.
    general = chatOf("c1");
    ASSERT_NE(general, nullptr);
    field = composerOf(general);
    EXPECT_EQ(field->toPlainText(), "half a thought");
    EXPECT_EQ(field->textCursor().position(), QStringLiteral("half a thought").size()) << "the caret at its end";

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return field->toPlainText().isEmpty(); })) << "sent";
    // No stored entry may be left at all; an empty string under the key would fail too.
    EXPECT_FALSE(preferences.getString("draft@" + userId + ":ch:s1:c1")) << "a sent text is no draft";
}

TEST_F(HomeChatTest, WhatTheUserSendsShowsTheirOwnProfileAtOnce) {
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    // Sending before the profile is cached would leave the new row without a profile to show.
    ASSERT_TRUE(waitUntil([&] { return CacheManager::instance().users.get(userId).has_value(); }))
        << "the open chat puts the user's own profile into the profile cache";
    ComposerField* field = composerOf(chat);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("mine"));
    QTest::keyClick(field, Qt::Key_Return);
    // There is no wait after the Return key: the row has to be in the list by the time the key
    // event has been handled.
    ASSERT_FALSE(chat->messages().isEmpty());
    // A copy, so the checks below still see the temporary row if the list changes.
    const ChatMessage sent = chat->messages().last();
    EXPECT_TRUE(sent.id.startsWith("temp_")) << "the optimistic row, before the server answered";
    ASSERT_TRUE(sent.profiles);
    EXPECT_EQ(jsonToQString((*sent.profiles)["id"]), userId);
}

TEST_F(HomeChatTest, ClicksOnAMessageDoWhatTheyShow) {
    const QString quoted = seedMessage("c1", "the original words");
    const QString linked = seedMessage("c1", "read https://example.com/page please");
    const QString reply = seedMessage("c1", "agreed", {{"reply_to_id", quoted}});
    // A roll of two dice plus one: 3 + 4 + 1 = 8, the total at the end of the text.
    const QString rolled = seedMessage("c1", "::roll:2d6+1:[3,4]:8::");
    QStringList opened;
    // Notes the address instead of starting a browser.
    setExternalLinkLauncher([&opened](QUrl url) -> QCoro::Task<bool> {
        opened << url.toString();
        co_return true;
    });
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    MessageListView& list = chat->list();

    const std::optional<QPoint> link = pointOf(list, linked, RowHit::Target::link);
    ASSERT_TRUE(link);
    QTest::mouseClick(&list, Qt::LeftButton, {}, *link);
    EXPECT_TRUE(waitUntil([&] { return opened == QStringList{"https://example.com/page"}; }))
        << "a web link opens outside the app";

    const std::optional<QPoint> quote = pointOf(list, reply, RowHit::Target::replyQuote);
    ASSERT_TRUE(quote);
    QTest::mouseClick(&list, Qt::LeftButton, {}, *quote);
    EXPECT_TRUE(waitUntil([&] { return chat->highlightedId() == quoted; })) << "a quote jumps to its message";

    // The chip is found by the dice in its tooltip rather than by a target kind.
    const std::optional<QPoint> chip =
        pointOf(list, rolled, [](const RowHit& hit) { return hit.tooltip.contains("[3, 4]"); });
    ASSERT_TRUE(chip);
    // The tooltip event is sent directly, so the test does not depend on how long the pointer has
    // to rest.
    QHelpEvent rest(QEvent::ToolTip, *chip, list.mapToGlobal(*chip));
    QCoreApplication::sendEvent(&list, &rest);
    EXPECT_EQ(QToolTip::text(), "[3, 4] +1") << "resting on a roll chip shows its breakdown";
}

// The count of "c3" runs on through the test because that channel is never opened: 1 with the list
// shown, 2 while home is shown, 3 and 4 in the narrow window. A message counted by both the list
// and the shell would put it one too high.
TEST_F(HomeChatTest, EachMessageCountsOnceWhereverTheChannelListIs) {
    ASSERT_NE(showHome(), nullptr);
    belmiq::testing::PeerUser peer(coreServer(), coreServer(), QStringLiteral("peer.%1@example.com").arg(userId));
    ReadStateService& reads = ReadStateService::instance();
    // After the count arrived, a second count would follow within a few turns of the loop.
    const auto countsSettleAt = [&reads](const QString& channelId, int expected) {
        // Waits for at least the expected count, then lets the second wait run out on a condition
        // that is never true. A double count is therefore returned as a number above `expected`
        // instead of being missed.
        waitUntil([&] { return reads.getUnreadCount(channelId) >= expected; });
        waitUntil([] { return false; }, 200);
        return reads.getUnreadCount(channelId);
    };

    peer.post("c3", "beside the open channel");
    EXPECT_EQ(countsSettleAt("c3", 1), 1) << "the channel list counts on a wide window";

    home().leftPanelActions().goHome();
    peer.post("c3", "while home is shown");
    EXPECT_EQ(countsSettleAt("c3", 2), 2) << "the shell counts while the list is off screen";

    // Back from home to the server, so that "c1" is the open chat again for the narrow part.
    QCoro::waitFor(home().connection().openServer(*home().state().serverById("s1")));
    ASSERT_NE(chatOf("c1"), nullptr);
    gate->resize(800, 800);
    // The resize takes effect through the home state; posting before the flag is set would still
    // test the wide layout.
    ASSERT_TRUE(waitUntil([&] { return home().state().data().narrowLayout; }));
    peer.post("c3", "in a narrow window");
    EXPECT_EQ(countsSettleAt("c3", 3), 3) << "the drawer with the list is closed";
    peer.post("c1", "in the chat on show");
    peer.post("c3", "after it"); // comes on the same socket, so it is counted later
    EXPECT_EQ(countsSettleAt("c3", 4), 4);
    EXPECT_EQ(reads.getUnreadCount("c1"), 0) << "the channel being read counts nothing";
}

TEST_F(HomeChatTest, MessagesOfBlockedPeopleAreFoldedAway) {
    belmiq::testing::PeerUser blocked(coreServer(), coreServer(), QStringLiteral("blocked.%1@example.com").arg(userId));
    const QString hidden = blocked.post("c1", "words to hide");
    // Waits for the server's reply before the home window is opened, so the block is already in
    // place when the messages are loaded.
    QCoro::waitFor(ApiConfig::instance().coreApi()->post("/friends/block", Json{{"user_id", blocked.userId()}}));
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        const NewestFirstRows& rows = chat->list().rows();
        // The row stays in the list under the message's own id and only its kind differs, so a
        // list that simply dropped the message would fail.
        return std::any_of(rows.begin(), rows.end(), [&](const ChatListRow& row) {
            return row.key == hidden && row.kind == ChatListRow::Kind::blocked;
        });
    }));
}

TEST_F(HomeChatTest, AThreadIsTitledAfterItsParentChannel) {
    // A thread is a channel entry with a `parent_channel_id`. It is added before the home window
    // opens so that it is there when the channels are loaded.
    coreServer().community().channels.channels.push_back({{"id", "t1"},
                                                          {"server_id", "s1"},
                                                          {"name", "plans"},
                                                          {"type", "text"},
                                                          {"visibility", "public"},
                                                          {"parent_channel_id", "c1"},
                                                          {"position", 9},
                                                          {"category_id", nullptr},
                                                          {"topic", ""}});
    ASSERT_NE(showHome(), nullptr);
    gate->resize(800, 800); // the app bar carries the title on a narrow window
    selectChannel("t1");
    auto* title = home().findChild<QLabel*>("home_app_bar_title");
    ASSERT_NE(title, nullptr);
    // The title joins the name of the parent "c1" with the thread's own name.
    EXPECT_TRUE(waitUntil([&] { return title->text() == "general > plans"; })) << title->text().toStdString();
}

TEST_F(HomeChatTest, ALanguageChosenWhileTheChatIsOpenShowsAtOnce) {
    ChatView* chat = showHome();
    ASSERT_NE(chat, nullptr);
    auto* input = chat->findChild<MessageInput*>("channel_composer");
    auto* options = home().findChild<QWidget*>("server_options");
    ASSERT_NE(options, nullptr);

    // The checks after this call do not wait, so the open widgets must have taken the new texts by
    // the time it returns.
    l10n::setCurrentLanguage("de");
    EXPECT_EQ(input->field()->placeholderText(), "Schreib eine Nachricht...");
    EXPECT_EQ(input->findChild<QWidget*>("composer_send")->toolTip(), "Senden");
    EXPECT_EQ(chat->findChild<QLabel*>("messages_load_failed")->text(),
              "Nachrichten konnten nicht geladen werden. Die Liste zeigt, was zuvor geladen wurde.");
    EXPECT_EQ(options->toolTip(), "Serveroptionen");
    EXPECT_EQ(centre().chatView(), chat) << "the texts change in place; nothing typed is lost";
    // The language holds for the whole process, so it is put back for the tests that follow. The
    // checks before this are all `EXPECT`s, which do not end the test early when they fail.
    l10n::setCurrentLanguage("en");
}

TEST_F(HomeChatTest, AFileDroppedOnTheWindowWaitsInTheOpenChannelsComposer) {
    ChatView* general = showHome();
    ASSERT_NE(general, nullptr);
    QTemporaryDir folder;
    const QString path = folder.filePath("notes.txt");
    {
        // The inner block closes the file, so its contents are written out before anything is
        // dropped.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("minutes");
    }
    const auto dropOnHome = [&] {
        // Lives on the stack for both events; `sendEvent` delivers each one before it returns, but
        // the data must not be used after this lambda ends.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = home().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&home(), &enter);
        const auto* target = home().findChild<QWidget*>("window_drop_target");
        // Read between the two events, while the drag is still over the window.
        const bool overlay = target && target->isVisible();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&home(), &drop);
        return overlay;
    };
    EXPECT_TRUE(dropOnHome()) << "the overlay invites the drop";
    ASSERT_TRUE(waitUntil([&] { return general->attachments().pending().size() == 1; }));
    EXPECT_EQ(general->attachments().pending()[0].name, "notes.txt");

    // Another channel on screen takes the next drop.
    selectChannel("c3");
    ChatView* random = chatOf("c3");
    ASSERT_NE(random, nullptr);
    dropOnHome();
    ASSERT_TRUE(waitUntil([&] { return random->attachments().pending().size() == 1; }));
    // A pending attachment is listed before its upload is over, so the address is read only after
    // uploading has ended.
    ASSERT_TRUE(waitUntil([&] { return !random->attachments().isUploading(); }));
    // "/attachments/" is 13 characters long. A missing address becomes an empty string and fails
    // the comparison rather than the access.
    EXPECT_EQ(random->attachments().pending()[0].uploadedUrl.value_or(QString()).left(13), "/attachments/");
}
