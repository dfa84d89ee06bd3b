/*
 * Checks what a user can do with a message, from the rules that pick the entries to the finished
 * action in a running chat view. The first tests call plain functions with made-up inputs. The
 * later ones store messages in the devserver, open a view, and then hover, click, type or hold as
 * a user would. They compare what the view shows with what the server holds, and since requests
 * finish later, they wait for a condition before reading a result. Rights are granted on the
 * server, usually before the view is opened, because the view loads them then.
 */
#include "core/cache/cache_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/user.h"
#include "core/services/poll_service.h"
#include "core/theme/theme_palette.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/actions/inline_message_editor.h"
#include "features/chat/widgets/actions/message_action_bar.h"
#include "features/chat/widgets/actions/message_action_sheet.h"
#include "features/chat/widgets/actions/message_dialogs.h"
#include "features/chat/widgets/actions/message_report_context.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/pinned_messages_panel.h"
#include "features/chat/widgets/polls/create_poll_dialog.h"
#include "shared/widgets/report_dialog.h"
#include "tests/features/chat/chat_view_fixture.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace belmiq {
namespace {

using testing::shownDialog;
using testing::waitUntil;

// ---- which entries a message offers ----

TEST(MessageActionEntriesTest, EntriesFollowAuthorshipRightsModeAndContent) {
    // These entries lead the list for channel messages. The thread case at the end of the table
    // spells out its own list, because without canCreateThread the createThread entry is missing
    // from the middle.
    const QList<MessageAction> common{MessageAction::react, MessageAction::reply, MessageAction::forward,
                                      MessageAction::createThread, MessageAction::pinForMe};
    // The extra entries are appended, so the order is tested as well: pin comes first among them
    // and remove last.
    const auto with = [&](QList<MessageAction> more) { return common + more; };
    struct Case {
        const char* what;
        MessageActionInputs inputs;
        QList<MessageAction> entries;
    };
    const Case cases[] = {
        {"own, member",
         {.isOwn = true, .canCreateThread = true},
         with({MessageAction::edit, MessageAction::remove})},
        {"own, manager",
         {.isOwn = true, .canManageMessages = true, .canCreateThread = true},
         with({MessageAction::pin, MessageAction::edit, MessageAction::remove})},
        {"other's, member", {.canCreateThread = true}, with({MessageAction::report})},
        {"other's, manager",
         {.canManageMessages = true, .canCreateThread = true},
         with({MessageAction::pin, MessageAction::report, MessageAction::remove})},
        {"other's, member, self-hosted", {.canCreateThread = true, .selfHosted = true}, common},
        {"other's, manager, self-hosted",
         {.canManageMessages = true, .canCreateThread = true, .selfHosted = true},
         with({MessageAction::pin, MessageAction::remove})},
        {"own picture or poll",
         {.isOwn = true, .mediaOnly = true, .canCreateThread = true},
         with({MessageAction::remove})},
        {"other's, inside a thread",
         {},
         {MessageAction::react, MessageAction::reply, MessageAction::forward, MessageAction::pinForMe,
          MessageAction::report}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageActionEntries(c.inputs), c.entries) << c.what;

    // The two pin flags are independent, and each one switches the label of its own action.
    const MessageActionInputs pinned{.isPinned = true, .isPinnedForMe = true};
    EXPECT_EQ(messageActionLabelKey(MessageAction::pin, pinned), "unpin");
    EXPECT_EQ(messageActionLabelKey(MessageAction::pinForMe, pinned), "unpin_for_me");
    EXPECT_EQ(messageActionLabelKey(MessageAction::pin, {}), "pin");
    EXPECT_EQ(messageActionLabelKey(MessageAction::remove, {}), "delete");
}

TEST(MessageActionSheetTest, TheNarrowSheetOffersCopyAndKeepsReportEvenSelfHosted) {
    using S = SheetEntry;
    // Compared with the hover bar, the sheet has no react or createThread entry here, and it puts
    // pinForMe before pin. A media-only message loses copy and edit, since it has no text for
    // them; an image address adds copying and downloading the picture.
    EXPECT_EQ(messageSheetEntries({.isOwn = true}),
              (QList<S>{S::reply, S::copy, S::forward, S::edit, S::pinForMe, S::remove}));
    EXPECT_EQ(messageSheetEntries({.isOwn = true, .mediaOnly = true}),
              (QList<S>{S::reply, S::forward, S::pinForMe, S::remove}));
    EXPECT_EQ(messageSheetEntries({.canManageMessages = true, .selfHosted = true}),
              (QList<S>{S::reply, S::copy, S::forward, S::pinForMe, S::pin, S::report, S::remove}));
    EXPECT_EQ(messageSheetEntries({.mediaOnly = true, .imageUrl = "https://img.example/cat.png"}),
              (QList<S>{S::reply, S::copyImage, S::downloadImage, S::forward, S::pinForMe, S::report}));
}

// ---- what a report says about a message ----

TEST(MessageReportContextTest, ChannelAndDirectMessagesCarryTheirOwnFacts) {
    // The single attachment address is repeated in the list, which also holds an empty entry. The
    // report names each picture once and leaves the empty one out, so two addresses remain.
    MessageReportSource pictures{"c1", "u-bob", "look", "/a/1.png", {"/a/1.png", "", "/a/2.png"}};
    EXPECT_EQ(buildMessageReportContext(pictures, false, "s1", "Guild"),
              (Json{{"channel_id", "c1"},
                    {"community_id", "s1"},
                    {"server_name", "Guild"},
                    {"author_id", "u-bob"},
                    {"content_excerpt", "look"},
                    {"attachment_urls", {"/a/1.png", "/a/2.png"}}}));
    // Without a community or server name, and no attachments: those keys are left out.
    EXPECT_EQ(buildMessageReportContext({"c1", "u-bob", "hi", "", {}}, false, "", ""),
              (Json{{"channel_id", "c1"}, {"author_id", "u-bob"}, {"content_excerpt", "hi"}}));
    // A direct message never says where its pictures are or which server it came from.
    EXPECT_EQ(buildMessageReportContext(pictures, true, "s1", "Guild"),
              (Json{{"conversation_id", "c1"}, {"author_id", "u-bob"}, {"content_excerpt", "look"}}));
    // The excerpt is cut to 200 characters. Each "x" is one byte in UTF-8, so the string size
    // equals the character count.
    const Json longOne = buildMessageReportContext({"c1", "u", QString(500, u'x'), "", {}}, false, "", "");
    EXPECT_EQ(longOne["content_excerpt"].get<std::string>().size(), 200u);
}

TEST(InlineMessageEditorTest, CustomEmojiTokensAreEditedAsTheirShortCodes) {
    // Both the plain and the animated form shrink to :name:, and a suffix after "@" goes along
    // with the id.
    EXPECT_EQ(editableMessageText("hi <:wave:0123abcd-ee> and <a:Dance:89abcdef@12345678> x"),
              "hi :wave: and :Dance: x");
    EXPECT_EQ(editableMessageText("<:x:0123abcd>"), "<:x:0123abcd>"); // a one-letter name is no token
}

TEST(EditHistoryDialogTest, TimeStampsShowLocalTimeTheRawValueOrNothing) {
    const QDateTime at = QDateTime::fromString("2026-03-04T05:06:07Z", Qt::ISODate);
    EXPECT_EQ(EditHistoryDialog::timeStampText({{"edited_at", "2026-03-04T05:06:07Z"}}),
              at.toLocalTime().toString("dd.MM.yyyy HH:mm"));
    // A value that cannot be read as a time is shown as it came; without the key the text is
    // empty.
    EXPECT_EQ(EditHistoryDialog::timeStampText({{"edited_at", "yesterday"}}), "yesterday");
    EXPECT_EQ(EditHistoryDialog::timeStampText({{"old_content", "x"}}), "");
}

// ---- the actions in a chat view against the devserver ----

void clickChild(QWidget* parent, const QString& name) {
    // A failed ASSERT leaves this helper but not the test that called it. A null parent, such as a
    // dialog that never opened, ends in the same failure instead of a crash.
    auto* button = parent ? parent->findChild<QAbstractButton*>(name) : nullptr;
    ASSERT_TRUE(button) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Shared steps for the view tests: open a view on channel c1, hover a row, press an entry in its
// bar, and look a message up on the server or in the view.
class MessageActionsTest : public testing::ChatViewFixture {
protected:
    // Null once the server no longer has the message, which is how the delete test knows it is
    // gone. The pointer leads into the server's live state, so callers look it up again instead of
    // keeping it.
    const Json* stored(const QString& id) {
        const devserver::MessageState::Stored* found = state().messages.find(id);
        return found ? &found->message : nullptr;
    }
    // Waits for the permissions as well as the messages: the bar's entries depend on both, and a
    // test that hovered too early would see the wrong set. `notices` is replaced on each call and
    // so refers to the view opened last.
    std::unique_ptr<ChatView> open(MessageInput* composer = nullptr) {
        ChatViewParams params;
        params.channel = textChannel("c1");
        params.onOpenThread = [this](const QString& id) { openedThreads << id; };
        auto view = showView(std::move(params), {1000, 700}, composer);
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading() && view->permissionsLoaded(); }));
        notices = new TransientNoticeHost(view.get());
        return view;
    }
    // Rests the pointer on the message's row; the hover bar, once it is over that message.
    MessageActionBar* hover(ChatView& view, const QString& id) {
        const std::optional<QRect> box = view.list().contentRect(id);
        // EXPECT with an early return, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(box) << id.toStdString();
        if (!box)
            return nullptr;
        // Two moves: one to the same place as the last would not reach the list.
        QTest::mouseMove(&view.list(), box->center() + QPoint(3, 0));
        QTest::mouseMove(&view.list(), box->center());
        // The view has one bar that moves between rows, so being visible is not enough: it may
        // still belong to another message.
        MessageActionBar* bar = view.messageActions()->actionBar();
        return bar->isVisible() && bar->messageId() == id ? bar : nullptr;
    }
    // Each press hovers afresh, so the button belongs to the message's current state, for example
    // after it was pinned.
    void press(ChatView& view, const QString& id, MessageAction action) {
        MessageActionBar* bar = hover(view, id);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->button(action)) << messageActionName(action).toStdString();
        QTest::mouseClick(bar->button(action), Qt::LeftButton);
    }
    // Null when the view does not list the id. A deleted message can still be listed, with
    // deletedAt set. Tests call this anew after each change.
    const ChatMessage* shown(ChatView& view, const QString& id) {
        for (const ChatMessage& message : view.messages())
            if (message.id == id)
                return &message;
        return nullptr;
    }
    // Where the message's chip of `emoji` is drawn, found through what the list reports under a point.
    std::optional<QPoint> chipOf(ChatView& view, const QString& id) {
        const std::optional<QRect> box = view.list().contentRect(id);
        const int row = view.list().indexOf(id);
        if (!box || row < 0)
            return std::nullopt;
        // The grid is finer down than across, 2 against 4 pixels, and covers the first 200 pixels
        // from the left edge. The first reaction hit wins, whichever emoji it shows, so this suits
        // messages with a single chip.
        for (int y = box->top(); y < box->bottom(); y += 2)
            for (int x = box->left(); x < box->left() + 200; x += 4)
                if (const auto hit = view.list().renderer().hitTest(view.list().rows()[row], *box, {x, y});
                    hit && hit->target == RowHit::Target::reaction)
                    return QPoint(x, y);
        return std::nullopt;
    }
    // Waits until no community request is in flight. Tests call it before they count requests or
    // claim that nothing was sent; otherwise a late request would be missed.
    bool quiet() {
        return waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; });
    }

    // A QPointer turns null by itself when the notice host is destroyed.
    QPointer<TransientNoticeHost> notices;
    QStringList openedThreads;
};

