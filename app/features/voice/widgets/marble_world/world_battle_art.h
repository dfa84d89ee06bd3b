#pragma once

// The look of a marble fighter: a face disc with its ring, a hat (with its back layer) and a
// weapon. Hat and weapon art is parsed once per art key and kept for the process; drawn at a
// device scale it is rasterised into sprites at quarter-octave scales, so a battle repaints
// every frame from images.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QSvgRenderer;

namespace belmiq {

struct WorldBattleSide;

struct WorldArtPicture {
    std::shared_ptr<QSvgRenderer> svg;
    QSizeF size; // the view box
};

class WorldBattleArt {
public:
    // Parses the art of the side's hat (front and back) and weapon that is not loaded yet. The
    // art is compiled in, so parsing completes before this returns; a failure leaves the key
    // unloaded and a later call tries again.
    static void load(const WorldBattleSide& side);
    static void load(const std::optional<QString>& hat, const std::optional<QString>& weapon);

    static const WorldArtPicture* hat(const std::optional<QString>& id);
    static const WorldArtPicture* hatBack(const std::optional<QString>& id);
    static const WorldArtPicture* weapon(const std::optional<QString>& id);

    static QString hatKey(const QString& id);
    static QString weaponKey(const QString& id);

    // Device pixels per picture unit rounded up to a quarter octave, within 1/16 ... 16.
    static double spriteScale(double pixels);
    // The sprite of a picture at a device scale; null for a scale that is not finite and above 0.
    static const QImage* sprite(const WorldArtPicture& picture, double pixels, double* scale = nullptr);
    static int spriteCount();
    static int parseCount();
};

using WorldFaceBody = std::function<void(QPainter&)>;

// One fighter at `centre` (radius 14 in the caller's units) facing `heading`. With `pixels`
// (device pixels per unit) hat and weapon come from sprites, else they are drawn as vectors.
void paintWorldFighter(QPainter& painter, QPointF centre, const WorldFaceBody& body, const QColor& ring,
                       const std::optional<QString>& hat, const std::optional<QString>& weapon,
                       double heading, double hitFlash = 0, std::optional<double> pixels = std::nullopt,
                       double swingArc = 0);

} // namespace belmiq
