#pragma once

// A small floating panel over a marble map that replays the battle a feed shows now: a header
// with both sides (face, standing count, name), crossed swords and the battles waiting, and the
// arena below. Dragged by its header; the place it is dragged to is kept for every later window.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <map>
#include <optional>

class QLabel;

namespace belmiq {

class MarbleBattleFeed;
class WorldLiveBattle;
struct WorldFighter;
struct WorldPlayer;

// The arena's costly pieces kept between frames for one battle: the ground with its rocks and
// the two face discs; emptied when the battle changes.
class MarbleArenaCache {
public:
    void forBattle(qint64 id);
    const QImage& ground(const WorldLiveBattle& battle, QSizeF arena, double pixelRatio);
    const QImage& face(int side, const QColor& color, const QString& name, int pixels);
    void clear();
    bool hasGround() const { return !m_ground.isNull(); }

private:
    std::optional<qint64> m_battle;
    QImage m_ground;
    QSizeF m_groundArena;
    double m_groundRatio = 0;
    struct Face {
        QColor color;
        QString name;
        int pixels = 0;
        QImage image;
    };
    std::map<int, Face> m_faces;
};

// Draws one live battle into a box: ground, fighters with gear, health and counts, side labels
// and, once decided, the verdict.
void paintMarbleArena(QPainter& painter, const QSizeF& size, const WorldLiveBattle& battle,
                      const MarbleBattleFeed& feed, MarbleArenaCache& cache, double pixelRatio);

class MarbleWorldBattleWindow : public QWidget {
    Q_OBJECT
public:
    explicit MarbleWorldBattleWindow(const MarbleBattleFeed& feed, QWidget* parent = nullptr);

    static QSizeF sizeFor(QSizeF area);
    static QPointF placeFor(QSizeF screen, QSizeF size, std::optional<QRectF> bounds);
    // Where the last window was dragged to; none until the first drag.
    static std::optional<QPointF>& draggedPlace();

    // The area it floats in (in the parent) and where it belongs within it.
    void place(const QRect& area, std::optional<QRectF> bounds);
    // Re-reads the feed: hidden while there is no battle.
    void refresh();
    // One animation frame: the arena and the standing counts.
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString nameOf(int side) const;
    QColor colorOf(int side) const;

    const MarbleBattleFeed& m_feed;
    QRect m_area;
    std::optional<QRectF> m_bounds;
    MarbleArenaCache m_cache;
    std::optional<QPointF> m_dragFrom;
    QPointF m_dragStartPlace;
    QLabel* m_counts[2];
    QLabel* m_names[2];
    QLabel* m_queue;
    QWidget* m_faces[2];
    std::optional<qint64> m_facesFor;
    QWidget* m_arena;
    QWidget* m_header;
};

} // namespace belmiq
