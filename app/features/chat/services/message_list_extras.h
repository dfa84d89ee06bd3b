#pragma once

#include "features/chat/widgets/message_extras.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace belmiq {

class MessageListView;
struct ChatMessage;

// What the owner of a message list tells the widgets under its messages.
struct MessageListExtrasOwner {
    // Where a message's extras live (encrypted, direct, which services answer them).
    std::function<MessageExtrasHost(const ChatMessage&)> hostOf;
    // The rows of these messages need their room measured again.
    std::function<void(const QStringList& messageIds)> remeasure;
    // After every placement: what has to stay above the extras (the hover bar) is raised.
    std::function<void()> placed;
};

// The widgets under messages' text in a message list: a bot's embeds and buttons, invitation
// cards and link previews (behind their gate in encrypted conversations). A message's row keeps
// room for them under its body; the widget stands in that room while the row is on screen, and
// the room follows the height the widget needs. Widgets that scroll away are kept for a while,
// so a bot's answer shown under its buttons is still there when the user scrolls back. Placing
// looks at the rows placed and the widgets kept alone, so it costs the same at the
// ten-thousandth message as at the first. Channels and conversations share it.
class MessageListExtras : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeptHidden = 40;

    MessageListExtras(MessageListView& list, MessageListExtrasOwner owner, QObject* parent);

    // The room a message's row keeps under its body (0: none).
    // Asks for a placement when the row makes room for a widget that is not made yet.
    int extrasHeightOf(const ChatMessage& message);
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
    // One placement after this turn, however many ask for it.
    void queuePlacement();
    // The message of a row the list holds; null once it is gone.
    const ChatMessage* messageOf(const QString& messageId) const;
    void measure(const QString& messageId);
    // The row is built again even when the height stayed (opened previews lift its width limit).
    void queueRemeasure(const QString& messageId);
    void applySizes();
    // Shows the widget of a placed row, made first when it has none.
    void show(const QString& messageId, Entry& entry, const QRect& rect);
    void trimHidden();
    // Entries of messages the list no longer holds go now and then, at a cost spread over the
    // placements that let them pile up.
    void forgetGoneMessages();

    // The list's events still come while its owner is torn down: everything it needs is its own.
    MessageListView& _list;
    MessageListExtrasOwner _owner;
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
