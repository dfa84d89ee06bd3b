#pragma once

#include "features/channels/widgets/channel_list_rows.h"

#include <QListView>
#include <QPointer>

class QVariantAnimation;

namespace belmiq {

class ChannelListModel;
class ChannelRowDelegate;

// The scrolling list of the column's lines. Up and Down move between channel and thread tiles
// (headers, people and count lines are passed over), Enter opens the current tile, a click opens
// a tile or presses its chat or more button, a right click asks for the tile's menu.
class ChannelRowsView : public QListView {
    Q_OBJECT
public:
    static constexpr int kHoverFadeMs = 120;

    explicit ChannelRowsView(QWidget* parent = nullptr);

    // Keeps the scroll position and the current tile (by key) across a rebuild.
    void setRows(QList<ChannelListRow> rows);
    const ChannelListModel& rowsModel() const { return *_model; }
    // Makes the selected tile the current one, without acting on it.
    void followSelection();
    // The area of a row, for tests and the lead's tooling; empty for an unknown key.
    QRect rowRect(const QString& key) const;
    ChannelRowDelegate& delegate() const { return *_delegate; }

signals:
    void rowOpened(const belmiq::ChannelListRow& row);
    void chatRequested(const belmiq::ChannelListRow& row);
    void menuRequested(const belmiq::ChannelListRow& row, const QPoint& globalPosition);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int nextSelectable(int from, int step) const;
    void setHovered(const QString& key);
    qreal hoverLevel(const QString& key) const;

    ChannelListModel* _model;
    ChannelRowDelegate* _delegate;
    QString _hoveredKey;
    qreal _hoverLevel = 0;
    QVariantAnimation* _hoverFade;
    QPersistentModelIndex _pressed;
};

} // namespace belmiq
