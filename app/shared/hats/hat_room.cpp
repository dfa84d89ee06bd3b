/*
 * Works out how far a hat and a weapon overhang an avatar and wraps the avatar in margins of that
 * size. The constructor takes its margins from roomFor, which rounds the result of cosmeticsReach.
 * They are set once, at construction.
 */
#include "shared/hats/hat_room.h"

#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_placement.h"
#include "shared/weapons/weapon_catalog.h"

#include <QVBoxLayout>

#include <cmath>

namespace belmiq {

namespace {

int hatRoomSide(double reach, double padding) {
    // Rounds up so that no part of a pixel is cut off: a reach of 12.3 with padding 4 gives 9.
    return int(std::ceil(std::max(0.0, reach - padding)));
}

} // namespace

CosmeticInsets cosmeticsReach(const std::optional<QString>& hatId, const std::optional<QString>& weaponId,
                              double size) {
    const Hat* hat = hatById(hatId);
    CosmeticInsets room = hatRoom(hat, size);
    // An empty weapon id counts as no weapon. Without a hat the alternative grip is off.
    if (weaponId && !weaponId->isEmpty())
        room = room.max(weaponReach(weaponId, hat && hat->altGrip, size));
    return room;
}

QMargins HatRoom::roomFor(const std::optional<QString>& hatId, bool sides, const QMarginsF& padding,
                          const std::optional<QString>& weaponId, double size) {
    const CosmeticInsets room = cosmeticsReach(hatId, weaponId, size);
    return QMargins(sides ? hatRoomSide(room.left, padding.left()) : 0, hatRoomSide(room.top, padding.top()),
                    sides ? hatRoomSide(room.right, padding.right()) : 0, hatRoomSide(room.bottom, padding.bottom()));
}

HatRoom::HatRoom(double size, const std::optional<QString>& hatId, QWidget* avatar,
                 const std::optional<QString>& weaponId, const QMarginsF& padding, bool sides, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(roomFor(hatId, sides, padding, weaponId, size));
    // The layout makes the avatar a child of this widget, which then owns it.
    layout->addWidget(avatar, 0, Qt::AlignCenter);
}

} // namespace belmiq
