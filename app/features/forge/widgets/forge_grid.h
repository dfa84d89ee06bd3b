#pragma once

#include <QList>
#include <QWidget>

namespace belmiq {

class ForgeCard;

// The forge's tiles in rows: as many columns as tiles of at most 128 wide fit, each tile 0.78 as
// wide as it is tall, 10 apart both ways; as tall as its rows.
class ForgeGrid : public QWidget {
public:
    explicit ForgeGrid(QWidget* parent = nullptr);

    // Replaces the tiles; the old ones go.
    void setCards(const QList<ForgeCard*>& cards);
    const QList<ForgeCard*>& cards() const { return _cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout {
        int columns;
        double tileWidth;
        double tileHeight;
    };
    Layout layoutFor(int width) const;
    void place();

    QList<ForgeCard*> _cards;
};

} // namespace belmiq