TEST_F(MessageActionsTest, TheHoverBarFollowsThePointerAndOffersWhatTheViewerMayDo) {
    const QString mine = store(userId(), "mine");
    const QString theirs = store("u-bob", "theirs");
    {
        auto view = open();
        // The first view is opened with the rights of a plain member. It is closed at the end of
        // this block, so that the second one loads the rights granted in between.
        MessageActionBar* bar = hover(*view, mine);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->entries(),
                  (QList<MessageAction>{MessageAction::react, MessageAction::reply, MessageAction::forward,
                                        MessageAction::createThread, MessageAction::pinForMe,
                                        MessageAction::edit, MessageAction::remove}));
        EXPECT_EQ(bar->button(MessageAction::remove)->toolTip(), l10n::tr("delete"));
        bar = hover(*view, theirs);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->entries(), (QList<MessageAction>{MessageAction::react, MessageAction::reply,
                                                        MessageAction::forward, MessageAction::createThread,
                                                        MessageAction::pinForMe, MessageAction::report}));
        // Off the rows the bar goes.
        QTest::mouseMove(view.get(), QPoint(5, 5));
        QEvent leave(QEvent::Leave);
        // The leave event is sent by hand and handled before sendEvent returns, so the bar can be
        // checked at once, without waiting.
        QApplication::sendEvent(&view->list(), &leave);
        EXPECT_FALSE(view->messageActions()->actionBar()->isVisible());
    }
    grant(0x4);
    auto view = open();
    MessageActionBar* bar = hover(*view, theirs);
    ASSERT_TRUE(bar);
    // With 0x4, the right to manage messages, another user's message gains pin and remove and
    // keeps report.
    EXPECT_TRUE(bar->button(MessageAction::pin) && bar->button(MessageAction::remove) &&
                bar->button(MessageAction::report));
}

