#pragma once

#include <QLayout>
#include <QList>

namespace belmiq {

// One row of the people grid: every item the same width with `gap` between them, and all as
// tall as the tallest (at least `minHeight`). Items that may grow fill that height; the others
// keep their own height at the top.
class EqualHeightRow : public QLayout {
public:
    EqualHeightRow(qreal gap, qreal minHeight, QWidget* parent = nullptr);
    ~EqualHeightRow() override;

    // The column width and the left edge of each of `count` items in `width`.
    static qreal columnWidth(qreal width, int count, qreal gap);
    static QList<qreal> columnLefts(qreal width, int count, qreal gap);

    qreal gap() const { return _gap; }
    qreal minHeight() const { return _minHeight; }
    // A changed value lays the row out again; the same value does nothing.
    void setGap(qreal gap);
    void setMinHeight(qreal minHeight);
    // How many times the row placed its items (for telling whether a change laid it out).
    int placements() const { return _placements; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int rowHeight(qreal columnWidth) const;

    QList<QLayoutItem*> _items;
    qreal _gap;
    qreal _minHeight;
    int _placements = 0;
};

} // namespace belmiq
