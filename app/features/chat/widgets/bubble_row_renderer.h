#pragma once

#include "features/chat/widgets/message_row_renderer.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <utility>

namespace belmiq {

class HatTipAnimations;
class HatTipLine;
class MessageBubble;
class WelcomeMessageBubble;
struct BubbleContext;
struct BubbleReaction;

// Draws the list's message rows as painted message bubbles, hat tips as their lines and
// welcomes as their centred rows. One
// bubble is kept per row key while the row's content stays the same, in a bounded cache, so
// scrolling back reuses laid-out text instead of parsing it again.
class BubbleRowRenderer : public QObject, public MessageRowRenderer {
    Q_OBJECT
public:
    static constexpr int kCachedBubbles = 600;

    explicit BubbleRowRenderer(QObject* parent = nullptr);
    ~BubbleRowRenderer() override;

    int heightForWidth(const ChatListRow& row, int width) override;
    void paint(QPainter& painter, const QRect& rect, const ChatListRow& row, const RowPaintState& state) override;
    std::optional<RowHit> hitTest(const ChatListRow& row, const QRect& rect, QPoint point) override;
    bool activate(const ChatListRow& row, const QRect& rect, QPoint point) override;
    void entered(const ChatListRow& row) override;
    int textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) override;
    int textLength(const ChatListRow& row) override;
    QString textOf(const ChatListRow& row, RowTextRange range) override;
    void invalidateLayouts() override;
    std::optional<QRect> embedRect(const ChatListRow& row, const QRect& rect) override;
    std::optional<QRect> extrasRect(const ChatListRow& row, const QRect& rect) override;

    static BubbleContext contextOf(const ChatListRow& row);
    // The row's reactions as a bubble draws them, with the names of who reacted.
    static std::pair<QList<BubbleReaction>, QHash<QString, QString>> reactionsOf(const ChatListRow& row);

signals:
    // A row's bubble looks different now (an image or emoji arrived, spoilers shown); with
    // `sizeChanged` its height must be measured again.
    void rowChanged(const QString& key, bool sizeChanged);

private:
    struct Entry;

    struct TipEntry;
    struct WelcomeEntry;

    MessageBubble& bubbleFor(const ChatListRow& row);
    // The row's tip line; null when the row is no hat tip or its marker is broken.
    HatTipLine* tipLineFor(const ChatListRow& row);
    // The row's welcome; null for any other row.
    WelcomeMessageBubble* welcomeFor(const ChatListRow& row);
    // Whether the hovered welcome shows its react button: only in a window wide enough.
    bool showsReactButton(bool hovered) const;

    QCache<QString, Entry> _bubbles;
    QCache<QString, TipEntry> _tipLines;
    QCache<QString, WelcomeEntry> _welcomes;
    HatTipAnimations* _tips;
};

} // namespace belmiq
