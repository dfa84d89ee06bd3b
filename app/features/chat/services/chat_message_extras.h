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
// still there when the user scrolls back. Placing looks at the rows placed and the widgets kept
// alone, so it costs the same at the ten-thousandth message as at the first.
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
    // The entries the last placement looked at, for the bounded-work guarantee.
    int lastPlacementVisits() const { return _lastPlacementVisits; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a message's plan is worked out from; the texts are shared with the message.
    struct PlanSource {
        QString content;
        QString editedAt;
        size_t embeds = 0;
        size_t components = 0;
        bool operator==(const PlanSource&) const = default;
        static PlanSource of(const ChatMessage& message);
    };
    struct Entry {
        PlanSource source;
        MessageExtrasPlan plan;
        size_t signature = 0;
        int height = 0;
        QPointer<MessageExtras> widget;
        quint64 lastShown = 0;
    };

    Entry& entryFor(const ChatMessage& message) const;
    void measure(const QString& messageId);
    void applySizes();
    // Shows the widget of a placed row, made first when it has none.
    void show(const QString& messageId, Entry& entry, const QRect& rect);
    void trimHidden();
    // Entries of messages the view no longer holds go now and then, at a cost spread over the
    // placements that let them pile up.
    void forgetGoneMessages();

    ChatView& _view;
    // Kept apart from the view: the list's events still come while the view is torn down.
    MessageListView* _list;
    mutable QHash<QString, Entry> _entries;
    QSet<QString> _withWidget; // the entries whose widget is shown or kept hidden
    int _lastPlacementVisits = 0;
    quint64 _placements = 0;
    bool _placeQueued = false;
    bool _placing = false;
    QSet<QString> _resized;
    bool _resizeQueued = false;
};

} // namespace belmiq