TEST_F(MessageActionsTest, InlineEditSavesOnEnterCancelsOnEscapeAndAnEmptyTextAsksToDelete) {
    const QString id = store(userId(), "first words");
    auto view = open();
    ChatMessageActions& actions = *view->messageActions();

    press(*view, id, MessageAction::edit);
    ASSERT_TRUE(actions.editor());
    QPlainTextEdit* field = actions.editor()->field();
    EXPECT_EQ(field->toPlainText(), "first words");
    EXPECT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    EXPECT_FALSE(actions.actionBar()->isVisible());
    // The row makes room for the field where the text was.
    const std::optional<QRect> room = view->list().embedRect(id);
    ASSERT_TRUE(room);
    EXPECT_EQ(actions.editor()->geometry(), *room);
    // Shift with Return adds a line, whereas Return alone saves. Escape then throws the added line
    // away, and no PATCH may have been sent by that point.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), "first words\n");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(actions.editor());
    EXPECT_FALSE(view->list().embedRect(id));
    EXPECT_EQ(requests("PATCH /messages/" + id), 0);

    press(*view, id, MessageAction::edit);
    ASSERT_TRUE(actions.editor());
    actions.editor()->field()->setPlainText("second words");
    QTest::keyClick(actions.editor()->field(), Qt::Key_Return);
    EXPECT_FALSE(actions.editor());
    // The new text shows at once and the server keeps it.
    EXPECT_EQ(shown(*view, id)->content, "second words");
    ASSERT_TRUE(waitUntil([&] { return (*stored(id))["content"] == "second words"; }));
    ASSERT_TRUE(waitUntil([&] { return shown(*view, id)->editedAt.has_value(); }));

    // Saving what is already there sends nothing.
    press(*view, id, MessageAction::edit);
    QTest::keyClick(actions.editor()->field(), Qt::Key_Return);
    // Requests must have settled before they are counted. The total is 1, from saving "second
    // words"; the cancelled and the unchanged edit add none.
    EXPECT_TRUE(quiet());
    EXPECT_EQ(requests("PATCH /messages/" + id), 1);

    press(*view, id, MessageAction::edit);
    // Text made only of spaces counts as empty. Saving it opens the delete question, so the
    // message is removed only after the confirm button is clicked.
    actions.editor()->field()->setPlainText("   ");
    QTest::mouseClick(actions.editor()->findChild<QAbstractButton*>("inline_edit_save"), Qt::LeftButton);
    QPointer<QDialog> ask = shownDialog("delete_message_dialog");
    ASSERT_TRUE(ask);
    clickChild(ask, "delete_message_confirm");
    EXPECT_TRUE(waitUntil([&] { return stored(id) == nullptr; }));
    // The view keeps the row and marks it deleted, although the server has dropped the message.
    EXPECT_TRUE(shown(*view, id)->deletedAt.has_value());
}

