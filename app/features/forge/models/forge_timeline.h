#pragma once

#include "core/sound/sound_type.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <array>

// The forge celebration's timeline: where its hammer and flying item are and how hot the anvil
// glows at each scene time t (milliseconds, 0 to 3500), and which sounds are due. Pure functions
// of t, so a frame, a test and a skipped scene all agree.
namespace belmiq::forge_timeline {

inline constexpr double kTotalMs = 3500;
inline constexpr std::array<double, 3> kStrikesMs = {700, 1300, 2000};
inline constexpr double kThirdStrikeMs = kStrikesMs[2];
inline constexpr QPointF kHead{160, 94};
inline constexpr QPointF kAnvil{160, 214};

// The standard curves.
double easeIn(double t);
double easeOut(double t);
double easeInOut(double t);
double easeInOutCubic(double t);
double easeOutCubic(double t);
double easeOutBack(double t);

struct HammerPose {
    double angle = 0; // radians, clockwise about the hand; 0 lays the head on the anvil
    double opacity = 1;
};
HammerPose hammerPose(double t);

// The bought item between the anvil and the wearer, shown while 2100 <= t < 3200.
struct FlyingItem {
    bool shown = false;
    QPointF centre;
    double scale = 1;
};
FlyingItem flyingItem(double t, const QString& kind);

// The anvil's glow 0 to 1: each strike heats it and it cools away.
double heat(double t);
// The window's flash at the third strike.
double screenLift(double t);
// The wearer's opacity, the caption's, the anvil's.
double wearerOpacity(double t);
double captionOpacity(double t);
double anvilOpacity(double t);

// The rings of the three strikes and the thunder of the third, each once, in order: a tick
// that jumps past several strikes plays each one it missed.
class SoundCues {
public:
    QList<SoundType> due(double t);
    int rings() const { return _rings; }
    bool thunder() const { return _thunder; }
    bool anyPlayed() const { return _rings > 0 || _thunder; }

private:
    int _rings = 0;
    bool _thunder = false;
};

} // namespace belmiq::forge_timeline
