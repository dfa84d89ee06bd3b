#pragma once

#include "features/forge/models/forge_celebration_item.h"

class QPainter;

namespace belmiq {

// One frame of the forge celebration's 320 x 310 stage, in stage coordinates: the painter's
// back light, the wearer, the anvil, the heat, the flying item, the hammer and the front light.
struct ForgeStageFrame {
    double t = 0;
    bool reducedMotion = false;
    bool rightToLeft = false;
    const ForgeCelebrationItem& item;
    const ForgeCelebrationWearer& wearer;
};
void paintForgeStage(QPainter& painter, const ForgeStageFrame& frame);

// Our drawings: a steel anvil on a wooden block, 240 x 116, horn to the left, its flat face 18 to
// 25 from the top; a hammer, 140 x 60, head on the left, handle to the right.
void paintAnvil(QPainter& painter);
void paintHammer(QPainter& painter);

} // namespace belmiq