TEST_F(MessageActionsTest, ARefusedEditOrDeleteBringsTheMessageBackAndSaysWhy) {
    const QString mine = store(userId(), "short");
    const QString theirs = store("u-bob", "keep me");
    grant(0x4);
    auto view = open();
    ChatMessageActions& actions = *view->messageActions();

    press(*view, mine, MessageAction::edit);
    // One character more than the limit of 4000, the smallest text the server refuses.
    actions.editor()->field()->setPlainText(QString(4001, u'a'));
    QTest::keyClick(actions.editor()->field(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return notices->isShowing(); }));
    EXPECT_TRUE(notices->text().contains("longer than 4000")) << notices->text().toStdString();
    // Checked after the notice has appeared: by then the refused text has to be replaced with the
    // old one again.
    EXPECT_EQ(shown(*view, mine)->content, "short");

    // The right to manage messages went while the view was open.
    grant(0);
    notices->dismiss();
    // The bar still offers remove because the view acts on the rights it knew. The server turns
    // the deletion down, which is the path under test.
    press(*view, theirs, MessageAction::remove);
    QPointer<QDialog> ask = shownDialog("delete_message_dialog");
    ASSERT_TRUE(ask);
    clickChild(ask, "delete_message_confirm");
    EXPECT_TRUE(waitUntil([&] { return notices->text().contains("may not delete"); }))
        << notices->text().toStdString();
    EXPECT_EQ(shown(*view, theirs)->content, "keep me");
    // The message must be back on both sides: without a deleted mark in the view, and still stored
    // on the server.
    EXPECT_FALSE(shown(*view, theirs)->deletedAt);
    EXPECT_TRUE(stored(theirs));
}

