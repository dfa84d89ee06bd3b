/*
 * Drives conversation views the way a user does and checks the result in the view's own messages,
 * in the server's store and in the partner's view. The helpers build on one another: press relies
 * on hover to bring the action bar over a message, and answer relies on shownDialog to find the
 * question a press raised. Mouse work needs a view from shownView, which also sets up the notice
 * host the failure checks read; tests of the separator and the sound get by with openView. The
 * session of the acting user must be current before an action, since opening another user's view
 * switches it.
 */
#include "core/services/pending_share_inbox.h"
#include "core/utils/transient_notice.h"
#include "features/chat/widgets/actions/message_action_bar.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/direct_messages/widgets/dm_message_actions.h"
#include "tests/features/direct_messages/dm_view_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;
using A = MessageAction;

namespace {

// The actions on a conversation's messages as the user reaches them: the hover bar over a
// message, the composer, the list's quotes and its scrolling.
class DmViewActionsTest : public belmiq::testing::DmViewTest {
protected:
    // The inbox is one instance for the whole process, so a forward left in it would still be
    // current when the next test starts.
    void TearDown() override {
        PendingShareInbox::instance().clear();
        DmViewTest::TearDown();
    }
    // Needed wherever the test moves the mouse: the window has to be exposed before pointer events
    // and row positions can be relied on. It also points `notices` at a host for this view,
    // replacing the one from an earlier call.
    std::unique_ptr<DmView> shownView(belmiq::testing::DmUser& user, belmiq::testing::DmUser& other,
                                      qint64 unread = 0) {
        std::unique_ptr<DmView> view = openView(user, other, unread);
        view->show();
        notices = new TransientNoticeHost(view.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    // Returns null when the bar does not reach the message before the wait runs out. The outcome
    // of the wait itself is ignored because over() is asked once more at the end.
    MessageActionBar* hover(DmView& view, const QString& id) {
        MessageActionBar* bar = view.actions().actionBar();
        const auto over = [&] { return bar->isVisible() && bar->messageId() == id; };
        // A strip that just came or went (the edit bar) leaves the list's new size pending until
        // the loop turns: the pointer aims again at where the message stands until it is over it.
        waitUntil([&] {
            // No rectangle means the list cannot place the message yet; returning false lets the
            // wait try again.
            const std::optional<QRect> box = view.list()->contentRect(id);
            if (!box)
                return false;
            // Two moves: one to the same place as the last would not reach the list.
            QTest::mouseMove(view.list(), box->center() + QPoint(3, 0));
            QTest::mouseMove(view.list(), box->center());
            return over();
        });
        return over() ? bar : nullptr;
    }
    // The ASSERT macros need a void function, and a failure leaves only this helper: the calling
    // test carries on with its next line. The button is checked before the click because the bar
    // offers different actions for different messages.
    void press(DmView& view, const QString& id, A action) {
        MessageActionBar* bar = hover(view, id);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->button(action)) << messageActionName(action).toStdString();
        QTest::mouseClick(bar->button(action), Qt::LeftButton);
    }
    // The dialog is raised by the view and not handed back, so it is looked for by object name
    // among the visible top-level widgets. The QPointer becomes null if the dialog is destroyed
    // later, and the result is null when none appears in time.
    QPointer<QDialog> shownDialog(const QString& name) {
        QDialog* found = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == name && widget->isVisible())
                    found = qobject_cast<QDialog*>(widget);
            return found != nullptr;
        });
        return found;
    }
    void answer(const QString& dialog, const QString& button) {
        QPointer<QDialog> asked = shownDialog(dialog);
        ASSERT_TRUE(asked) << dialog.toStdString();
        auto* pressed = asked->findChild<QAbstractButton*>(button);
        ASSERT_TRUE(pressed) << button.toStdString();
        QTest::mouseClick(pressed, Qt::LeftButton);
    }
    // Null when the view has no such message. The pointer leads into the view's own list, so look
    // the message up again after each change instead of keeping it.
    const DmMessage* shown(DmView& view, const QString& id) {
        for (const DmMessage& message : view.messages())
            if (message.id == id)
                return &message;
        return nullptr;
    }
    // Plain messages stored straight on the server, one a minute, `from` sending each.
    void seed(int count, belmiq::testing::DmUser& from, const QString& prefix = QStringLiteral("m")) {
        // Indexing creates the list if the conversation has none yet. Message i is stamped i
        // minutes after midnight, so i = 75 becomes 01:15, and a higher number in the id means a
        // newer message.
        QList<Json>& stored = server.account().dm.messages[conversation];
        for (int i = 0; i < count; ++i)
            stored.append(Json{{"id", (prefix + QString::number(i)).toStdString()},
                               {"conversation_id", conversation.toStdString()},
                               {"sender_id", from.id().toStdString()},
                               {"content", QStringLiteral("note %1").arg(i).toStdString()},
                               {"created_at", QStringLiteral("2026-01-01T%1:%2:00.000Z")
                                                  .arg(i / 60, 2, 10, QLatin1Char('0'))
                                                  .arg(i % 60, 2, 10, QLatin1Char('0'))
                                                  .toStdString()}});
    }
    // Pending messages are skipped, so call this after settles. The first match wins when two
    // messages share a text, and an empty string means there was none.
    QString sentId(DmView& view, const QString& content) {
        for (const DmMessage& message : view.messages())
            if (message.content == content && !message.isPending)
                return message.id;
        return {};
    }
    // An empty string stands both for a message the server does not hold and for one with empty
    // content.
    QString storedContent(const QString& id) {
        for (const Json& message : server.account().dm.messages.value(conversation))
            if (jsonToQString(message.value("id", Json(""))) == id)
                return jsonToQString(message.value("content", Json("")));
        return {};
    }

    // Not owned here; null until shownView has run.
    TransientNoticeHost* notices = nullptr;
};

} // namespace

