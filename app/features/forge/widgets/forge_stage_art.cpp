/*
 * Draws one frame of the forge scene from the values in the frame struct, keeping nothing between
 * frames. The stage function paints back to front: back light, wearer, anvil, heat, flying item,
 * hammer, front light. The three helpers for the wearer, the item and the hammer ask the timeline
 * functions where things stand at the frame's time and leave early when there is nothing to see.
 * The anvil and the hammer are drawn in coordinates of their own, which the callers move onto the
 * stage.
 */
#include "features/forge/widgets/forge_stage_art.h"

#include "features/forge/models/forge_timeline.h"
#include "features/forge/painters/forge_painter.h"
#include "shared/avatar/worn_avatar.h"
#include "shared/hats/hat_glyph.h"
#include "shared/weapons/weapon_catalog.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

using namespace forge_timeline;

namespace {

// 180 / π: the hammer's pose gives its angle in radians, while QPainter::rotate takes degrees. An
// angle of 0.5 becomes about 28.6 degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;
// The stage point that the hammer's grip end is pinned to and turns about.
const QPointF kHand(278, 188);

void paintWearer(QPainter& painter, const ForgeStageFrame& frame) {
    const double w = frame.reducedMotion ? 1 : wearerOpacity(frame.t);
    if (w <= 0)
        return;
    // From t = 3200 on the wearer has the forged item; at 3199 that slot is still empty. With
    // reduced motion it is worn from the first frame, since no flight is drawn.
    const bool arrived = frame.reducedMotion || frame.t >= 3200;
    WornLook look{frame.wearer.name, frame.wearer.avatarUrl, frame.wearer.hatId, frame.wearer.weaponId};
    // The forged kind replaces the wearer's own piece even before arrival, so an old hat doesn't
    // show while the new one is on its way. The other slot keeps what the wearer had.
    if (frame.item.kind == u"hat")
        look.hatId = arrived ? std::optional<QString>(frame.item.ref) : std::nullopt;
    if (frame.item.kind == u"weapon")
        look.weaponId = arrived ? std::optional<QString>(frame.item.ref) : std::nullopt;
    painter.save();
    // Multiplied with the opacity already set, so a fade applied by the caller still counts.
    painter.setOpacity(painter.opacity() * w);
    paintWornAvatar(painter, QRectF(kHead - QPointF(46, 46), QSizeF(92, 92)), look);
    painter.restore();
}

void paintFlyingItem(QPainter& painter, const ForgeStageFrame& frame) {
    const FlyingItem flying = flyingItem(frame.t, frame.item.kind);
    // The scale test also protects the divisions by the scale further down.
    if (!flying.shown || flying.scale <= 0)
        return;
    painter.save();
    painter.translate(flying.centre);
    painter.scale(flying.scale, flying.scale);
    // Centred on the origin, so the scaling grows the item about its own middle.
    const QRectF art(-38, -38, 76, 76);
    if (frame.item.kind == u"hat") {
        paintHatGlyph(painter, art, frame.item.ref);
    } else if (frame.item.kind == u"weapon") {
        // An id the catalog doesn't know gives null, and no weapon is drawn.
        if (const Weapon* weapon = weaponById(frame.item.ref)) {
            const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            // The picture is asked for at the density it ends up with on the device, then its size
            // is divided by the same factor. With ratio 2 and scale 1.5, a picture 228 pixels wide
            // is drawn 76 units wide, which the painter's scale and the device turn back into 228
            // pixels.
            const QImage picture = weaponArt(*weapon, 76, ratio * flying.scale);
            const QSizeF shown = QSizeF(picture.size()) / (ratio * flying.scale);
            painter.drawImage(QRectF(-shown.width() / 2, -shown.height() / 2, shown.width(), shown.height()),
                              picture);
        }
    }
    painter.restore();
}

void paintHammerPose(QPainter& painter, const ForgeStageFrame& frame) {
    const HammerPose pose = hammerPose(frame.t);
    if (pose.opacity <= 0)
        return;
    painter.save();
    if (frame.rightToLeft) {
        // Mirrors the 320-wide stage, x to 320 - x: the hand at 278 lands at 42, and the swing
        // turns the other way with it. It must come before the moves below.
        painter.translate(320, 0);
        painter.scale(-1, 1);
    }
    painter.setOpacity(painter.opacity() * pose.opacity);
    // Read from the bottom up: the hammer's point (140, 30), the end of its handle, goes to the
    // origin, is turned there, and is then moved to the hand.
    painter.translate(kHand);
    painter.rotate(pose.angle * kRadiansToDegrees);
    painter.translate(-QPointF(140, 30));
    paintHammer(painter);
    painter.restore();
}

} // namespace

