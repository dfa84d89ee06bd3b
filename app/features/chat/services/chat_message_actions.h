#pragma once

#include "core/utils/json.h"
#include "features/chat/widgets/actions/message_action_bar.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ChatView;
class InlineMessageEditor;
class MessageHoverBar;
class PollWidget;
class MessageInput;
struct ChatMessage;

// The chat view's actions on its messages: the hover bar over the message under the pointer,
// editing in place, deleting, both pins, reactions, replies, forwarding, threads and reports.
// An edit or a delete shows at once; when the server refuses it the message comes back as it
// was and the notice says why. Quick presses on one reaction end in the state of the last one.
class ChatMessageActions : public QObject {
    Q_OBJECT
public:
    // The full emoji picker: asked for an emoji anchored at a widget, it calls `onPicked` with
    // the choice (a unicode emoji or a custom emoji token).
    using EmojiPicker =
        std::function<void(QWidget* anchor, bool isDm, std::function<void(const QString&)> onPicked)>;
    static const EmojiPicker& emojiPicker();

    // The quick reactions of the hover bar's popup, in order.
    static const QStringList& quickReactions();

    explicit ChatMessageActions(ChatView& view);

    MessageActionBar* actionBar() const;
    InlineMessageEditor* editor() const;
    const QSet<QString>& myPinnedIds() const { return _myPinnedIds; }

    // What the bar's entries do, also reachable without the bar.
    void trigger(MessageAction action, const QString& messageId);
    void startEdit(const QString& messageId);
    void cancelEdit();
    void saveEdit(const QString& text);
    void startReply(const QString& messageId);
    void toggleReaction(const QString& messageId, const QString& emoji);
    // Tips the user's hat to the newcomer a welcome is for, or takes the tip back; a new tip is
    // also announced in the channel.
    void toggleTip(const QString& messageId);
    void loadMyPins();
    // Up on an empty composer: edits the newest own message that is not pending.
    void editLastOwnMessage();
    // The composer's poll entry: asks for the poll and posts it in the channel.
    void createPoll();
    // The room a message's row keeps for the widget in its body: the edit field, a poll card.
    int embedHeightOf(const ChatMessage& message) const;
    // The bar follows the rows: call after they moved or changed.
    void placeBar();
    void placeEditor();
    // The poll cards stand in their rows while those are on screen.
    void placePolls();
    PollWidget* pollCard(const QString& messageId) const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The sheet a long press opens on a narrow window.
    void openSheet(const QString& messageId, const QString& imageUrl);
    MessageActionInputs inputsFor(const ChatMessage& message) const;
    const ChatMessage* messageOf(const QString& id) const;
    MessageInput* composer() const;
    void showReactionPopup(const QString& messageId);
    // The full emoji picker for a message that has no hover bar (a welcome).
    void showEmojiPicker(const QString& messageId);
    QCoro::Task<> commitEdit(QString messageId, QString text);
    QCoro::Task<> confirmDelete(QString messageId);
    QCoro::Task<> deleteMessage(QString messageId);
    QCoro::Task<> togglePin(QString messageId);
    QCoro::Task<> togglePinForMe(QString messageId);
    QCoro::Task<> loadMyPinsNow(QString channelId);
    QCoro::Task<> sendReactionToggle(QString messageId, QString emoji);
    QCoro::Task<> sendTipToggle(QString messageId, QString targetUserId, std::optional<QString> targetName);
    QCoro::Task<> forward(QString messageId);
    QCoro::Task<> createThread(QString messageId);
    QCoro::Task<> showEditHistory(QString messageId);
    QCoro::Task<> askAndPostPoll();
    void report(const QString& messageId);
    // Puts a message back as it was before an action that the server refused.
    void restore(const ChatMessage& before);

    ChatView& _view;
    QObject* _list; // only compared: the view may be half gone when its list's last events come
    MessageHoverBar* _hover;
    QPointer<InlineMessageEditor> _editor;
    QSet<QString> _myPinnedIds;
    // The poll cards of the poll messages on screen, and the heights their rows keep.
    QHash<QString, QPointer<PollWidget>> _polls;
    mutable QHash<QString, int> _pollHeights;
    // Per message id and emoji: the state the user's last press asked for, while a toggle runs.
    QHash<QString, bool> _reactionWanted;
    // Welcomes whose tip toggle is on its way: a press meanwhile is not sent again.
    QSet<QString> _tipping;
};

} // namespace belmiq