TEST_F(MessageActionsTest, QuickPressesOnAReactionEndInTheStateOfTheLastPress) {
    const QString id = store("u-bob", "react to me");
    testing::PeerUser& bob = addPeer("bob@example.com");
    // Bob has to be a member before he reacts. His reaction gives the message a chip to click, and
    // it keeps the chip there while the viewer's own reaction comes and goes.
    bob.becomeMember();
    // Bob's profile is known, so the chip's tooltip names him.
    CacheManager::instance().users.put(
        bob.userId(),
        User::fromJson({{"id", bob.userId().toStdString()}, {"username", "bob"}, {"display_name", "Bob"}}));
    auto view = open();
    ASSERT_EQ(bob.request("PUT", "/messages/" + id + "/reactions", {{"emoji", "🔥"}}).first, 200);
    ASSERT_TRUE(waitUntil([&] { return view->reactions().contains(id); }));
    // Reads the view's own state and looks for the viewer's id among the users of each reaction.
    const auto iReacted = [&] {
        const Json& reactions = view->reactions().value(id);
        for (const Json& reaction : reactions)
            for (const Json& user : reaction["user_ids"])
                if (user == userId().toStdString())
                    return true;
        return false;
    };
    // Starting without a reaction, two presses end without one, three end with one, and a single
    // press takes it away again. An odd number flips the state and an even number keeps it. The
    // last round leaves Bob as the only one on the chip.
    for (int presses : {2, 3, 1}) {
        const bool before = iReacted();
        // Looked up again in each round, since the row may be laid out differently once the
        // reactions have changed.
        const std::optional<QPoint> chip = chipOf(*view, id);
        ASSERT_TRUE(chip);
        for (int i = 0; i < presses; ++i)
            QTest::mouseClick(&view->list(), Qt::LeftButton, {}, *chip);
        // The requests of all the presses must have finished; a comparison made earlier could
        // catch the state between two of them.
        ASSERT_TRUE(quiet());
        EXPECT_EQ(iReacted(), presses % 2 ? !before : before) << presses << " presses";
        // The server agrees with what the view shows.
        const Json onServer = state().reactions.reactionsOf(id);
        // Searching the dumped JSON for the viewer's id is enough here, because the message has
        // one chip and Bob has a different id.
        EXPECT_EQ(onServer.dump().find(userId().toStdString()) != std::string::npos, iReacted());
    }
    const std::optional<QPoint> chip = chipOf(*view, id);
    ASSERT_TRUE(chip);
    const int row = view->list().indexOf(id);
    const std::optional<RowHit> hit =
        view->list().renderer().hitTest(view->list().rows()[row], *view->list().contentRect(id), *chip);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->tooltip.contains("Bob")) << hit->tooltip.toStdString();
}

