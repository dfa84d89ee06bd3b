/*
 * Carries out what a user does to messages in a chat view by changing the view's own message,
 * reaction and tip data and refreshing the rows concerned. Presses come from the hover bar, the
 * long-press sheet or the list's signals, and work that needs the server or a dialog runs in a
 * spawned coroutine. Edits and deletes change the row first and roll back on refusal, while pins,
 * reactions and tips wait for the reply. The editor and the poll cards stand in space that
 * embedHeightOf reserves, so a row must learn its height before its widget is placed.
 */
#include "features/chat/services/chat_message_actions.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/services/custom_emoji_service.h"
#include "core/services/message_service.h"
#include "core/services/pending_share_inbox.h"
#include "core/services/poll_service.h"
#include "core/services/reaction_service.h"
#include "core/services/tip_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/forward_share.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_send_pipeline.h"
#include "features/chat/services/member_tables.h"
#include "features/chat/services/profile_cache.h"
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/actions/inline_message_editor.h"
#include "features/chat/widgets/actions/message_action_sheet.h"
#include "features/chat/widgets/actions/message_dialogs.h"
#include "features/chat/widgets/actions/message_hover_bar.h"
#include "features/chat/widgets/actions/message_report_context.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/chat/widgets/polls/create_poll_dialog.h"
#include "features/chat/widgets/polls/poll_widget.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "shared/widgets/report_dialog.h"

#include <QEvent>
#include <algorithm>