TEST_F(DmViewActionsTest, AnOwnMessageIsEditedInTheComposerAndTheOtherSideSeesTheEdit) {
    aliceView = shownView(alice, bob);
    bobView = openView(bob, alice);
    type(alice, *aliceView, "frist draft");
    ASSERT_TRUE(settles(*aliceView));
    const QString id = sentId(*aliceView, "frist draft");
    // Bob's view must hold the message before the edit, so that the later check sees a live change
    // and not a first load.
    ASSERT_TRUE(waitUntil([&] { return bobView->messages().size() == 1; }));

    ComposerField* field = aliceView->composer()->field();
    // Text already in the field has to survive the edit: it gives way to the message's content and
    // is expected back once the edit is done.
    field->setText(QStringLiteral("half typed"));
    alice.device->use();
    press(*aliceView, id, A::edit);
    EXPECT_EQ(aliceView->actions().editingId(), id);
    EXPECT_EQ(field->text(), "frist draft");
    field->setText(QStringLiteral("first draft"));
    aliceView->composer()->send();
    // Checked without a wait, so the new text has to be in place as soon as send returns. The
    // server and Bob's view are given time to follow.
    EXPECT_EQ(shown(*aliceView, id)->content, "first draft") << "the edit shows at once";
    EXPECT_FALSE(aliceView->actions().editingId());
    ASSERT_TRUE(waitUntil([&] { return storedContent(id) != "frist draft"; }));
    EXPECT_TRUE(waitUntil([&] { return bobView->messages().value(0).content == "first draft"; }))
        << "the partner's view takes the edit live";
    EXPECT_TRUE(waitUntil([&] { return field->text() == "half typed"; })) << "what was typed before comes back";
    EXPECT_TRUE(shown(*aliceView, id)->editedAt.has_value());

    // Up on an empty composer edits the newest own message, which hides its bar; the edit bar's
    // close gives it up.
    field->clear();
    // The bar is brought up first, otherwise finding it hidden after the key press would prove
    // nothing.
    ASSERT_TRUE(hover(*aliceView, id));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(aliceView->actions().editingId(), id);
    EXPECT_FALSE(aliceView->actions().actionBar()->isVisible());
    aliceView->actions().cancelEditing();
    EXPECT_FALSE(aliceView->actions().editingId());
    // The field was empty when this edit began, so giving it up leaves it empty again.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(hover(*aliceView, id)) << "a move over the message brings its bar back";

    // An edit the server cannot take puts the message back as it was and says so.
    server.account().dm.messages[conversation].clear();
    press(*aliceView, id, A::edit);
    field->setText(QStringLiteral("lost edit"));
    aliceView->composer()->send();
    EXPECT_TRUE(waitUntil([&] { return notices->isShowing(); }));
    EXPECT_EQ(notices->text(), l10n::tr("action_failed"));
    EXPECT_EQ(shown(*aliceView, id)->content, "first draft");
}

