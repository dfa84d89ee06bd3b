#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace belmiq {

// The actions a message offers in its hover bar, in the order they stand.
enum class MessageAction { react, reply, forward, createThread, pinForMe, pin, edit, report, remove };

// What decides which actions a message offers.
struct MessageActionInputs {
    bool isOwn = false;
    bool canManageMessages = false;
    bool mediaOnly = false;       // an attachment placeholder or a poll: nothing to edit
    bool canCreateThread = false; // not inside a thread
    bool canPinForMe = true;
    bool canEdit = true;     // the owner takes edits
    bool selfHosted = false; // nobody to report to
    bool reportable = true;  // false where nobody moderates (direct messages)
    bool isPinned = false;   // pinned for the channel
    bool isPinnedForMe = false;
    // A long press on one of the message's pictures: the sheet offers to copy or save it.
    std::optional<QString> imageUrl = std::nullopt;
};

QList<MessageAction> messageActionEntries(const MessageActionInputs& inputs);
// The translation key of an entry's label, which follows the pin states.
QString messageActionLabelKey(MessageAction action, const MessageActionInputs& inputs);
// "react", "reply", ..., "delete": names the entry's button ("message_action_<name>").
QString messageActionName(MessageAction action);

// An action's line glyph, scaled into `box` (drawn for 24 x 24); `filled` fills a pin.
void paintActionGlyph(QPainter& painter, MessageAction action, const QRectF& box, const QColor& color,
                      bool filled);

class MessageActionBar;
// Puts the bar at the top right of the message's box in the list, kept inside the list.
void placeActionBar(MessageActionBar& bar, const QWidget& list, const QRect& box);

// The small floating row of icon buttons over a hovered message. Each button's tooltip is its
// label; the delete icon is drawn in the danger red.
class MessageActionBar : public QWidget {
    Q_OBJECT
public:
    explicit MessageActionBar(QWidget* parent = nullptr);

    // Shows the entries for one message; the bar keeps the id it was set up for.
    void setMessage(const QString& messageId, const MessageActionInputs& inputs);
    QString messageId() const { return _messageId; }
    const QList<MessageAction>& entries() const { return _entries; }
    QWidget* button(MessageAction action) const;

signals:
    void triggered(belmiq::MessageAction action, const QString& messageId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _messageId;
    QList<MessageAction> _entries;
    QList<QWidget*> _buttons;
    MessageActionInputs _inputs;
};

} // namespace belmiq
