/*
 * Carries out what a user can do with a direct message: react, reply, edit, delete and forward.
 * The hover bar and the long-press sheet both lead to trigger, which starts the matching method
 * with a message id. Messages are looked up again by id at each step, since the list can change
 * between opening a menu and choosing from it. Editing borrows the composer, and the draft it
 * displaces is kept in the view until the edit ends. The methods that wait are coroutines and
 * check after waiting that they are still shown before touching the view.
 */
#include "features/direct_messages/widgets/dm_message_actions.h"

#include "core/crypto/attachment_cache.h"
#include "core/services/composer_draft.h"
#include "core/l10n/translations.h"
#include "core/services/dm_service.h"
#include "core/services/pending_share_inbox.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/forward_share.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/actions/message_action_sheet.h"
#include "features/chat/widgets/actions/message_dialogs.h"
#include "features/chat/widgets/actions/message_hover_bar.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/utils/dm_echo.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "shared/widgets/confirm_dialog.h"


namespace belmiq {

// The view is the QObject parent, so it owns this object and the reference to it holds for as long
// as this object lives.
DmMessageActions::DmMessageActions(DmView& view)
    : QObject(&view)
    , _view(view)
    , _hover(new MessageHoverBar(
          *view._list,
          [this](const QString& id) -> std::optional<MessageActionInputs> {
              const DmMessage* message = _view.messageOf(id);
              // No inputs are given for call lines and for messages that are deleted, still being
              // sent or failed, since there is nothing to act on.
              if (!message || message->isCallLine() || message->deletedAt || message->isPending || message->isFailed)
                  return std::nullopt;
              return inputsFor(*message);
          },
          this)) {
    MessageListView& list = *view._list;
    connect(_hover, &MessageHoverBar::triggered, this, &DmMessageActions::trigger);
    connect(&list, &MessageListView::scrolled, _hover, &MessageHoverBar::place);
    connect(&list, &MessageListView::longPressed, this, &DmMessageActions::openSheet);
}

// Both the hover bar and the sheet take their choices from here, so a message offers the same ones
// in either.
MessageActionInputs DmMessageActions::inputsFor(const DmMessage& message) const {
    MessageActionInputs inputs;
    inputs.isOwn = message.senderId == _view.me();
    inputs.mediaOnly = isMediaOnlyContent(message.content);
    inputs.canCreateThread = false;
    inputs.canPinForMe = false;
    inputs.canEdit = canEdit(message);
    // Nobody moderates a conversation: there is no one to report to.
    inputs.reportable = false;
    return inputs;
}

MessageActionBar* DmMessageActions::actionBar() const {
    return _hover->bar();
}

void DmMessageActions::placeBar() {
    _hover->place();
}

void DmMessageActions::trigger(MessageAction action, const QString& messageId) {
    // The message may have gone while the bar or the sheet was open.
    if (!_view.messageOf(messageId))
        return;
    switch (action) {
    case MessageAction::react:
        showReactionPopup(messageId);
        break;
    case MessageAction::reply:
        startReply(messageId);
        break;
    case MessageAction::forward:
        spawn(forward(messageId), this, QStringLiteral("forwarding a direct message"));
        break;
    case MessageAction::edit:
        startEditingInComposer(messageId);
        break;
    case MessageAction::remove:
        spawn(confirmDelete(messageId), this, QStringLiteral("deleting a direct message"));
        break;
    // inputsFor turns threads, pinning for oneself and reports off; if one of these actions
    // arrives anyway, nothing happens.
    case MessageAction::createThread:
    case MessageAction::pinForMe:
    case MessageAction::pin:
    case MessageAction::report:
        break;
    }
}

void DmMessageActions::openSheet(const QString& messageId) {
    const DmMessage* message = _view.messageOf(messageId);
    // Unlike the hover bar, the sheet also opens for a failed message; canEdit still keeps editing
    // off for it.
    if (!message || message->deletedAt || message->isPending || message->isCallLine())
        return;
    MessageActionSheet::Handlers handlers;
    // The handlers keep the id and not the message pointer, because the message list can change
    // while the sheet is open.
    handlers.trigger = [this, messageId](MessageAction action) { trigger(action, messageId); };
    handlers.copyText = [this, messageId]() -> std::optional<QString> {
        const DmMessage* chosen = _view.messageOf(messageId);
        return chosen ? std::optional(dmShownContent(*chosen)) : std::nullopt;
    };
    handlers.react = [this, messageId](const QString& emoji) { _view.reactTo(messageId, emoji); };
    MessageActionSheet::open(&_view, inputsFor(*message), true, std::move(handlers));
}

void DmMessageActions::showReactionPopup(const QString& messageId) {
    // A message without a rectangle in the list gives the popup nothing to stand over.
    const std::optional<QRect> box = _view._list->contentRect(messageId);
    if (!box)
        return;
    // The guarded pointer makes a late choice harmless if the view has been destroyed by then.
    QuickReactionPopup::openOver(&_view, _view._list, *box, _hover->bar(), true,
                                 [view = QPointer<DmView>(&_view), messageId](const QString& emoji) {
                                     if (view)
                                         view->reactTo(messageId, emoji);
                                 });
}

// ---- editing in the composer ----

bool DmMessageActions::canEdit(const DmMessage& message) const {
    // Only the user's own message that has been sent and still stands can be edited.
    if (message.senderId != _view.me() || isTempMessage(message) || message.isPending || message.isFailed ||
        message.deletedAt || message.isCallLine())
        return false;
    // Messages with an attachment are left out, whether it shows as an address or only as a key.
    if (!message.resolvedAttachmentUrl().value_or(QString()).isEmpty() ||
        !message.attachmentKey.value_or(QString()).isEmpty())
        return false;
    // Editing starts from the readable text, so the content has to be plain or successfully
    // decrypted.
    if (message.encState != EncState::plaintext && message.encState != EncState::ok)
        return false;
    // Either a sealed body or a conversation known to be encrypted calls for the client message
    // id. A plain message without one is editable in an unencrypted conversation, but no longer
    // once the conversation is known to be encrypted.
    const bool sealed = !message.contentEnc.value_or(QString()).isEmpty();
    // A sealed body binds its client message id: an edit without one could not be sealed alike.
    return (!sealed && !_view.knownEncrypted()) || message.clientMsgId.has_value();
}

void DmMessageActions::startEditingInComposer(const QString& messageId) {
    const DmMessage* message = _view.messageOf(messageId);
    if (!message || !canEdit(*message))
        return;
    MessageInput& input = *_view._composer;
    // Only the first edit saves the draft. Going from editing one message straight to another
    // would otherwise store the first message's text as the draft. Both steps come before setText
    // below replaces what was typed.
    if (!_editingId) {
        _view._draftBeforeEdit = input.field()->text();
        _view._draft->flush(); // the text before the edit stays the draft while it lasts
    }
    _editingId = messageId;
    input.field()->setText(message->content);
    input.field()->moveCursor(QTextCursor::End);
    // The composer either edits or replies; startReply cancels an edit in the same way.
    input.setReply(std::nullopt);
    input.setEditing(true);
    input.field()->setFocus(Qt::OtherFocusReason);
    _hover->bar()->hide();
}

void DmMessageActions::editLastOwnMessage() {
    const QString me = _view.me();
    const QList<DmMessage>& messages = _view._state.messages;
    // Goes from the newest message back, past those of others and those still being sent. If the
    // message found can't be edited, startEditingInComposer does nothing and the search does not
    // go on.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const DmMessage& message = messages[i];
        if (message.senderId != me || message.isPending)
            continue;
        // Only the newest own message is tried: an older one is never edited by surprise.
        startEditingInComposer(message.id);
        return;
    }
}