TEST_F(DmViewActionsTest, OnlyOwnMessagesOfferEditAndDeleteAndADeleteAsksFirst) {
    type(alice, *(aliceView = shownView(alice, bob)), "mine");
    ASSERT_TRUE(settles(*aliceView));
    ASSERT_TRUE(send(bob, "theirs").ok());
    ASSERT_TRUE(waitUntil([&] { return aliceView->messages().size() == 2; }));
    bobView = openView(bob, alice);
    const QString mine = sentId(*aliceView, "mine");
    const QString theirs = sentId(*aliceView, "theirs");

    struct Case {
        QString id;
        QList<A> entries;
    };
    // The lists are compared whole, so an extra entry or a different order fails as well as a
    // missing one.
    for (const Case& c : {Case{mine, {A::react, A::reply, A::forward, A::edit, A::remove}},
                          Case{theirs, {A::react, A::reply, A::forward}}}) {
        MessageActionBar* bar = hover(*aliceView, c.id);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->entries(), c.entries) << "nobody pins, threads or reports in a conversation";
    }

    // Opening Bob's view made his session current, so Alice's is put back before she deletes.
    alice.device->use();
    press(*aliceView, mine, A::remove);
    // Cancelling first shows that pressing remove does nothing by itself; the second round then
    // confirms.
    answer("delete_message_dialog", "delete_message_cancel");
    EXPECT_FALSE(shown(*aliceView, mine)->deletedAt);
    press(*aliceView, mine, A::remove);
    answer("delete_message_dialog", "delete_message_confirm");
    // A deleted message stays in the list with deletedAt set and its content emptied, which is why
    // it can still be looked up by id.
    ASSERT_TRUE(waitUntil([&] { return shown(*aliceView, mine)->deletedAt.has_value(); }));
    EXPECT_TRUE(shown(*aliceView, mine)->content.isEmpty());
    EXPECT_TRUE(waitUntil([&] {
        const DmMessage* there = shown(*bobView, mine);
        return there && there->deletedAt;
    })) << "the partner sees it go";
}

TEST_F(DmViewActionsTest, ARefusedDeleteKeepsTheMessageAndSaysSo) {
    type(alice, *(aliceView = shownView(alice, bob)), "keep me");
    ASSERT_TRUE(settles(*aliceView));
    const QString id = sentId(*aliceView, "keep me");
    server.account().dm.messages[conversation].clear();
    alice.device->use();
    press(*aliceView, id, A::remove);
    answer("delete_message_dialog", "delete_message_confirm");
    // The notice is awaited first because it marks the failure as handled. Checked any earlier, an
    // untouched message could just mean the answer had not come yet.
    EXPECT_TRUE(waitUntil([&] { return notices->isShowing(); }));
    EXPECT_EQ(notices->text(), l10n::tr("action_failed"));
    EXPECT_FALSE(shown(*aliceView, id)->deletedAt);
    EXPECT_EQ(shown(*aliceView, id)->content, "keep me");
}

TEST_F(DmViewActionsTest, AReplyCarriesItsTargetAndAForwardGoesToTheShareInbox) {
    // Sent before Alice's view opens, so the question is part of the first load and can be looked
    // up at once.
    ASSERT_TRUE(send(bob, "lunch at noon?").ok());
    aliceView = shownView(alice, bob);
    const QString question = sentId(*aliceView, "lunch at noon?");
    alice.device->use();
    press(*aliceView, question, A::reply);
    ASSERT_TRUE(aliceView->composer()->reply());
    EXPECT_EQ(aliceView->composer()->reply()->messageId, question);
    EXPECT_EQ(aliceView->composer()->reply()->authorName, aliceView->partnerName());
    aliceView->composer()->field()->setText(QStringLiteral("yes"));
    aliceView->composer()->send();
    ASSERT_TRUE(settles(*aliceView));
    // Messages run from oldest to newest, so the reply just sent is the last one.
    EXPECT_EQ(aliceView->messages().last().replyToId, question);
    EXPECT_FALSE(aliceView->composer()->reply()) << "the reply bar goes with the send";

    press(*aliceView, question, A::forward);
    ASSERT_TRUE(waitUntil([] { return PendingShareInbox::instance().current().has_value(); }));
    EXPECT_EQ(PendingShareInbox::instance().current()->text, "lunch at noon?");
}

TEST_F(DmViewActionsTest, ScrollingUpPagesOnceAtATimeAndAQuoteJumpsBackToItsTarget) {
    // 130 messages make pages of 50, 50 and 30: m80 to m129 load on opening, then m30 to m79, then
    // m0 to m29.
    seed(130, bob);
    aliceView = shownView(alice, bob);
    ASSERT_EQ(aliceView->messages().size(), 50);
    EXPECT_TRUE(aliceView->hasMore());
    const QString pages = "GET /dm/conversations/" + conversation + "/messages";
    const int before = server.api().requestCount(pages);

    alice.device->use();
    // The distance is far more than the rows can fill, so the list reaches its top whatever their
    // heights. The second scroll comes before the event loop has turned, while the first request
    // is still open.
    aliceView->list()->scrollBy(100000);
    EXPECT_TRUE(aliceView->loadingMore());
    aliceView->list()->scrollBy(100000);
    ASSERT_TRUE(waitUntil([&] { return aliceView->messages().size() == 100; }));
    EXPECT_EQ(server.api().requestCount(pages), before + 1) << "a page in flight starts no second one";
    EXPECT_EQ(aliceView->messages().first().id, "m30") << "the older page goes before the loaded ones";

    // m2 is two pages further back: the jump pages until it is there, then flashes it for 2 s.
    aliceView->list()->scrollToBottom();
    // The signal is emitted directly, since no seeded message quotes m2 and there is no quote to
    // click.
    emit aliceView->list()->replyQuoteActivated(QStringLiteral("m2"));
    ASSERT_TRUE(waitUntil([&] { return aliceView->highlightedId() == "m2"; }));
    // The jump had to fetch the last 30 messages, which also leaves nothing older to load.
    EXPECT_EQ(aliceView->messages().size(), 130);
    EXPECT_FALSE(aliceView->hasMore());
    EXPECT_TRUE(aliceView->list()->rowRect(QStringLiteral("m2"))) << "brought into view";
    // The highlight runs on the manual clock, so it cannot expire between the checks above, and
    // advancing by exactly its length is enough to end it.
    clock.advance(DmView::kHighlightMs);
    EXPECT_TRUE(aliceView->highlightedId().isEmpty());
}

