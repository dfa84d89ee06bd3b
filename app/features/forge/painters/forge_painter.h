#pragma once

#include <QColor>

class QPainter;

namespace belmiq {

// The light of the forge celebration on its 320 x 310 stage (y downwards): the warm glow and a
// legendary item's rays behind everything, the anvil's heat and the blows' flashes over the
// anvil, and the sparks, the third strike's bolt and the landing's glint over the hammer. Every
// frame is a function of the scene time alone: all randomness is seeded afresh each frame.
class ForgePainter {
public:
    enum class Layer { back, heat, front };

    Layer layer = Layer::back;
    double t = 0; // scene time, ms
    bool legendary = false;
    bool rightToLeft = false;
    QColor rarityColor;
    bool reducedMotion = false;

    void paint(QPainter& painter) const;

private:
    void paintBack(QPainter& painter) const;
    void paintHeat(QPainter& painter) const;
    void paintSparks(QPainter& painter, int strike) const;
    void paintBolt(QPainter& painter) const;
    void paintArrival(QPainter& painter) const;
    QColor accent() const;
    QColor mid() const;
};

} // namespace belmiq
