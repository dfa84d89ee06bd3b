/*
 * Joins the rows below with the stats and art tables on the weapon id, once, and answers lookups,
 * texts, pictures and sizes from the resulting list. Worn weapons are kept per user in a bounded
 * cache, after a check against the list. The king's sword differs: its art and scales follow one
 * remembered variant shared by the whole process, which is read anew at each call and not stored
 * in the list.
 */
#include "shared/weapons/weapon_catalog.h"

#include "core/cache/lru_cache.h"
#include "core/l10n/translations.h"
#include "shared/hats/hat_bonus.h"
#include "shared/utils/cosmetic_caches.h"
#include "shared/utils/svg_picture.h"
#include "shared/weapons/weapon_art.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

struct WeaponRow {
    const char* id;
    const char* name;
    HatRarity rarity;
    double baseHeldScale;
};

// The id is also the key into the stats and art tables, and an id without a stats row silently
// takes the baseline stats. The 0.8 of the king's sword holds for variants other than regal, which
// heldScale shows at 1.
constexpr WeaponRow kWeaponRows[] = {
    {"wooden_sword", "Wooden Sword", HatRarity::common, 1.0},
    {"dagger", "Dagger", HatRarity::common, 0.85},
    {"sword", "Sword", HatRarity::uncommon, 1.0},
    {"spear", "Spear", HatRarity::uncommon, 1.12},
    {"axe", "Axe", HatRarity::rare, 1.0},
    {"war_hammer", "War Hammer", HatRarity::rare, 1.0},
    {"kings_sword", "King's Sword", HatRarity::legendary, 0.8},
    {"flail", "Flail", HatRarity::uncommon, 1.0},
    {"katana", "Katana", HatRarity::rare, 1.05},
    {"trident", "Trident", HatRarity::rare, 1.12},
    {"crystal_staff", "Crystal Staff", HatRarity::legendary, 1.1},
    {"usurper_sword", "Usurper's Sword", HatRarity::legendary, 1.0},
};

const QString kKingsSwordId = QStringLiteral("kings_sword");
const QString kRegalVariant = QStringLiteral("regal");

QList<Weapon> buildWeaponCatalog() {
    QList<Weapon> weapons;
    for (const WeaponRow& row : kWeaponRows) {
        weapons.append(Weapon{QString::fromLatin1(row.id), QString::fromUtf8(row.name), row.rarity,
                              weaponStatsOf(row.id), QString::fromUtf8(weaponArtFor(row.id)), row.baseHeldScale});
    }
    return weapons;
}

// A stored nullopt is a user known to carry no weapon; a missing entry is a user not recorded, or
// evicted since.
LruCache<QString, std::optional<QString>>& wornWeaponCache() {
    static LruCache<QString, std::optional<QString>> weapons(kCosmeticCacheUsers);
    return weapons;
}

QString& rememberedKingsSwordVariant() {
    static QString variant = kRegalVariant;
    return variant;
}

// The variant whose art is shown: the remembered one when we have its art, else regal.
QString kingsSwordShown() {
    const QString& variant = rememberedKingsSwordVariant();
    return kingsSwordArtFor(variant.toStdString()) ? variant : kRegalVariant;
}

} // namespace

// Goes by the variant shown, so an unknown name that falls back to the regal art gets the regal
// scale with it.
double Weapon::heldScale() const {
    if (id == kKingsSwordId && kingsSwordShown() == kRegalVariant)
        return 1;
    return baseHeldScale;
}

// Multiplies the held size instead of replacing it: beside an avatar of 100 the big sword's box is
// 0.92 x 100 x 0.8 = 73.6 and its art 5 x 73.6 = 368.
double Weapon::variantScale() const {
    if (id == kKingsSwordId && rememberedKingsSwordVariant() == QStringLiteral("big"))
        return 5.0;
    return 1;
}

QString Weapon::svg() const {
    const QString fragment =
        id == kKingsSwordId ? QString::fromUtf8(kingsSwordArtFor(kingsSwordShown().toStdString())) : art;
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">") + fragment +
           QStringLiteral("</svg>");
}