TEST_F(DmViewActionsTest, TheUnreadSeparatorStandsAboveTheUnreadMessagesOfOthersUntilTheComposerIsFocused) {
    // Oldest first: partner, partner, own, partner, own, partner, partner.
    QList<Json>& stored = server.account().dm.messages[conversation];
    // Bob's messages stand at 0, 1, 3, 5 and 6; the indices expected below refer to this list.
    const QList<bool> fromBob{true, true, false, true, false, true, true};
    for (int i = 0; i < fromBob.size(); ++i)
        stored.append(Json{{"id", "u" + std::to_string(i)},
                           {"conversation_id", conversation.toStdString()},
                           {"sender_id", (fromBob[i] ? bob : alice).id().toStdString()},
                           {"content", "line"},
                           {"created_at", "2026-01-01T00:0" + std::to_string(i) + ":00.000Z"}});
    struct Case {
        qint64 unread;
        int index;
    };
    // The count runs back from the newest message and passes over Alice's own. Unread 3 takes 6, 5
    // and 3, so the separator stands at 3, and unread 4 goes on to 1. Nine is more than Bob's five
    // messages and stops at the oldest, 0; zero gives no separator, -1.
    for (const Case& c : {Case{0, -1}, Case{1, 6}, Case{3, 3}, Case{4, 1}, Case{9, 0}}) {
        aliceView = openView(alice, bob, c.unread);
        EXPECT_EQ(aliceView->unreadSeparatorIndex(), c.index) << "unread " << c.unread;
    }
    // This view is never shown and cannot take real focus, so the signal is emitted by hand. It is
    // the one from the last case, with its separator at 0.
    emit aliceView->composer()->focused();
    EXPECT_EQ(aliceView->unreadSeparatorIndex(), -1) << "focusing the composer dismisses it";
    emit aliceView->composer()->focused();
    EXPECT_EQ(aliceView->unreadSeparatorIndex(), -1);
}

TEST_F(DmViewActionsTest, ABurstOfFilesFromOneSenderRingsOnce) {
    int rings = 0;
    aliceView = openView(alice, bob, 0, [&] { ++rings; });
    int serial = 0;
    // Pushes a live event under a fresh id and waits until the view lists it, so that the ring
    // count can be read right after. Every message carries the same created_at, which leaves the
    // manual clock as the only thing that sets the steps apart.
    const auto arrive = [&](bool withFile) {
        Json message = {{"id", "live" + std::to_string(++serial)},
                        {"conversation_id", conversation.toStdString()},
                        {"sender_id", bob.id().toStdString()},
                        {"content", withFile ? "[Image]" : "hi"},
                        {"created_at", "2026-01-01T00:00:00.000Z"}};
        if (withFile)
            message["attachment_url"] = "https://files.example/p.png";
        server.events().pushToUser(alice.id(), {{"type", "new_message"}, {"message", message}});
        const QString id = QStringLiteral("live%1").arg(serial);
        EXPECT_TRUE(waitUntil([&] {
            return std::any_of(aliceView->messages().begin(), aliceView->messages().end(),
                               [&](const DmMessage& m) { return m.id == id; });
        }));
    };
    struct Step {
        qint64 afterMs;
        bool withFile;
        int ringsAfter;
    };
    // Counted from the first file, the messages arrive at 0, 3000, 6000, 11000, 15000 and 16000
    // ms. The text 5000 ms after the last file is still silent, while the one 9000 ms after it
    // rings. Another text just 1000 ms later rings too, so a text that rang does not silence the
    // next.
    for (const Step& step : {Step{0, true, 1}, Step{3000, true, 1}, Step{3000, true, 1}, Step{5000, false, 1},
                             Step{4000, false, 2}, Step{1000, false, 3}}) {
        clock.advance(step.afterMs);
        arrive(step.withFile);
        EXPECT_EQ(rings, step.ringsAfter) << "after " << serial << " messages";
    }
}
