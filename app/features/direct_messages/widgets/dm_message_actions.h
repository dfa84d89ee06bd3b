#pragma once

#include "features/chat/widgets/actions/message_action_bar.h"

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class DmView;
class MessageHoverBar;
struct DmMessage;

// What can be done to the messages of a direct conversation: the hover bar (react, reply,
// forward, edit, delete) and on a narrow window the long-press sheet, editing an own message in
// the composer (also by Up on an empty composer), deleting after a question, and forwarding,
// which asks first when it would decrypt a sealed file. Edits show at once and come back as they
// were when they cannot be saved; deletions show once the server took them.
class DmMessageActions : public QObject {
    Q_OBJECT
public:
    explicit DmMessageActions(DmView& view);

    MessageActionBar* actionBar() const;
    void trigger(MessageAction action, const QString& messageId);

    // An own message that is sent, readable, without a file, and that an edit can seal like it
    // was sealed (or that was never sealed in a conversation that is not).
    bool canEdit(const DmMessage& message) const;
    void startEditingInComposer(const QString& messageId);
    void editLastOwnMessage();
    void cancelEditing();
    const std::optional<QString>& editingId() const { return _editingId; }
    // The composer's send while editing: the new text of the message being edited.
    void finishEditing(const QString& text);
    QCoro::Task<> editMessage(QString messageId, QString text);

    void startReply(const QString& messageId);
    QCoro::Task<> deleteMessage(QString messageId);
    QCoro::Task<> forward(QString messageId);
    // The bar follows the rows: call after they moved or changed.
    void placeBar();

private:
    void openSheet(const QString& messageId);
    void showReactionPopup(const QString& messageId);
    MessageActionInputs inputsFor(const DmMessage& message) const;
    QCoro::Task<> confirmDelete(QString messageId);

    DmView& _view;
    MessageHoverBar* _hover;
    std::optional<QString> _editingId;
};

} // namespace belmiq