TEST_F(MessageActionsTest, PinsReplyForwardAndThreadGoThroughTheBar) {
    const QString id = store("u-bob", "pin and answer me");
    grant(0x4);
    // The raw pointer is kept so that the test can type into the composer once it sits in the
    // view.
    auto* input = new MessageInput(MessageInput::Host::channel);
    auto view = open(input);

    press(*view, id, MessageAction::pin);
    ASSERT_TRUE(waitUntil([&] { return shown(*view, id)->isPinned; }));
    EXPECT_EQ((*stored(id))["is_pinned"], true);
    // The bar is fetched by a new hover, and its tooltip must now name the opposite action.
    EXPECT_EQ(hover(*view, id)->button(MessageAction::pin)->toolTip(), l10n::tr("unpin"));
    press(*view, id, MessageAction::pinForMe);
    ASSERT_TRUE(waitUntil([&] { return view->messageActions()->myPinnedIds().contains(id); }));
    EXPECT_EQ(hover(*view, id)->button(MessageAction::pinForMe)->toolTip(), l10n::tr("unpin_for_me"));
    // Personal pins are kept per user, apart from the message's is_pinned flag, so the two kinds
    // of pin do not affect each other.
    EXPECT_EQ(state().messages.personalPins.value(userId()), QStringList{id});

    press(*view, id, MessageAction::reply);
    ASSERT_TRUE(input->reply());
    EXPECT_EQ(input->reply()->messageId, id);
    input->field()->setText("an answer");
    input->send();
    // The test does not know the id of the new message, so it finds the answer by its text. Until
    // the answer arrives the condition is false and the wait goes on.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& message : state().messages.messages)
            if (message.message["content"] == "an answer")
                return message.message.value("reply_to_id", std::string()) == id.toStdString();
        return false;
    }));

    press(*view, id, MessageAction::createThread);
    QPointer<QDialog> ask = shownDialog("create_thread_dialog");
    ASSERT_TRUE(ask);
    // The field starts out with the message's text as the suggested thread name.
    EXPECT_EQ(ask->findChild<QLineEdit*>("thread_name_field")->text(), "pin and answer me");
    ask->findChild<QLineEdit*>("thread_name_field")->setText("  a thread  ");
    clickChild(ask, "create_thread_confirm");
    ASSERT_TRUE(waitUntil([&] { return openedThreads.size() == 1; }));
    // The id handed to onOpenThread must belong to a channel that the server really created.
    EXPECT_TRUE(state().channels.find(openedThreads[0]));
}

TEST_F(MessageActionsTest, OnANarrowWindowHoldingAMessageOpensItsSheet) {
    const QString id = store("u-bob", "hold me");
    auto view = open();
    view->resize(500, 700);
    // The list turns text selection off in the narrow layout. Waiting for that makes sure the
    // press below is taken as a hold and not as the start of a selection.
    ASSERT_TRUE(waitUntil([&] { return !view->list().selectionEnabled(); }));
    const std::optional<QRect> box = view->list().contentRect(id);
    ASSERT_TRUE(box);
    QTest::mousePress(&view->list(), Qt::LeftButton, {}, box->center());
    // The test clock moves only when told to, so the limit is checked exactly: nothing opens at
    // 499, and one step more, at 500, opens the sheet.
    clock.advance(499);
    EXPECT_FALSE(view->findChild<MessageActionSheet*>("message_action_sheet"));
    clock.advance(1);
    QPointer<MessageActionSheet> sheet;
    ASSERT_TRUE(waitUntil([&] {
        sheet = view->findChild<MessageActionSheet*>("message_action_sheet");
        return sheet && sheet->isVisible();
    }));
    QTest::mouseRelease(&view->list(), Qt::LeftButton, {}, box->center());
    EXPECT_EQ(sheet->entries().first(), SheetEntry::reply);
    QTest::mouseClick(sheet->findChild<QAbstractButton*>("sheet_reaction_4"), Qt::LeftButton); // the flame
    // The reaction is looked up on the server, so this covers the whole way from the sheet to the
    // stored state.
    ASSERT_TRUE(waitUntil([&] {
        return state().reactions.reactionsOf(id).dump().find(userId().toStdString()) != std::string::npos;
    }));
    // The QPointer becomes null when the sheet is destroyed, not merely hidden.
    EXPECT_TRUE(waitUntil([&] { return !sheet; }));
}