// The list does not change once built, so the pointers weaponById hands out stay valid, and
// WeaponOverlay can keep one.
const QList<Weapon>& weaponCatalog() {
    static const QList<Weapon> weapons = buildWeaponCatalog();
    return weapons;
}

const Weapon* weaponById(const std::optional<QString>& id) {
    if (!id || id->isEmpty())
        return nullptr;
    for (const Weapon& weapon : weaponCatalog()) {
        if (weapon.id == *id)
            return &weapon;
    }
    return nullptr;
}

std::optional<QString> resolveWeapon(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QString id = jsonToQString(value);
    return weaponById(id) ? std::optional<QString>(id) : std::nullopt;
}

QString weaponDisplayName(const Weapon& weapon) {
    return l10n::trOr(QStringLiteral("weapon_") + weapon.id, weapon.name);
}

// A value that resolves to nothing is stored too and replaces an earlier weapon; otherwise a
// weapon taken off would still be reported.
void rememberWeapon(const QString& userId, const Json& value) {
    if (userId.isEmpty())
        return;
    wornWeaponCache().put(userId, resolveWeapon(value));
}

std::optional<QString> weaponOf(const QString& userId) {
    return wornWeaponCache().get(userId).value_or(std::nullopt);
}

void clearWornWeapons() {
    wornWeaponCache().clear();
}

void rememberKingsSwordVariant(const std::optional<QString>& variant) {
    const QString trimmed = variant.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        rememberedKingsSwordVariant() = trimmed;
}

QString kingsSwordVariant() {
    return rememberedKingsSwordVariant();
}

QImage weaponArt(const Weapon& weapon, int size, qreal devicePixelRatio) {
    const double side = size * weapon.variantScale();
    return svgPicture(weapon.svg(), QSizeF(side, side), devicePixelRatio);
}

QString weaponStatsText(const WeaponStats& stats) {
    // The sword's 10.5, 5 and 2, for example, are shown as 9.25, 2.5 and 1.
    const WeaponStats battle = stats.inBattle();
    return QStringList{l10n::tr(QStringLiteral("hat_bonus_intro")),
                       l10n::tr(QStringLiteral("weapon_stat_damage")) + QLatin1Char(' ') + hatStatNumber(battle.damage),
                       l10n::tr(QStringLiteral("weapon_stat_reach")) + QLatin1Char(' ') + hatStatNumber(battle.reach),
                       l10n::tr(QStringLiteral("weapon_stat_weight")) + QLatin1Char(' ') + hatStatNumber(battle.weight)}
        .join(QLatin1Char('\n'));
}

// The tilts are -18 and -28 degrees. With y pointing down, a negative angle leans the blade to the
// left.
WeaponGrip weaponGrip(bool alternate) {
    if (alternate)
        return {-0.18, 1.06, -0.3141592653589793};
    return {0.1, 0.86, -0.4886921905584123};
}

CosmeticInsets weaponReach(const std::optional<QString>& weaponId, bool alternate, double size) {
    const Weapon* weapon = weaponById(weaponId);
    if (!weapon)
        return {};
    const WeaponGrip grip = weaponGrip(alternate);
    // The 0.92 here and the 0.84 below must match HeldWeapon::of, or the space reserved no longer
    // fits what is painted.
    const double held = 0.92 * size * weapon->heldScale();
    const double variant = weapon->variantScale();
    const double cosT = std::cos(grip.tiltRad);
    const double sinT = std::sin(grip.tiltRad);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // The blade's narrow outline rather than the whole art square.
    for (const double p : {0.36, 0.64}) {
        for (const double q : {0.05, 0.95}) {
            const double dx = variant * held * (p - 0.5);
            // Measured from the turning point at 84 % of the box: the first two terms lead to the
            // box centre, the last from there to the corner of the art, which is centred in the
            // box.
            const double dy = held / 2 - 0.84 * held + variant * held * (q - 0.5);
            const double x = dx * cosT - dy * sinT + grip.gripX * size;
            const double y = dx * sinT + dy * cosT + grip.gripY * size;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    return {std::max(0.0, -minX), std::max(0.0, -minY), std::max(0.0, maxX - size), std::max(0.0, maxY - size)};
}

} // namespace belmiq