namespace belmiq {

namespace {

// The app's emoji picker anchored at the asking control; custom emoji come back as tokens.
ChatMessageActions::EmojiPicker& emojiPickerSlot() {
    static ChatMessageActions::EmojiPicker picker = [](QWidget* anchor, bool isDm,
                                                       std::function<void(const QString&)> onPicked) {
        CustomEmojiPickerDialog::showAnchored(anchor, isDm, std::move(onPicked), false);
    };
    return picker;
}

// Empty when the token manager holds no user id, so callers that search by author have to rule out
// the empty string themselves.
QString currentChatUserId() {
    return TokenManager::instance().currentUserId().value_or(QString());
}

// An empty refusal means no reason is known, and the general failure text is shown instead of a
// prefix with nothing behind it.
void showActionRefusal(const QString& refusal) {
    showTransientNotice(refusal.isEmpty()
                            ? l10n::tr(QStringLiteral("action_failed"))
                            : l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") + refusal);
}

// The line break keeps the two parts apart: without it, id "1" with "23" and id "12" with "3"
// would both give "123" and share one pending toggle.
QString reactionKey(const QString& messageId, const QString& emoji) {
    return messageId + u'\n' + emoji;
}

// Whether `userId` is among the reactors of `emoji` in a message's reaction list.
bool reactedWith(const Json& reactions, const QString& emoji, const QString& userId) {
    if (!reactions.is_array())
        return false;
    // The JSON holds UTF-8 std::string values, so both search terms are converted once here rather
    // than on each comparison.
    const std::string wanted = emoji.toStdString();
    const std::string user = userId.toStdString();
    for (const Json& reaction : reactions) {
        // Entries that are not objects, or that belong to another emoji, are passed over. The
        // search goes on after a match without the user, so a second entry for the same emoji
        // would be looked at too.
        if (!reaction.is_object() || reaction.value("emoji", std::string()) != wanted)
            continue;
        if (const auto ids = reaction.find("user_ids"); ids != reaction.end() && ids->is_array())
            for (const Json& id : *ids)
                if (id.is_string() && id.get<std::string>() == user)
                    return true;
    }
    return false;
}

} // namespace

const ChatMessageActions::EmojiPicker& ChatMessageActions::emojiPicker() {
    return emojiPickerSlot();
}

const QStringList& ChatMessageActions::quickReactions() {
    // The heart is written as U+2764 plus the variation selector U+FE0F, which asks for the
    // coloured emoji form. Reactions are compared as exact strings, so the same heart without the
    // selector would count as a different reaction.
    static const QStringList emoji{QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"),
                                   QStringLiteral("😂"), QStringLiteral("😮"),
                                   QStringLiteral("😢"), QStringLiteral("🔥"),
                                   QStringLiteral("👎"), QStringLiteral("🎉"),
                                   QStringLiteral("💯"), QStringLiteral("🤔"),
                                   QStringLiteral("👀"), QStringLiteral("🙏"),
                                   QStringLiteral("✅"), QStringLiteral("❌"),
                                   QStringLiteral("💀"), QStringLiteral("🥳")};
    return emoji;
}

// The view is the QObject parent and so owns this object, and the hover bar's helper is a child of
// this one in turn. The list has to exist in the view already, because the initialisers and the
// connections below use it.
ChatMessageActions::ChatMessageActions(ChatView& view)
    : QObject(&view)
    , _view(view)
    , _list(view._list)
    , _hover(new MessageHoverBar(
          *view._list,
          [this](const QString& id) -> std::optional<MessageActionInputs> {
              // Returning nullopt means there are no actions to offer for the row. That holds for
              // a message that is gone, deleted, still being sent or failed, and for the one being
              // edited, whose row is taken by the editor.
              const ChatMessage* message = messageOf(id);
              if (!message || message->deletedAt || message->isPending || message->isFailed ||
                  (_editor && _editor->messageId() == id))
                  return std::nullopt;
              return inputsFor(*message);
          },
          this)) {
    MessageListView& list = *view._list;
    connect(_hover, &MessageHoverBar::triggered, this, &ChatMessageActions::trigger);
    // The bar, the editor and the cards are separate widgets laid over the rows, so each scroll
    // has to move them along.
    connect(&list, &MessageListView::scrolled, this, [this] {
        placeBar();
        placeEditor();
        placePolls();
    });
    connect(&list, &MessageListView::reactionActivated, this, &ChatMessageActions::toggleReaction);
    connect(&list, &MessageListView::tipRequested, this, &ChatMessageActions::toggleTip);
    connect(&list, &MessageListView::reactPickerRequested, this, &ChatMessageActions::showEmojiPicker);
    connect(&list, &MessageListView::longPressed, this, &ChatMessageActions::openSheet);
    // The rows move when the list changes size (the header comes or goes): what stands in them follows.
    list.installEventFilter(this);
    connect(&list, &MessageListView::editHistoryRequested, this, [this](const QString& id) {
        spawn(showEditHistory(id), this, QStringLiteral("showing the edit history"));
    });
}

bool ChatMessageActions::eventFilter(QObject* watched, QEvent* event) {
    // A filter sees the resize before the list has handled it, when the row positions are still
    // the old ones. The queued call places the widgets once control is back in the event loop, and
    // it is dropped if this object is destroyed first.
    if (watched == _list && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this,
            [this] {
                placeBar();
                placeEditor();
                placePolls();
            },
            Qt::QueuedConnection);
    // The event is passed on rather than consumed, so the list still lays itself out.
    return QObject::eventFilter(watched, event);
}

// The pointer leads into the view's message list and holds only until that list changes.
// Coroutines therefore copy what they need, or look the id up again after a co_await.
const ChatMessage* ChatMessageActions::messageOf(const QString& id) const {
    const qsizetype index = _view.messageIndexOf(id);
    return index < 0 ? nullptr : &_view._messages[index];
}

// Null when there is no composer or when the composer is some other kind of widget, so callers
// test the result.
MessageInput* ChatMessageActions::composer() const {
    return qobject_cast<MessageInput*>(_view._composer.data());
}

MessageActionInputs ChatMessageActions::inputsFor(const ChatMessage& message) const {
    MessageActionInputs inputs;
    inputs.isOwn = message.authorId == currentChatUserId();
    inputs.canManageMessages = _view.canManageMessages();
    inputs.mediaOnly = isMediaOnlyContent(message.content);
    // A channel counts as a thread only if parent_channel_id is present and not null. Threads
    // cannot be opened inside a thread, nor where the view was given no callback for opening one.
    const auto parent = _view._params.channel.find("parent_channel_id");
    const bool isThread = parent != _view._params.channel.end() && !parent->is_null();
    inputs.canCreateThread = bool(_view._params.onOpenThread) && !isThread;
    inputs.selfHosted = AppModeController::isRivovur();
    inputs.isPinned = message.isPinned;
    // The personal pin is kept in this object's own set and not in the message, unlike isPinned
    // above, which travels with the message.
    inputs.isPinnedForMe = _myPinnedIds.contains(message.id);
    return inputs;
}

MessageActionBar* ChatMessageActions::actionBar() const {
    return _hover->bar();
}

void ChatMessageActions::placeBar() {
    _hover->place();
}

void ChatMessageActions::trigger(MessageAction action, const QString& messageId) {
    // A sheet may stay open while the list changes, so the id is checked again before any action
    // starts.
    if (!messageOf(messageId))
        return;
    switch (action) {
    case MessageAction::react:
        showReactionPopup(messageId);
        break;
    case MessageAction::reply:
        startReply(messageId);
        break;
    case MessageAction::forward:
        spawn(forward(messageId), this, QStringLiteral("forwarding a message"));
        break;
    case MessageAction::createThread:
        spawn(createThread(messageId), this, QStringLiteral("creating a thread"));
        break;
    case MessageAction::pinForMe:
        spawn(togglePinForMe(messageId), this, QStringLiteral("pinning a message for me"));
        break;
    case MessageAction::pin:
        spawn(togglePin(messageId), this, QStringLiteral("pinning a message"));
        break;
    case MessageAction::edit:
        startEdit(messageId);
        break;
    case MessageAction::report:
        report(messageId);
        break;
    case MessageAction::remove:
        // Removal goes through the question first; deleteMessage itself asks nothing.
        spawn(confirmDelete(messageId), this, QStringLiteral("deleting a message"));
        break;
    }
}

// ---- the widgets in the rows ----

namespace {

constexpr int kPollCardMaxWidth = 420;

// A poll is recognised by its exact content, so "[Poll] lunch" stays ordinary text. Deleting a
// message empties its content and sets deletedAt, and either one is enough to end the poll's claim
// to a card.
bool isPollMessage(const ChatMessage& message) {
    return message.content == u"[Poll]" && !message.deletedAt;
}

} // namespace

int ChatMessageActions::embedHeightOf(const ChatMessage& message) const {
    // The editor comes first because it takes the place of whatever the row showed. Rows with
    // neither an editor nor a poll reserve nothing.
    if (_editor && _editor->messageId() == message.id)
        return _editor->wantedHeight();
    if (!isPollMessage(message))
        return 0;
    const auto known = _pollHeights.constFind(message.id);
    if (known != _pollHeights.constEnd())
        return *known;
    // Asking for the height also registers the poll: placePolls goes through the keys of this
    // hash, so a poll gets no card until its row has been measured once. The hash is mutable
    // because this happens in a const method.
    _pollHeights.insert(message.id, PollWidget::kLoadingHeight);
    return PollWidget::kLoadingHeight;
}

InlineMessageEditor* ChatMessageActions::editor() const {
    return _editor.data();
}

PollWidget* ChatMessageActions::pollCard(const QString& messageId) const {
    return _polls.value(messageId).data();
}

void ChatMessageActions::placePolls() {
    MessageListView& list = *_view._list;
    // The keys are copied first, since the loop writes to the hash while it runs.
    const QStringList ids = _pollHeights.keys();
    for (const QString& id : ids) {
        const std::optional<QRect> rect = list.embedRect(id);
        // The subscript creates an empty entry for an id that has no card yet, which is why the
        // branch for rows off screen removes the entry again. The reference must not be used after
        // that removal.
        QPointer<PollWidget>& card = _polls[id];
        if (!rect) {
            // Off screen the card goes; the shared poll cache shows it again at once.
            delete card.data();
            _polls.remove(id);
            continue;
        }
        if (!card) {
            card = new PollWidget(id, _view.canManageMessages(), *_view._services.endpoints, &list);
            connect(card, &PollWidget::wantedHeightChanged, this, [this, id](int height) {
                // Refreshing a row can lead back to placing the cards, so a height that is already
                // recorded stops here instead of starting another round.
                if (_pollHeights.value(id) == height)
                    return;
                _pollHeights.insert(id, height);
                _view.refreshRows({_view.messageIndexOf(id)});
            });
            // The card may have settled its height in its constructor, before the signal above was
            // connected. That change is picked up here, and the refresh is queued so that the rows
            // are not rebuilt in the middle of this loop.
            if (card->wantedHeight() != _pollHeights.value(id)) {
                _pollHeights[id] = card->wantedHeight();
                QMetaObject::invokeMethod(
                    this, [this, id] { _view.refreshRows({_view.messageIndexOf(id)}); },
                    Qt::QueuedConnection);
            }
        }
        // The width is capped but follows narrow rows: a 900 pixel row gives a card of 420, a 300
        // pixel row one of 300.
        card->setGeometry(rect->left(), rect->top(), std::min(kPollCardMaxWidth, rect->width()),
                          rect->height());
        card->show();
    }
    // New child widgets are stacked above their older siblings, so the bar is raised after the
    // cards are made or it could end up behind one.
    _hover->bar()->raise();
}

void ChatMessageActions::openSheet(const QString& messageId, const QString& imageUrl) {
    const ChatMessage* message = messageOf(messageId);
    // A message deleted or still being sent gets no sheet, as the server has nothing there to act
    // on.
    if (!message || message->deletedAt || message->isPending)
        return;
    MessageActionInputs inputs = inputsFor(*message);
    if (!imageUrl.isEmpty())
        inputs.imageUrl = imageUrl;
    MessageActionSheet::Handlers handlers;
    handlers.trigger = [this, messageId](MessageAction action) { trigger(action, messageId); };
    // The handlers run later, when the user picks an entry, so they keep the id and not the
    // message pointer. The copied text is therefore the content at that moment, and nothing if the
    // message has gone.
    handlers.copyText = [this, messageId]() -> std::optional<QString> {
        const ChatMessage* chosen = messageOf(messageId);
        return chosen ? std::optional(chosen->content) : std::nullopt;
    };
    handlers.react = [this, messageId](const QString& emoji) { toggleReaction(messageId, emoji); };
    MessageActionSheet::open(&_view, inputs, false, std::move(handlers));
}

// ---- editing in place ----

void ChatMessageActions::startEdit(const QString& messageId) {
    const ChatMessage* message = messageOf(messageId);
    if (!message || message->deletedAt || isMediaOnlyContent(message->content))
        return;
    // Only one editor exists at a time. Starting another edit closes the open one and drops its
    // unsaved text.
    if (_editor)
        cancelEdit();
    _hover->bar()->hide();
    MessageListView& list = *_view._list;
    // The editor must be set before the rows are refreshed below, because embedHeightOf reads it
    // to reserve the space.
    _editor = new InlineMessageEditor(messageId, editableMessageText(message->content), &list);
    // A width is needed up front, as the wanted height depends on how the text wraps. A list 600
    // wide gives 510, while one 260 wide would give 170 and is held at 200.
    _editor->resize(std::max(200, list.width() - 90), _editor->wantedHeight());
    connect(_editor, &InlineMessageEditor::saveRequested, this, &ChatMessageActions::saveEdit);
    connect(_editor, &InlineMessageEditor::cancelRequested, this, &ChatMessageActions::cancelEdit);
    connect(_editor, &InlineMessageEditor::wantedHeightChanged, this, [this] {
        if (_editor)
            _view.refreshRows({_view.messageIndexOf(_editor->messageId())});
    });
    // The order matters here: the refresh makes room in the row, revealRow brings it into sight,
    // and only then does embedRect have a place to give the editor.
    _view.refreshRows({_view.messageIndexOf(messageId)});
    _view._list->revealRow(messageId);
    placeEditor();
    _editor->field()->setFocus(Qt::OtherFocusReason);
    emit changed();
}

void ChatMessageActions::placeEditor() {
    if (!_editor)
        return;
    const std::optional<QRect> rect = _view._list->embedRect(_editor->messageId());
    // Scrolled out of sight, the editor is hidden and not deleted as a poll card would be, because
    // it holds text the user has typed.
    if (!rect) {
        _editor->hide();
        return;
    }
    _editor->setGeometry(*rect);
    _editor->show();
    _editor->raise();
}

void ChatMessageActions::cancelEdit() {
    if (!_editor)
        return;
    const QString id = _editor->messageId();
    // Focus is read before the editor is hidden, since hiding a widget takes its focus away.
    const bool hadFocus = _editor->field()->hasFocus();
    InlineMessageEditor* editor = _editor;
    // Cleared before the refresh, so that embedHeightOf no longer counts the editor and the row
    // returns to its normal height.
    _editor = nullptr;
    editor->hide();
    // This can run inside a signal of the editor itself, so the widget is deleted from the event
    // loop and not while its own code is still on the stack.
    editor->deleteLater();
    _view.refreshRows({_view.messageIndexOf(id)});
    // The pointer may still rest on the row: its bar comes back.
    _hover->showOver(_view._list->hoveredKey());
    if (hadFocus)
        if (MessageInput* input = composer())
            input->field()->setFocus(Qt::OtherFocusReason);
    emit changed();
}

void ChatMessageActions::saveEdit(const QString& text) {
    if (!_editor)
        return;
    const QString id = _editor->messageId();
    const ChatMessage* message = messageOf(id);
    const QString resolved = CustomEmojiService::instance().resolveShortcodes(text.trimmed(), false);
    // Worked out before cancelEdit, while the message pointer is still good. A message that has
    // left the list counts as unchanged, so no edit is sent for it.
    const bool unchanged = !message || resolved == message->content;
    cancelEdit();
    // Emptiness is tested before the unchanged flag: clearing the text, or leaving only spaces, is
    // taken as a wish to delete and leads to the question. If "hi" is saved as " hi ", trimming
    // makes it equal again and nothing is sent.
    if (resolved.isEmpty())
        spawn(confirmDelete(id), this, QStringLiteral("deleting an emptied message"));
    else if (!unchanged)
        spawn(commitEdit(id, resolved), this, QStringLiteral("editing a message"));
}

void ChatMessageActions::editLastOwnMessage() {
    const QString me = currentChatUserId();
    // Without a user id, a message with an empty author would pass as one's own.
    if (me.isEmpty())
        return;
    // Walks back from the end and takes the first message that qualifies. With own messages at 3
    // and 7, and 7 deleted, the one at 3 opens.
    for (qsizetype i = _view._messages.size() - 1; i >= 0; --i) {
        const ChatMessage& message = _view._messages[i];
        if (message.authorId == me && !message.isPending && !message.deletedAt &&
            !isMediaOnlyContent(message.content)) {
            startEdit(message.id);
            return;
        }
    }
}

// Looks the row up by id because it may have moved during the request, and does nothing if the
// message has left the list. The whole saved copy goes back, not just the field that was changed.
void ChatMessageActions::restore(const ChatMessage& before) {
    const qsizetype index = _view.messageIndexOf(before.id);
    if (index < 0)
        return;
    _view._messages[index] = before;
    _view.refreshRows(_view.withRowsQuoting(index));
}

// Like the other coroutines here it takes its strings by value: the copies live in the coroutine's
// frame, while a reference could dangle after the first co_await.
QCoro::Task<> ChatMessageActions::commitEdit(QString messageId, QString text) {
    StillShown shown(this);
    const qsizetype index = _view.messageIndexOf(messageId);
    if (index < 0)
        co_return;
    // The new text shows at once; a refusal puts the old one back.
    const ChatMessage before = _view._messages[index];
    _view._messages[index] = before.copyWith({.content = text});
    _view.refreshRows(_view.withRowsQuoting(index));
    QCoro::Task<MessageChange> editing = _view._services.messages->editMessageExplained(messageId, text);
    const MessageChange change = co_await std::move(editing);
    // This object may have gone during the wait, so the guard is tested before any member is
    // touched.
    if (!shown)
        co_return;
    // A reply that reports success but carries no message is handled like a refusal, since there
    // is nothing to build the new row from.
    if (!change.ok || !change.message) {
        restore(before);
        showActionRefusal(change.refusal);
        co_return;
    }
    // The index from before the wait may point to another message by now, so it is found again.
    const qsizetype now = _view.messageIndexOf(messageId);
    if (now < 0)
        co_return;
    // The author's profile is carried over from the row, and the one known for that author is used
    // only when the row has none. The rebuilt message then replaces the provisional text with what
    // the server stored.
    std::optional<Json> profile = _view._messages[now].profiles;
    if (!profile)
        profile = ChatProfiles::profileJsonForAuthor(change.message->authorId);
    _view._messages[now] = ChatMessage::fromMessage(*change.message, profile);
    _view.refreshRows(_view.withRowsQuoting(now));
}

// ---- deleting ----

QCoro::Task<> ChatMessageActions::confirmDelete(QString messageId) {
    // Serves both the delete entry and an edit that was saved empty. The answer is awaited, so the
    // view may have closed before it comes.
    StillShown shown(this);
    QCoro::Task<bool> asking = askToDeleteMessage(&_view);
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    co_await deleteMessage(messageId);
}

QCoro::Task<> ChatMessageActions::deleteMessage(QString messageId) {
    StillShown shown(this);
    const qsizetype index = _view.messageIndexOf(messageId);
    if (index < 0)
        co_return;
    // The full copy is the only way back, because the next step clears the text, the attachment
    // and the state of the row. Setting deletedAt also stops further edits and hover actions while
    // the request is on its way.
    const ChatMessage before = _view._messages[index];
    _view._messages[index] =
        before.copyWith({.attachmentUrl = std::nullopt,
                         .content = QString(),
                         .deletedAt = Clock::instance().now().toUTC().toString(Qt::ISODateWithMs)});
    _view.refreshRows(_view.withRowsQuoting(index));
    QCoro::Task<MessageChange> deleting = _view._services.messages->deleteMessageExplained(messageId);
    const MessageChange change = co_await std::move(deleting);
    // After a success the row already looks as it should, so only a refusal has work left to do.
    if (!shown || change.ok)
        co_return;
    restore(before);
    showActionRefusal(change.refusal);
}

// ---- pins ----

QCoro::Task<> ChatMessageActions::togglePin(QString messageId) {
    StillShown shown(this);
    const ChatMessage* message = messageOf(messageId);
    if (!message)
        co_return;
    // The wanted state is fixed before the wait and written to the row afterwards. Flipping the
    // row's value again at that point could undo a change that arrived meanwhile.
    const bool pinned = !message->isPinned;
    MessageService& service = *_view._services.messages;
    QCoro::Task<bool> request = pinned ? service.pinMessage(messageId) : service.unpinMessage(messageId);
    const bool ok = co_await std::move(request);
    if (!shown)
        co_return;
    if (!ok) {
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
        co_return;
    }
    if (const qsizetype index = _view.messageIndexOf(messageId); index >= 0) {
        _view._messages[index] = _view._messages[index].copyWith({.isPinned = pinned});
        _view.refreshRows({index});
    }
    emit changed();
}

QCoro::Task<> ChatMessageActions::togglePinForMe(QString messageId) {
    StillShown shown(this);
    MessageService& service = *_view._services.messages;
    const bool pinned = !_myPinnedIds.contains(messageId);
    QCoro::Task<bool> request =
        pinned ? service.pinMessageForMe(messageId) : service.unpinMessageForMe(messageId);
    const bool ok = co_await std::move(request);
    // A failure changes nothing and shows no notice, unlike togglePin.
    if (!shown || !ok)
        co_return;
    if (pinned)
        _myPinnedIds.insert(messageId);
    else
        _myPinnedIds.remove(messageId);
    placeBar();
    emit changed();
}

void ChatMessageActions::loadMyPins() {
    spawn(loadMyPinsNow(_view._channelId), this, QStringLiteral("loading my pins"));
}

QCoro::Task<> ChatMessageActions::loadMyPinsNow(QString channelId) {
    StillShown shown(this);
    QCoro::Task<QList<Message>> loading = _view._services.messages->getMyPinnedMessages(channelId);
    const QList<Message> pins = co_await std::move(loading);
    if (!shown)
        co_return;
    // The reply replaces the whole set, so pins taken back elsewhere disappear. It is cleared only
    // after the answer has come, and the known pins stay in use until then.
    _myPinnedIds.clear();
    for (const Message& pin : pins)
        _myPinnedIds.insert(pin.id);
    placeBar();
    emit changed();
}

// ---- reactions ----

void ChatMessageActions::showReactionPopup(const QString& messageId) {
    // Without a rectangle there is nothing to anchor the popup to, so nothing opens.
    const std::optional<QRect> box = _view._list->contentRect(messageId);
    if (!box)
        return;
    QuickReactionPopup::openOver(&_view, _view._list, *box, _hover->bar(), false,
                                 [self = QPointer<ChatMessageActions>(this), messageId](const QString& emoji) {
                                     if (self)
                                         self->toggleReaction(messageId, emoji);
                                 });
}

void ChatMessageActions::toggleReaction(const QString& messageId, const QString& emoji) {
    const QString key = reactionKey(messageId, emoji);
    // A press while the last one is still on its way only changes where it should end.
    if (const auto wanted = _reactionWanted.find(key); wanted != _reactionWanted.end()) {
        *wanted = !*wanted;
        return;
    }
    // The entry has to exist before the task starts: it marks the toggle as running for later
    // presses, and the loop compares each reply with it.
    _reactionWanted.insert(key, !reactedWith(_view._reactions.value(messageId), emoji, currentChatUserId()));
    spawn(sendReactionToggle(messageId, emoji), this, QStringLiteral("toggling a reaction"));
}

QCoro::Task<> ChatMessageActions::sendReactionToggle(QString messageId, QString emoji) {
    StillShown shown(this);
    const QString key = reactionKey(messageId, emoji);
    ReactionService reactions(*_view._services.endpoints);
    // Each request flips the reaction on the server, and another is sent only while the reply
    // differs from the last wish. Press twice on a reaction not yet given: the wish goes from true
    // to false, the first reply says reacted, so a second request takes it back and the loop ends.
    // At most four requests are sent.
    for (int attempt = 0; attempt < 4; ++attempt) {
        QCoro::Task<std::optional<QList<Reaction>>> toggling = reactions.toggleReaction(emoji, messageId);
        const std::optional<QList<Reaction>> list = co_await std::move(toggling);
        if (!shown)
            co_return;
        // On failure the reactions shown stay as the last reply left them.
        if (!list)
            break;
        Json maps = Json::array();
        for (const Reaction& reaction : *list)
            maps.push_back(reaction.toJson());
        if (maps.empty())
            _view._reactions.remove(messageId);
        else
            _view._reactions.insert(messageId, maps);
        _view.refreshRows({_view.messageIndexOf(messageId)});
        if (reactedWith(maps, emoji, currentChatUserId()) == _reactionWanted.value(key))
            break;
    }
    // Reached after success, failure and the last attempt alike. If the entry stayed, the next
    // press would only flip it and send nothing.
    _reactionWanted.remove(key);
}

void ChatMessageActions::showEmojiPicker(const QString& messageId) {
    CustomEmojiPickerDialog::show(
        &_view, [self = QPointer<ChatMessageActions>(this), messageId](const QString& emoji) {
            if (self)
                self->toggleReaction(messageId, emoji);
        });
}

// ---- hat tips ----

void ChatMessageActions::toggleTip(const QString& messageId) {
    const ChatMessage* message = messageOf(messageId);
    // Only messages that welcome someone can be tipped. While one toggle runs, further presses are
    // dropped, whereas a reaction remembers them.
    if (!message || !message->welcomeUserId || _tipping.contains(messageId))
        return;
    _tipping.insert(messageId);
    spawn(sendTipToggle(messageId, *message->welcomeUserId,
                        welcomeNameFor(_view._messages, *message->welcomeUserId)),
          this, QStringLiteral("toggling a hat tip"));
}

QCoro::Task<> ChatMessageActions::sendTipToggle(QString messageId, QString targetUserId,
                                                std::optional<QString> targetName) {
    StillShown shown(this);
    const QString me = currentChatUserId();
    const auto tippedBy = [&me](const QList<Tipper>& tippers) {
        return std::any_of(tippers.begin(), tippers.end(),
                           [&me](const Tipper& tipper) { return tipper.userId == me; });
    };
    // Taken before the request, because the stored tips are overwritten below and the comparison
    // needs the earlier state.
    const bool tippedBefore = tippedBy(_view._tips.value(messageId));
    TipService tips(*_view._services.endpoints);
    QCoro::Task<std::optional<QList<Tipper>>> toggling =
        tips.toggleTip(ChatMemberTables::current().personOf(me).wornHatId, messageId);
    const std::optional<QList<Tipper>> tippers = co_await std::move(toggling);
    if (!shown)
        co_return;
    // Released before the result is looked at, so that a failed tip can be tried again.
    _tipping.remove(messageId);
    if (!tippers)
        co_return;
    if (tippers->isEmpty())
        _view._tips.remove(messageId);
    else
        _view._tips.insert(messageId, *tippers);
    _view.refreshRows({_view.messageIndexOf(messageId)});
    // Only a new tip is announced; taking one back posts nothing.
    if (!tippedBefore && tippedBy(*tippers))
        spawn(_view.sendPipeline().sendTipHatTo(targetUserId, targetName), this,
              QStringLiteral("announcing a hat tip"));
}

// ---- reply, forward, thread, history, report ----

void ChatMessageActions::startReply(const QString& messageId) {
    const ChatMessage* message = messageOf(messageId);
    MessageInput* input = composer();
    if (!message || !input)
        return;
    QString name;
    try {
        name = message->authorDisplayName([](const QString& key) { return l10n::tr(key); });
    } catch (const std::exception&) {
        // Looking up the display name can throw; the author's id then stands in, and the reply
        // still starts.
        name = message->authorId;
    }
    input->setReply(ComposerReply{message->id, name, message->content});
    input->field()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> ChatMessageActions::forward(QString messageId) {
    const ChatMessage* message = messageOf(messageId);
    if (!message)
        co_return;
    // Everything needed from the message is copied here, and nothing after the wait touches this
    // object or its view. That is why this coroutine can finish without a StillShown guard.
    ForwardSource source{message->content, message->attachmentUrl.value_or(QString()), std::nullopt};
    ApiConfig* endpoints = _view._services.endpoints;
    AttachmentUrlResolver resolve = [endpoints](const QString& path) {
        return endpoints->resolveAttachmentUrl(path);
    };
    QCoro::Task<ForwardShare> building = buildForwardShare(std::move(source), std::move(resolve));
    const ForwardShare share = co_await std::move(building);
    // The notice shows even when the view went meanwhile.
    if (share.isEmpty())
        showTransientNotice(l10n::tr(QStringLiteral("forward_failed")));
    else
        PendingShareInbox::instance().set(share);
}

QCoro::Task<> ChatMessageActions::createThread(QString messageId) {
    StillShown shown(this);
    const ChatMessage* message = messageOf(messageId);
    if (!message)
        co_return;
    const QString channelId = message->channelId.isEmpty() ? _view._channelId : message->channelId;
    // The name offered is the start of the message: of 250 characters the first 100 are taken
    // after trimming. Both this and the channel id are read before the wait, as the message
    // pointer may not outlast it.
    QCoro::Task<std::optional<QString>> asking = askThreadName(&_view, message->content.trimmed().left(100));
    const std::optional<QString> name = co_await std::move(asking);
    // A cancelled dialog and an empty name both end here, before any request is made.
    if (!shown || !name || name->isEmpty())
        co_return;
    QCoro::Task<std::optional<Channel>> creating =
        _view._services.channels->createThread(*name, channelId, messageId);
    const std::optional<Channel> thread = co_await std::move(creating);
    if (!shown || !thread)
        co_return;
    if (_view._params.onOpenThread)
        _view._params.onOpenThread(thread->id);
}

QCoro::Task<> ChatMessageActions::showEditHistory(QString messageId) {
    const ChatMessage* message = messageOf(messageId);
    if (!message)
        co_return;
    QCoro::Task<> showing = openEditHistory(&_view, messageId, message->content, *_view._services.messages);
    co_await std::move(showing);
}

void ChatMessageActions::createPoll() {
    spawn(askAndPostPoll(), this, QStringLiteral("creating a poll"));
}

QCoro::Task<> ChatMessageActions::askAndPostPoll() {
    StillShown shown(this);
    QCoro::Task<std::optional<CreatePollResult>> asking = askForPoll(&_view);
    const std::optional<CreatePollResult> poll = co_await std::move(asking);
    if (!shown || !poll)
        co_return;
    std::optional<QString> endsAt;
    // The end is counted from when the dialog was answered, in UTC: 3600 seconds chosen at
    // 12:00:00.000Z give 13:00:00.000Z. Without a duration it stays unset and the poll is sent
    // without an end.
    if (poll->durationSeconds)
        endsAt = Clock::instance().now().toUTC().addSecs(*poll->durationSeconds).toString(Qt::ISODateWithMs);
    PollService polls(*_view._services.endpoints);
    QCoro::Task<std::optional<Json>> posting =
        polls.createPoll(_view._channelId, poll->multiple, poll->options, poll->question, endsAt);
    const std::optional<Json> posted = co_await std::move(posting);
    // Only a failure is reported here; a posted poll is not added to the message list by this
    // method.
    if (shown && !posted)
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
}

void ChatMessageActions::report(const QString& messageId) {
    const ChatMessage* message = messageOf(messageId);
    if (!message)
        return;
    QStringList grouped;
    // A row can show several attachments as one group, and those urls are kept in the list's rows
    // and not in the message. If the message has no row, the report goes out without them.
    if (const int row = _view._list->indexOf(messageId); row >= 0)
        for (const GroupedAttachment& attachment : _view._list->rows()[row].groupedAttachments)
            grouped << attachment.url;
    MessageReportSource source;
    // A message without a channel id of its own is reported under the channel the view is showing.
    source.channelId = message->channelId.isEmpty() ? _view._channelId : message->channelId;
    source.authorId = message->authorId;
    source.content = message->content;
    source.attachmentUrl = message->attachmentUrl.value_or(QString());
    source.groupedUrls = grouped;
    const Json context =
        buildMessageReportContext(source, false, _view._params.serverId, _view._params.serverName);
    spawn(showReportDialog(&_view, context, messageId, QStringLiteral("message")), this,
          QStringLiteral("reporting a message"));
}

} // namespace belmiq
