#pragma once

#include "features/channels/widgets/channel_list_rows.h"
#include "features/channels/widgets/channel_row_drag.h"

#include <QHash>
#include <QListView>
#include <QPointer>

class QVariantAnimation;

namespace belmiq {

class ChannelListModel;
class ChannelRowDelegate;
class EasedValue;
class SpeakingHold;

// The scrolling list of the column's lines. Up and Down move between channel and thread tiles
// (headers, people and count lines are passed over), Enter opens the current tile, a click opens
// a tile or presses its chat or more button, a right click asks for the tile's menu. Managers
// drag channels and categories up and down: a drop lands before or after the row under the
// pointer by the half of the row it is in.
class ChannelRowsView : public QListView {
    Q_OBJECT
public:
    static constexpr int kHoverFadeMs = 120;
    // While a drag holds the pointer this close to the top or bottom edge the list scrolls that
    // way, faster the closer it is, so a drop can reach rows out of sight.
    static constexpr int kAutoScrollZone = 28;
    static constexpr int kAutoScrollTickMs = 16;
    static constexpr int kAutoScrollMaxStep = 14;
    // A press held this long on a person with a menu opens it (wide windows; narrow ones tap).
    static constexpr int kLongPressMs = 500;
    // A speaking member's ring and glow come and go over this time.
    static constexpr int kSpeakingFadeMs = 200;

    explicit ChannelRowsView(QWidget* parent = nullptr);

    // Keeps the scroll position and the current tile (by key) across a rebuild.
    void setRows(QList<ChannelListRow> rows);
    const ChannelListModel& rowsModel() const { return *_model; }
    // Makes the selected tile the current one, without acting on it.
    void followSelection();
    // The area of a row, for tests and the lead's tooling; empty for an unknown key.
    QRect rowRect(const QString& key) const;
    ChannelRowDelegate& delegate() const { return *_delegate; }
    // The drag under way and where it would land now, if anywhere.
    const std::optional<ChannelRowDrag>& drag() const { return _drag; }
    const std::optional<ChannelRowDrop>& dropHint() const { return _drop; }
    // Ends the drag under way without dropping it, as Escape does.
    void cancelDrag();
    // How far a member's row has gone to its speaking look (0..1): speech shows at once and is
    // held for a while after it stops, so a flickering speaker does not blink.
    qreal speakingLevel(const QString& key) const;

signals:
    void rowOpened(const belmiq::ChannelListRow& row);
    void chatRequested(const belmiq::ChannelListRow& row);
    void inviteRequested(const belmiq::ChannelListRow& row);
    // A sharing member's mark: join the member's voice channel to watch the share.
    void watchRequested(const belmiq::ChannelListRow& row);
    void menuRequested(const belmiq::ChannelListRow& row, const QPoint& globalPosition);
    // A person under a voice channel whose row has a member menu.
    void memberMenuRequested(const belmiq::ChannelListRow& row, const QPoint& globalPosition);
    // A manager's header: its plus button, and a right click on a category's header.
    void createChannelRequested();
    void categoryMenuRequested(const QString& categoryId, const QPoint& globalPosition);
    // `index` counts among the other channels of the category (none: outside every category).
    void channelDropped(const belmiq::Channel& channel, const std::optional<QString>& categoryId, int index);
    // `index` counts among the other categories.
    void categoryDropped(const QString& categoryId, int index);
    // A person dropped on another voice channel; the voice member rows start these drags.
    void voiceMemberDropped(const belmiq::VoiceMemberDrag& member, const belmiq::Channel& toChannel);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int nextSelectable(int from, int step) const;
    void setHovered(const QString& key);
    qreal hoverLevel(const QString& key) const;
    void cancelLongPress();
    void startDrag(ChannelRowDrag drag, const QPoint& at);
    void moveDrag(const QPoint& at);
    void finishDrag();
    void endDrag();
    void followDragEdge();
    int autoScrollStep() const;
    void paintDrag(QPainter& p) const;
    void followSpeakers();

    struct SpeakingLook {
        SpeakingHold* hold;
        EasedValue* level;
    };

    ChannelListModel* _model;
    ChannelRowDelegate* _delegate;
    QString _hoveredKey;
    qreal _hoverLevel = 0;
    QVariantAnimation* _hoverFade;
    QPersistentModelIndex _pressed;
    QPoint _pressedAt;
    std::optional<ChannelRowDrag> _pressedDrag; // what a vertical move from the press drags
    std::optional<ChannelRowDrag> _drag;
    QPoint _dragAt;
    std::optional<ChannelRowDrop> _drop;
    int _autoScrollTimer = 0; // a Clock timer id while the drag holds near an edge
    int _longPressTimer = 0;  // a Clock timer id while a press on a person may become a long press
    QHash<QString, SpeakingLook> _speaking; // by member row key, from the first time it spoke
};

} // namespace belmiq
