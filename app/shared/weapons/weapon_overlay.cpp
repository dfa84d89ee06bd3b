/*
 * Works out where a held weapon lies beside an avatar and paints it, either into a caller's
 * painter or through a widget of its own. Both ways share HeldWeapon for the geometry and
 * paintHeldWeapon for the drawing. The widget covers the turned art's bounds and remembers where
 * the avatar lies inside them.
 */
#include "shared/weapons/weapon_overlay.h"

#include "shared/weapons/weapon_catalog.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace belmiq {

HeldWeapon HeldWeapon::of(const Weapon& weapon, bool altGrip, double size) {
    const WeaponGrip grip = weaponGrip(altGrip);
    const double side = 0.92 * size * weapon.heldScale();
    const QPointF topLeft(grip.gripX * size - side / 2, grip.gripY * size - 0.84 * side);
    QTransform transform;
    // The translation written last acts on a point first: the turning point goes to the origin, is
    // rotated, then lands on the grip. At size 100 and scale 1 in the normal grip, the side is 92,
    // topLeft (-36, 8.72) and the turning point ends at (10, 86).
    transform.translate(topLeft.x() + side / 2, topLeft.y() + 0.84 * side);
    transform.rotateRadians(grip.tiltRad);
    transform.translate(-side / 2, -0.84 * side);
    return {side, topLeft, side * weapon.variantScale(), transform};
}

QRectF HeldWeapon::bounds() const {
    const double inset = (side - artSide) / 2;
    return transform.mapRect(QRectF(inset, inset, artSide, artSide));
}

void paintHeldWeapon(QPainter& painter, const QRectF& avatar, const Weapon& weapon, bool altGrip) {
    const HeldWeapon held = HeldWeapon::of(weapon, altGrip, avatar.width());
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Takes the box side, not artSide, because weaponArt applies the variant scale itself.
    const QImage picture = weaponArt(weapon, int(std::ceil(held.side)), dpr);
    const double inset = (held.side - held.artSide) / 2;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(avatar.topLeft());
    painter.setTransform(held.transform, true);
    painter.drawImage(QRectF(inset, inset, held.artSide, held.artSide), picture);
    painter.restore();
}

WeaponOverlay::WeaponOverlay(double size, const std::optional<QString>& weaponId, bool altGrip, QWidget* parent)
    : QWidget(parent), _weapon(weaponById(weaponId)), _size(size), _altGrip(altGrip) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (_weapon)
        _held = HeldWeapon::of(*_weapon, altGrip, size);
    // Without a weapon placeOn returns early, so this zero size remains.
    resize(0, 0);
    placeOn(QPointF(0, 0));
}

void WeaponOverlay::placeOn(QPointF avatarTopLeft) {
    if (!_held)
        return;
    const QRectF bounds = _held->bounds().translated(avatarTopLeft);
    // The extra pixel on each side leaves room for smoothed edges.
    const QRect whole = bounds.toAlignedRect().adjusted(-1, -1, 1, 1);
    _avatarOrigin = avatarTopLeft - QPointF(whole.topLeft());
    setGeometry(whole);
}

void WeaponOverlay::paintEvent(QPaintEvent*) {
    if (!_held)
        return;
    QPainter painter(this);
    paintHeldWeapon(painter, QRectF(_avatarOrigin, QSizeF(_size, _size)), *_weapon, _altGrip);
}

} // namespace belmiq
