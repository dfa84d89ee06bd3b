/*
 * Paints an avatar with its hat and weapon, either into a given box or as a widget of fixed size.
 * The widget works out the margins for the cosmetics once, at construction, and each paint places
 * the avatar's box inside them.
 */
#include "shared/avatar/worn_avatar.h"

#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_room.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/weapons/weapon_overlay.h"
#include "shared/widgets/cached_image.h"

#include <QPainter>

namespace belmiq {

void paintWornAvatar(QPainter& painter, const QRectF& avatar, const WornLook& look) {
    UserAvatarSpec spec;
    spec.name = look.name;
    spec.radius = avatar.width() / 2;
    spec.avatarUrl = look.avatarUrl;
    spec.hatId = look.hatId;
    UserAvatar::paint(painter, avatar.topLeft(), spec, ImageStore::instance());
    // The spec above carries no weapon, so UserAvatar draws none and it is added here, over the
    // finished avatar.
    if (const Weapon* weapon = weaponById(look.weaponId)) {
        const Hat* hat = hatById(look.hatId);
        paintHeldWeapon(painter, avatar, *weapon, hat && hat->altGrip);
    }
}

// The room is computed from `_look`, as `look` has been moved from by then; this relies on `_look`
// being declared before `_room`.
WornAvatar::WornAvatar(double size, WornLook look, QWidget* parent)
    : QWidget(parent)
    , _size(size)
    , _look(std::move(look))
    , _room(HatRoom::roomFor(_look.hatId, true, QMarginsF(), _look.weaponId, size)) {
    setFixedSize(int(size) + _room.left() + _room.right(), int(size) + _room.top() + _room.bottom());
    setAccessibleName(_look.name);
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
}

void WornAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWornAvatar(painter, QRectF(QPointF(_room.left(), _room.top()), QSizeF(_size, _size)), _look);
}

} // namespace belmiq