// Held on its picture, a message's sheet offers to copy or save that picture; the copy closes
// the sheet once it is done and says how it went.
TEST_F(MessageActionsTest, HoldingAPictureOffersToCopyOrSaveIt) {
    const QString picture = communityUrl() + "/files/gone.png";
    const QString id = store("u-bob", "[Image]");
    // The attachment is written straight into the server's state before the view opens, so the
    // view loads the message with its picture address from the start.
    state().messages.find(id)->message["attachment_url"] = picture.toStdString();
    auto view = open();
    view->resize(500, 700);
    ASSERT_TRUE(waitUntil([&] { return !view->list().selectionEnabled() && view->list().contentRect(id); }));
    const QRect box = *view->list().contentRect(id);
    const ChatListRow* row = nullptr;
    // The renderer's hit test needs the row itself, not just its id, so the row is found by its
    // key.
    for (const ChatListRow& shown : view->list().rows())
        if (shown.key == id)
            row = &shown;
    ASSERT_TRUE(row);
    std::optional<QPoint> at;
    // Scans the row in steps of 3 pixels until a point reports the picture. Both loops also test
    // `at`, so the first hit ends the whole scan.
    for (int y = box.top(); y < box.bottom() && !at; y += 3)
        for (int x = box.left(); x < box.right() && !at; x += 3)
            if (const std::optional<RowHit> hit = view->list().renderer().hitTest(*row, box, {x, y});
                hit && hit->target == RowHit::Target::image)
                at = QPoint(x, y);
    ASSERT_TRUE(at) << "the picture takes its place before it loads";

    QTest::mousePress(&view->list(), Qt::LeftButton, {}, *at);
    clock.advance(500);
    QPointer<MessageActionSheet> sheet;
    ASSERT_TRUE(waitUntil([&] {
        sheet = view->findChild<MessageActionSheet*>("message_action_sheet");
        return sheet && sheet->isVisible();
    }));
    QTest::mouseRelease(&view->list(), Qt::LeftButton, {}, *at);
    EXPECT_TRUE(sheet->entries().contains(SheetEntry::copyImage));
    EXPECT_TRUE(sheet->entries().contains(SheetEntry::downloadImage));
    QTest::mouseClick(sheet->findChild<QAbstractButton*>("sheet_copy_image"), Qt::LeftButton);
    // Checked right after the click, before the event loop can deliver the answer: the sheet must
    // not close until the copy has succeeded or failed.
    EXPECT_TRUE(sheet) << "open while the picture is fetched";
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
    EXPECT_EQ(notices->text(), l10n::tr("clipboard_permission_denied")) << "the address answers 404";
}

TEST_F(MessageActionsTest, TheEditedMarkOpensTheHistoryOfEarlierTexts) {
    const QString id = store(userId(), "one");
    auto view = open();
    press(*view, id, MessageAction::edit);
    view->messageActions()->editor()->field()->setPlainText("two");
    QTest::keyClick(view->messageActions()->editor()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(*view, id)->editedAt.has_value(); }));
    // The signal is queued, so this call returns before the dialog opens and the next line can
    // look for it. Emitted directly, a dialog with its own event loop would hold the test here.
    QMetaObject::invokeMethod(
        &view->list(), [&] { emit view->list().editHistoryRequested(id); }, Qt::QueuedConnection);
    QPointer<EditHistoryDialog> dialog = shownDialog<EditHistoryDialog>("edit_history_dialog");
    ASSERT_TRUE(dialog);
    // The earlier texts are fetched from the server, so the labels are read only after loading has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->findChild<QLabel*>("edit_history_old")->text(), "one");
    EXPECT_EQ(dialog->findChild<QLabel*>("edit_history_current")->text(), "two");
    dialog->close();
}

