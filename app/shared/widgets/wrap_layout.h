#pragma once

#include <QLayout>
#include <QList>

namespace belmiq {

// Lays its items left to right and wraps them onto further lines.
class WrapLayout : public QLayout {
public:
    // `overhang`: how far items reach past the layout's sides (room they paint glows in), so
    // that their visible parts line up with the edges.
    explicit WrapLayout(int spacing, int overhang = 0, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _gap;
    int _overhang;
};

} // namespace belmiq