void DmMessageActions::cancelEditing() {
    if (!_editingId)
        return;
    _editingId.reset();
    MessageInput& input = *_view._composer;
    input.setEditing(false);
    // The exchange empties the saved draft, so a later edit can't bring it back a second time.
    input.field()->setText(std::exchange(_view._draftBeforeEdit, QString()));
    input.field()->moveCursor(QTextCursor::End);
}

void DmMessageActions::finishEditing(const QString& text) {
    if (!_editingId)
        return;
    // Copied before the reset, which destroys the stored value.
    const QString id = *_editingId;
    _editingId.reset();
    _view._composer->setEditing(false);
    // The text typed before the edit comes back once the edited one has left the composer.
    const QString before = std::exchange(_view._draftBeforeEdit, QString());
    // Runs from the event loop after the current handler has returned. It fills only an empty
    // field, so anything typed in the meantime is kept, and does nothing if the composer is gone.
    QMetaObject::invokeMethod(
        _view._composer,
        [input = QPointer<MessageInput>(_view._composer), before] {
            if (input && input->field()->text().isEmpty() && !before.isEmpty())
                input->field()->setText(before);
        },
        Qt::QueuedConnection);
    spawn(editMessage(id, text), this, QStringLiteral("editing a direct message"));
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's strings would dangle after the first wait.
QCoro::Task<> DmMessageActions::editMessage(QString messageId, QString text) {
    StillShown shown(this);
    const DmMessage* found = _view.messageOf(messageId);
    text = text.trimmed();
    // An empty or unchanged text ends the edit without a request or a notice. canEdit is asked
    // again because the message may have changed since editing began.
    if (!found || text.isEmpty() || text == found->content || !canEdit(*found))
        co_return;
    // Counts code points, not UTF-16 units, so an emoji stored as a surrogate pair counts as one
    // character.
    if (text.toUcs4().size() > DmView::kMaxLength) {
        showTransientNotice(l10n::trArgs(QStringLiteral("message_too_long"),
                                         {{QStringLiteral("max"), QStringLiteral("4000")}}));
        co_return;
    }
    // A copy, since replacing the message or waiting can invalidate the pointer; it is also what a
    // failed edit returns to.
    const DmMessage before = *found;
    DmMessage::Changes changes;
    changes.content = text;
    changes.editedAt = Replace<QString>(_view.clock().now().toUTC().toString(Qt::ISODateWithMs));
    // Shown at once, before the service answers. Its content together with its edit time
    // identifies this edit when a failure has to be undone.
    const DmMessage optimistic = before.copyWith(changes);
    _view.replaceMessage(optimistic);
    const Conversation& conversation = _view._params.conversation;
    QCoro::Task<SendOutcome> editing =
        _view.service().editMessage(text, conversation.id, conversation.isGroup, conversation.isSelf,
                                    _view.knownEncrypted(), before, _view.partnerId());
    const SendOutcome outcome = co_await std::move(editing);
    // The view may have gone during the wait, so nothing of it is touched before this check.
    if (!shown)
        co_return;
    if (outcome.message) {
        // The service's copy takes the place of the optimistic one, and the cache is updated from
        // the list only now, after success.
        _view.replaceMessage(*outcome.message);
        DmMessagesCache::instance().set(_view.conversationId(), _view._state.messages);
        co_return;
    }
    // Only an edit still on show goes back: a newer copy that came meanwhile stays.
    if (const DmMessage* now = _view.messageOf(messageId);
        now && now->content == optimistic.content && now->editedAt == optimistic.editedAt)
        _view.replaceMessage(before);
    // A changed partner key is kept in the view's state, so the refresh shows it beyond the short
    // notice.
    if (outcome.changedPeerId) {
        _view._state.keyState = ConvKeyPeerChanged{*outcome.changedPeerId};
        _view.refresh();
    }
    debugPrint(QStringLiteral("DM edit failed: ") + outcome.error.value_or(QString()));
    // The most specific reason wins: a changed key before a blocked or encryption-bound edit, and
    // the general text for the rest.
    const QString key = outcome.changedPeerId                      ? QStringLiteral("e2ee_send_keychange")
                        : outcome.blocked || outcome.e2eeRequired ? QStringLiteral("dm_edit_blocked")
                                                                  : QStringLiteral("action_failed");
    showTransientNotice(l10n::tr(key));
}

// ---- reply, delete, forward ----

void DmMessageActions::startReply(const QString& messageId) {
    const DmMessage* message = _view.messageOf(messageId);
    if (!message)
        return;
    MessageInput& input = *_view._composer;
    // Ending the edit first puts the earlier draft back, so the reply is written with that text
    // and not with the edited message's.
    if (_editingId)
        cancelEditing();
    input.setReply(ComposerReply{message->id, _view.authorNameOf(message->senderId), dmShownContent(*message)});
    input.field()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> DmMessageActions::confirmDelete(QString messageId) {
    StillShown shown(this);
    QCoro::Task<bool> asking = askToDeleteMessage(&_view);
    const bool confirmed = co_await std::move(asking);
    // Both the dialog's answer and the view's presence count: the conversation can be left while
    // the question is open.
    if (!shown || !confirmed)
        co_return;
    co_await deleteMessage(messageId);
}

QCoro::Task<> DmMessageActions::deleteMessage(QString messageId) {
    StillShown shown(this);
    const DmMessage* message = _view.messageOf(messageId);
    // Checked again after the question, as the message may have gone meanwhile; only the user's
    // own messages go to the service.
    if (!message || message->senderId != _view.me())
        co_return;
    QCoro::Task<bool> deleting = _view.service().deleteMessage(_view.conversationId(), messageId);
    const bool deleted = co_await std::move(deleting);
    if (!shown)
        co_return;
    // Unlike an edit, a deletion shows only after the service has confirmed it, so a failure has
    // nothing to put back.
    if (deleted)
        _view.onDeleted(messageId);
    else
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
}

QCoro::Task<> DmMessageActions::forward(QString messageId) {
    StillShown shown(this);
    const DmMessage* message = _view.messageOf(messageId);
    if (!message)
        co_return;
    // Copied because the pointer from messageOf may not survive the waits below.
    const DmMessage source = *message;
    const std::optional<AttachmentRef> ref = source.attachment;
    // An attachment with `fk` set is forwarded only after the user agrees; other messages go on
    // without a question.
    if (ref && ref->fk) {
        ConfirmQuestion question{QStringLiteral("e2ee_forward"),
                                 l10n::tr(QStringLiteral("e2ee_forward_title")),
                                 l10n::tr(QStringLiteral("e2ee_forward_body")),
                                 l10n::tr(QStringLiteral("cancel")),
                                 l10n::tr(QStringLiteral("forward")),
                                 false};
        QCoro::Task<bool> asking = ConfirmDialog::ask(&_view, std::move(question));
        const bool confirmed = co_await std::move(asking);
        if (!shown || !confirmed)
            co_return;
    }
    // For a message that is only media the text stays empty, so its content isn't forwarded as
    // text next to the attachment.
    ForwardSource forwarded{isMediaOnlyContent(source.content) ? QString() : dmShownContent(source),
                            source.resolvedAttachmentUrl().value_or(QString()), std::nullopt};
    // The loader holds its own copy of the reference, since it can run while the share is being
    // built and shouldn't depend on this block's variables.
    if (ref && ref->fk)
        forwarded.sealed = SealedForwardAttachment{
            ref->n, ref->m, [ref = *ref](const QString& url) { return AttachmentCache::instance().load(ref, url); }};
    AttachmentUrlResolver resolve = [](const QString& url) { return url; };
    QCoro::Task<ForwardShare> building = buildForwardShare(std::move(forwarded), std::move(resolve));
    const ForwardShare share = co_await std::move(building);
    if (!shown)
        co_return;
    // Nothing is sent from here: a share with content is put in the inbox for whoever picks it up,
    // and an empty one only gives a notice.
    if (share.isEmpty())
        showTransientNotice(l10n::tr(QStringLiteral("forward_failed")));
    else
        PendingShareInbox::instance().set(share);
}

} // namespace belmiq