TEST_F(MessageActionsTest, TheReportEntryOpensTheReportOfThatMessage) {
    const QString id = store("u-bob", "bad words");
    auto view = open();
    press(*view, id, MessageAction::report);
    QPointer<ReportDialog> dialog = shownDialog<ReportDialog>("report_dialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("report_title")->text(), l10n::tr("report_message"));
    // The message is in a channel, so the notice about end-to-end encryption must be absent.
    EXPECT_FALSE(dialog->findChild<QLabel*>("report_e2ee_notice"));
    // "spam" is already selected when the dialog opens; the test has chosen nothing.
    EXPECT_EQ(dialog->reason(), "spam");
    dialog->close();
}

// Pictures of the bar, the field, a poll, the pins and the dialogs for a person to look at, dark
// and light; off unless BELMIQ_SHOTS_DIR names a folder.
TEST_F(MessageActionsTest, PicturesOfTheBarTheEditorAPollThePinsAndTheDialogs) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    // An unset variable and an empty one both skip the test.
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    QDir().mkpath(folder);
    const QString question = store("u-bob", "Has anyone tried the new map?");
    const QString mine = store(userId(), "Yes! The north cave is great.");
    // Set directly on the server so that the pins panel has something to show. Like the poll, it
    // has to be there before the first view opens.
    state().messages.find(question)->message["is_pinned"] = true;
    PollService polls(config);
    ASSERT_TRUE(testing::awaitTask(
        polls.createPoll("c1", false, {"North cave", "River fort", "Sky tower"}, "Where next?")));
    grant(0x4);
    // The condition is never true, so the wait runs its full time and gives layout and painting a
    // chance to finish before a picture is taken. Its result means nothing and is ignored.
    const auto settle = [] { waitUntil([] { return false; }, 250); };
    for (const bool light : {false, true}) {
        const QString theme = light ? "light" : "dark";
        // The palette is shared by the whole application, so it is set before the widgets of this
        // round are built. The last line of the test puts dark blue back for the tests that
        // follow.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        auto wide = open(new MessageInput(MessageInput::Host::channel));
        for (const int width : {1280, 900}) {
            ChatView* view = wide.get();
            view->resize(width, 760);
            settle();
            const QString tag = theme + "_" + QString::number(width);
            MessageActionBar* bar = hover(*view, mine);
            ASSERT_TRUE(bar) << tag.toStdString() << " " << view->list().hoveredKey().toStdString() << " "
                             << view->messageActions()->actionBar()->messageId().toStdString();
            // Moves the pointer onto the edit button so that the picture also shows the button's
            // hover look.
            QTest::mouseMove(bar->button(MessageAction::edit));
            settle();
            view->grab().save(folder + "/actions_hover_bar_" + tag + ".png");
            QTest::mouseClick(bar->button(MessageAction::edit), Qt::LeftButton);
            settle();
            view->grab().save(folder + "/actions_inline_edit_" + tag + ".png");
            // Closes the editor without saving, so the next width starts again from a plain row
            // that can show the bar.
            view->messageActions()->cancelEdit();
        }
        ChatView* view = wide.get();
        MessageActionBar* bar = hover(*view, mine);
        ASSERT_TRUE(bar);
        QTest::mouseClick(bar->button(MessageAction::react), Qt::LeftButton);
        QPointer<QWidget> popup;
        // The popup is a window of its own and not a child of the view, so it is looked for among
        // the application's top-level widgets.
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "quick_reaction_popup" && widget->isVisible())
                    popup = widget;
            return popup != nullptr;
        });
        ASSERT_TRUE(popup);
        popup->grab().save(folder + "/actions_quick_reactions_" + theme + ".png");
        popup->close();
        // The panel and the two dialogs are shown on their own, outside the chat view, and the
        // panel must finish loading before its picture is taken.
        PinnedMessagesPanel pins("c1", messages);
        pins.resize(PinnedMessagesPanel::kWidth, 500);
        pins.show();
        waitUntil([&] { return !pins.isLoading(); });
        settle();
        pins.grab().save(folder + "/actions_pinned_panel_" + theme + ".png");
        ReportDialog report("message", mine, Json::object(), true);
        report.show();
        settle();
        report.grab().save(folder + "/actions_report_dialog_" + theme + ".png");
        CreatePollDialog create;
        create.show();
        settle();
        create.grab().save(folder + "/actions_create_poll_" + theme + ".png");
    }
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

} // namespace
} // namespace belmiq