void paintForgeStage(QPainter& painter, const ForgeStageFrame& frame) {
    // One light painter serves three passes; its layer is switched before each further paint.
    ForgePainter light{ForgePainter::Layer::back, frame.t,
                       frame.item.legendary,      frame.rightToLeft,
                       frame.item.rarityColor,    frame.reducedMotion};
    light.paint(painter);
    paintWearer(painter, frame);
    painter.save();
    painter.setOpacity(painter.opacity() * (frame.reducedMotion ? 0.5 : anvilOpacity(frame.t)));
    // Centres the 240-wide anvil on the 320-wide stage with 40 on either side; 194 + 116 puts its
    // foot on the bottom edge at 310.
    painter.translate(40, 194);
    paintAnvil(painter);
    painter.restore();
    light.layer = ForgePainter::Layer::heat;
    light.paint(painter);
    if (!frame.reducedMotion) {
        paintFlyingItem(painter, frame);
        paintHammerPose(painter, frame);
    }
    light.layer = ForgePainter::Layer::front;
    light.paint(painter);
}

void paintAnvil(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The wooden block it stands on.
    QLinearGradient wood(0, 86, 0, 116);
    wood.setColorAt(0, QColor(0xFF8A5A34));
    wood.setColorAt(1, QColor(0xFF5E3A1F));
    painter.setPen(QPen(QColor(0xFF3F2714), 1.2));
    painter.setBrush(wood);
    painter.drawRoundedRect(QRectF(58, 86, 124, 30), 4, 4);
    painter.setPen(QPen(QColor(0x665E3A1F), 1));
    for (const double y : {95.0, 104.0})
        painter.drawLine(QPointF(64, y), QPointF(176, y));

    // The steel: horn to the left, the flat face on top, a waist and a foot.
    QPainterPath steel;
    // Runs clockwise from the tip of the horn and comes back to it.
    steel.moveTo(2, 21);
    steel.cubicTo(24, 18, 40, 18, 52, 18);
    steel.lineTo(212, 18);
    steel.lineTo(212, 38);
    steel.cubicTo(190, 40, 168, 44, 160, 56);
    steel.lineTo(160, 70);
    steel.lineTo(184, 74);
    steel.lineTo(188, 86);
    steel.lineTo(52, 86);
    steel.lineTo(56, 74);
    steel.lineTo(80, 70);
    steel.lineTo(80, 56);
    steel.cubicTo(72, 44, 58, 40, 50, 36);
    steel.cubicTo(36, 32, 18, 26, 2, 21);
    steel.closeSubpath();
    QLinearGradient body(0, 18, 0, 86);
    body.setColorAt(0, QColor(0xFF8D96A3));
    body.setColorAt(0.35, QColor(0xFF5B636F));
    body.setColorAt(1, QColor(0xFF353B44));
    painter.setPen(QPen(QColor(0xFF23272E), 1.4));
    painter.setBrush(body);
    painter.drawPath(steel);
    // The face plate catches the light.
    QLinearGradient face(0, 18, 0, 25);
    face.setColorAt(0, QColor(0xFFD3D9E1));
    face.setColorAt(1, QColor(0xFF9AA3AF));
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRect(QRectF(52, 18, 160, 7));
    painter.setPen(QPen(QColor(0x55FFFFFF), 1));
    painter.drawLine(QPointF(8, 20.5), QPointF(50, 18.6));
    painter.restore();
}

void paintHammer(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The handle, then its wrapped grip.
    QLinearGradient wood(0, 25, 0, 35);
    wood.setColorAt(0, QColor(0xFFB07A47));
    wood.setColorAt(1, QColor(0xFF7A4C27));
    painter.setPen(QPen(QColor(0xFF4A2C14), 1));
    painter.setBrush(wood);
    // The handle starts at x = 36, under the head that ends at 40 and is painted later, so the
    // joint is hidden.
    painter.drawRoundedRect(QRectF(36, 25, 102, 10), 5, 5);
    painter.setBrush(QColor(0xFF3B2A20));
    painter.drawRoundedRect(QRectF(104, 24, 34, 12), 5, 5);
    painter.setPen(QPen(QColor(0xFF6E5644), 1.2));
    // Six slanted stitches, from x = 108 to 133; the last ends at 136, inside the grip's edge at
    // 138.
    for (double x = 108; x < 136; x += 5)
        painter.drawLine(QPointF(x, 24.5), QPointF(x + 3, 35.5));
    // The steel head, its face down at the bottom, banded at both ends.
    QLinearGradient steel(4, 0, 40, 0);
    steel.setColorAt(0, QColor(0xFF5B636F));
    steel.setColorAt(0.45, QColor(0xFFB4BCC7));
    steel.setColorAt(1, QColor(0xFF4A515C));
    painter.setPen(QPen(QColor(0xFF23272E), 1.2));
    painter.setBrush(steel);
    painter.drawRoundedRect(QRectF(4, 8, 36, 48), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF3A4049));
    painter.drawRect(QRectF(4, 12, 36, 4));
    painter.drawRect(QRectF(4, 48, 36, 4));
    painter.restore();
}

} // namespace belmiq
