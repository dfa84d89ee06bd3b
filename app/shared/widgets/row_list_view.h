#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

namespace belmiq {

// A spot of a row that answers a click by itself (an action button): `rect` is relative to the
// row's box.
struct RowHotspot {
    QString id;
    QRect rect;
    QString tooltip;
    bool enabled = true;
};

struct ListRowState {
    bool hovered = false;
    QString hoveredHotspot; // empty: none
    QString pressedHotspot;
};

// What a swipe of a row towards one side shows under it: a tinted box with a glyph at that side.
struct RowSwipe {
    QColor color;
    std::function<void(QPainter&, const QRectF& box, const QColor& color)> glyph;
};

// One row: its key, height and painter; rows without `clickable` are labels and gaps.
struct ListRow {
    QString key;
    int height = 0;
    bool clickable = false;
    std::function<void(QPainter&, const QRect& box, const ListRowState& state)> paint;
    QList<RowHotspot> hotspots;
    // The tooltip for a point outside the hotspots, empty for none: a painted label that explains
    // itself but takes no click. The box is the one `paint` gets, the point in the same coordinates.
    std::function<QString(const QRect& box, QPoint point)> tooltipAt;
    std::optional<RowSwipe> swipeToEnd;   // dragged from start to end
    std::optional<RowSwipe> swipeToStart; // dragged from end to start
};

// A painted, virtualised list of rows of fixed heights: only the rows in view are painted, a
// hover repaints the rows it leaves and enters, and the rows are replaced as a whole by their
// owner (which keeps what it shows). Rows can be dragged sideways when they allow it; the drag
// reports a swipe past a third of the width and springs back, leaving the row to its owner.
class RowListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class SwipeSide { toEnd, toStart };

    explicit RowListView(QWidget* parent = nullptr);

    // Keeps the scroll position as far as the new rows allow.
    void setRows(QList<ListRow> rows);
    const QList<ListRow>& rows() const { return _rows; }
    QStringList rowKeys() const;
    int indexOf(const QString& key) const;
    // In viewport coordinates; empty when there is no such row.
    QRect rowRect(const QString& key) const;
    QRect hotspotRect(const QString& key, const QString& hotspot) const;
    int contentHeight() const { return _total; }
    void setBottomPadding(int padding);
    // Rows painted by the last paint, for tests and benchmarks.
    int lastPaintedRows() const { return _lastPainted; }
    // Repaints one row (an image it shows arrived).
    void updateRow(const QString& key);

signals:
    void rowClicked(const QString& key);
    // The row under the pointer changed; empty for none.
    void hoveredRowChanged(const QString& key);
    void hotspotClicked(const QString& key, const QString& hotspot);
    void contextMenuRequested(const QString& key, const QPoint& globalPos);
    void swiped(const QString& key, RowListView::SwipeSide side);
    void widthChanged(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int rowAt(int y) const;       // content y
    QRect boxOf(int index) const; // viewport coordinates
    const RowHotspot* hotspotAt(int index, const QPoint& point) const;
    void setHover(int index, const QString& hotspot);
    void updateIndex(int index);
    void relayout();

    QList<ListRow> _rows;
    QList<int> _tops;
    int _total = 0;
    int _bottomPadding = 0;
    int _hovered = -1;
    QString _hoveredHotspot;
    int _pressed = -1;
    QString _pressedHotspot;
    QPoint _pressPos;
    int _dragDx = 0;
    bool _dragging = false;
    int _lastPainted = 0;
    int _reportedWidth = -1; // the viewport width widthChanged told last
};

} // namespace belmiq
