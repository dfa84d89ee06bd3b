#pragma once

#include "core/models/sparks.h"
#include "shared/utils/sparks_levels.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace belmiq {

class BusyRing;
class ClockAnimation;
class SparksShine;

// The bonus in percent of a pack over ten minor units per Spark, shown from 5 % up; none
// without a price.
std::optional<int> sparksPackBonus(const SparksPack& pack);

// The small prize of sparks on a pack tile, richer with the tier; `phase` 0 stands still.
void paintSparksPackPrize(QPainter& painter, const QRectF& slot, const SparksPackLook& look, int tier,
                          double phase);

// One pack on sale: its prize, ribbon, Sparks, bonus and price button. A click buys it while
// it has a buy action; hover highlights it either way.
class SparksPackTile : public QWidget {
    Q_OBJECT
public:
    SparksPackTile(SparksPack pack, int index, bool busy, std::function<void()> onBuy,
                   QWidget* parent = nullptr);

    const SparksPack& pack() const { return _pack; }
    int tier() const { return _tier; }
    bool isBusy() const { return _busy; }
    bool isHovered() const { return _hovered; }
    bool canBuy() const { return bool(_onBuy); }
    bool isAnimated() const { return _shine != nullptr; }
    QString priceText() const;
    QString ribbonText() const;
    QString bonusText() const;
    QSize sizeHint() const override;
    // Room around the card for its hover growth.
    static constexpr int kGlowRoom = 4;
    QRectF cardRect() const;
    // 0 at rest, 1 hovered, in between while it changes.
    double hoverAmount() const;
    // The glow behind the card, which the row of tiles paints (it reaches past the tile).
    void paintGlow(QPainter& painter, const QPointF& offset) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);

    SparksPack _pack;
    int _tier;
    bool _busy;
    std::function<void()> _onBuy;
    bool _hovered = false;
    bool _hoverChanged = false;
    ClockAnimation* _hover;
    SparksShine* _shine = nullptr;
    BusyRing* _spinner = nullptr;
};

// The tiles on sale side by side, wrapping onto further lines, with their glows behind them.
class SparksPackRow : public QWidget {
    Q_OBJECT
public:
    explicit SparksPackRow(QWidget* parent = nullptr);
    void addTile(SparksPackTile* tile);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
