#pragma once

#include "core/utils/json.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_placement.h"
#include "shared/weapons/weapon_stats.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

struct Weapon {
    QString id;
    QString name; // built-in English name, the translation's fallback
    HatRarity rarity;
    WeaponStats stats;
    QString art; // SVG fragment in a 100 x 100 frame, blade up, grip at the bottom centre
    double baseHeldScale;

    // Size of the held art relative to the standard held size.
    double heldScale() const;
    // How much larger than its held box the art is drawn (the big king's sword).
    double variantScale() const;
    // The SVG document (for the king's sword, of the remembered variant).
    QString svg() const;

    bool operator==(const Weapon& other) const { return id == other.id; }
};

// All 12 weapons in catalogue order.
const QList<Weapon>& weaponCatalog();
// The catalogue weapon of an id (exact, case-sensitive); nullptr for none or an unknown id.
const Weapon* weaponById(const std::optional<QString>& id);
// The value when it is a non-empty text naming a catalogue weapon.
std::optional<QString> resolveWeapon(const Json& value);
QString weaponDisplayName(const Weapon& weapon);

// The worn-weapon record, filled from profiles. A remembered none means the user is known to
// carry no (known) weapon.
void rememberWeapon(const QString& userId, const Json& value);
std::optional<QString> weaponOf(const QString& userId);
// Forgets every remembered weapon (sign-out).
void clearWornWeapons();

// The king's sword art the service chose; blank leaves the previous choice.
void rememberKingsSwordVariant(const std::optional<QString>& variant);
// The remembered variant as given (the art falls back to "regal" for unknown names).
QString kingsSwordVariant();

// A picture of the weapon for a size x size box. An art larger than its box (variant scale
// above 1) gives a larger picture, to be centred on the box that it overflows.
QImage weaponArt(const Weapon& weapon, int size, qreal devicePixelRatio = 1.0);

// The intro line, then damage, reach and weight in battle.
QString weaponStatsText(const WeaponStats& stats);

struct WeaponGrip {
    double gripX; // fractions of the avatar diameter
    double gripY;
    double tiltRad;
};

WeaponGrip weaponGrip(bool alternate);
// How far the held weapon sticks out of an avatar box of side `size`; zero for an unknown id.
CosmeticInsets weaponReach(const std::optional<QString>& weaponId, bool alternate, double size);

} // namespace belmiq
