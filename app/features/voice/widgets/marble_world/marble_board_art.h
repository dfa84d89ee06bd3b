#pragma once

// The drawing kit of the marble board, in board units on a sheet 640 x 438 with y downwards:
// parchment and ornaments, the chute, the pegs, the slot row, falling marbles with their streaks
// and shadows, pop-up signs and sparkles. Both marble games' board painters draw from it.

#include "features/voice/games/marble_world/engine/world_slot.h"

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace belmiq {

class MarbleBoardArt {
public:
    static constexpr double kWidth = 640;
    static constexpr double kHeight = 438;
    static constexpr double kSlotTop = 378;
    static constexpr double kSlotBottom = 436.5;
    static constexpr double kPegRadius = 7.1;
    static constexpr double kLitDistanceSquared = 380.25; // 19.5 units

    static void clip(QPainter& painter);
    static void sheet(QPainter& painter, double glow = 0);
    static void chute(QPainter& painter, double half = 28);
    // How many pegs light; returns the number of pegs drawn and lit, for tests.
    static std::pair<int, int> pegs(QPainter& painter, const std::vector<QPointF>& marbles, int slotCount);
    static void slotRow(QPainter& painter, const std::vector<WorldSlot>& row,
                        const QMap<int, double>& highlights);
    static void border(QPainter& painter);
    static QColor slotColor(WorldSlot slot);
    static QString slotLabel(WorldSlot slot);
    static QColor slotFill(WorldSlot slot, double highlight);
    static void sign(QPainter& painter, const QString& text, QPointF centre, const QColor& color,
                     double scale, double size, double angle);
    static void twinkle(QPainter& painter, QPointF centre, double size);
    static void fighter(QPainter& painter, QPointF centre, const QColor& ring, const QColor& face,
                        const QString& letter, const std::optional<QString>& hat,
                        const std::optional<QString>& weapon, double motion);
    // The same fighter with a face of the caller's drawing (radius 14 about the origin).
    static void fighter(QPainter& painter, QPointF centre, const QColor& ring,
                        const std::function<void(QPainter&)>& face, const std::optional<QString>& hat,
                        const std::optional<QString>& weapon, double motion);
    static void shadow(QPainter& painter, QPointF centre);
    static void streak(QPainter& painter, const std::vector<QPointF>& trail, QPointF head,
                       const QColor& color);
    static void plainFace(QPainter& painter, const QColor& color, const QString& letter);
};

} // namespace belmiq
