#pragma once

#include "features/chat/widgets/message_extras.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace belmiq {

class ChatView;
class MessageListView;
struct ChatMessage;

// The chat view's widgets under messages' text: a bot's embeds and buttons, invitation cards
// and link previews. A message's row keeps room for them under its body; the widget stands in
// that room while the row is on screen, and the room follows the height the widget needs.
// Widgets that scroll away are kept for a while, so a bot's answer shown under its buttons is
// still there when the user scrolls back.
class ChatMessageExtras : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeptHidden = 40;

    explicit ChatMessageExtras(ChatView& view);

    // The room a message's row keeps under its body (0: none).
    int extrasHeightOf(const ChatMessage& message) const;
    // The width the message's content keeps to while a site card shows under it.
    std::optional<int> contentWidthLimitOf(const ChatMessage& message) const;
    // The widgets follow the rows: call after they moved or changed.
    void place();
    MessageExtras* extrasOf(const QString& messageId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QString planKey; // what the plan was worked out from
        MessageExtrasPlan plan;
        size_t signature = 0;
        int height = 0;
        QPointer<MessageExtras> widget;
        quint64 lastShown = 0;
    };

    Entry& entryFor(const ChatMessage& message) const;
    void measure(const QString& messageId);
    void applySizes();
    void trimHidden();

    ChatView& _view;
    // Kept apart from the view: the list's events still come while the view is torn down.
    MessageListView* _list;
    mutable QHash<QString, Entry> _entries;
    quint64 _placements = 0;
    bool _placeQueued = false;
    bool _placing = false;
    QSet<QString> _resized;
    bool _resizeQueued = false;
};

} // namespace belmiq
