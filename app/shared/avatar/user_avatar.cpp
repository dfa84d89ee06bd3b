/*
 * Paints a user's avatar and answers the questions of size, room and tooltip around it. A paint
 * first settles radius and origin through drawnAt(), then asks for the picture and layers the
 * hat's back, the circle, the hat's front, the weapon and the presence dot. Tooltips go through
 * the same drawnAt(), so they are tested against the avatar as drawn. URLs that failed sit in a
 * memory shared through CacheManager, which pictureFor() consults before it turns to the image
 * store.
 */
#include "shared/avatar/user_avatar.h"

#include "core/cache/cache_manager.h"
#include "core/theme/app_fonts.h"
#include "shared/avatar/avatar_animation.h"
#include "shared/avatar/status_indicator.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_overlay.h"
#include "shared/hats/hat_room.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/weapons/weapon_overlay.h"
#include "shared/widgets/cached_image.h"

#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace belmiq {

namespace {

// A name's hash picks the position, so inserting, removing or reordering entries gives existing
// names other colours. The first entry also serves the empty name.
constexpr std::array<QRgb, 27> kInitialPalette{
    0xFFBFBFBF, 0xFFA6A6A6, 0xFF8C8C8C, 0xFFA4F075, 0xFF85EB47, 0xFF67E619, 0xFFD3F688, 0xFFC2F359, 0xFFB0EF2A,
    0xFF7AFA82, 0xFF39F946, 0xFF07E816, 0xFFCCADFF, 0xFFB98FFF, 0xFF9D61FF, 0xFFFF8F8F, 0xFFFC6464, 0xFFF94343,
    0xFF78A6FC, 0xFF4C85FF, 0xFF1C5CFD, 0xFF69F7F2, 0xFF0AECF0, 0xFF07D9E8, 0xFFFFF833, 0xFFFFEE00, 0xFFF5DC01,
};

} // namespace

ImageRequest UserAvatar::imageRequestFor(const QString& url, double radius, qreal ratio) {
    ImageRequest request;
    request.url = url;
    // The diameter in device pixels, rounded up: radius 18 at ratio 1.25 asks for 45 x 45. A ratio
    // of zero or less counts as 1.
    const int side = int(std::ceil(2 * radius * (ratio > 0 ? ratio : 1)));
    request.decodeBound = QSize(side, side);
    request.animate = true;
    return avatarImageProvider(url, request);
}

QColor UserAvatar::colorForName(const QString& name) {
    if (name.isEmpty())
        return QColor::fromRgba(kInitialPalette[0]);
    // Unsigned arithmetic wraps on long names without disturbing the 31 bits the mask keeps. "A"
    // (65) gives 5381 * 33 + 65 = 177638, and 177638 % 27 picks entry 5.
    quint32 hash = 5381;
    for (QChar unit : name)
        hash = (hash * 33 + unit.unicode()) & 0x7FFFFFFF;
    return QColor::fromRgba(kInitialPalette[hash % kInitialPalette.size()]);
}

QString UserAvatar::initialOf(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// Radius 18 gives 15.3; the limits hold a radius of 10 at 10 and one of 60 at 42.
double UserAvatar::fontSize(double radius) {
    return std::clamp(0.85 * radius, 10.0, 42.0);
}

double UserAvatar::statusDotSize(double radius) {
    if (radius >= 40)
        return 16;
    return radius >= 18 ? 12 : 10;
}

CosmeticReach UserAvatar::reachOf(const std::optional<QString>& hatId, const std::optional<QString>& weaponId,
                                  double box) {
    const CosmeticInsets reach = cosmeticsReach(hatId, weaponId, box);
    return {reach.left, reach.top, reach.right, reach.bottom};
}

CosmeticReach UserAvatar::reachOf(const UserAvatarSpec& spec) {
    return reachOf(spec.hatId, spec.weaponId, 2 * spec.radius);
}

std::pair<UserAvatarSpec, QPointF> UserAvatar::drawnAt(const QPointF& topLeft, const UserAvatarSpec& spec) {
    if (!spec.fitCosmetics)
        return {spec, topLeft};
    const double box = 2 * spec.radius;
    const CosmeticReach reach = reachOf(spec.hatId, spec.weaponId, box);
    UserAvatarSpec copy = spec;
    // With the flag cleared, a copy that passes through here again stays as it is instead of
    // shrinking twice.
    copy.fitCosmetics = false;
    if (reach.isZero())
        return {copy, topLeft};
    const CosmeticFit fit = fitIn(reach, box);
    copy.radius = fit.side / 2;
    return {copy, topLeft + fit.offset};
}

QString UserAvatar::cosmeticTooltipAt(const QPointF& topLeft, const UserAvatarSpec& spec,
                                      const QPointF& point) {
    const auto [drawn, origin] = drawnAt(topLeft, spec);
    const double size = 2 * drawn.radius;
    const Hat* hat = hatById(drawn.hatId);
    if (hat && wornHatBounds(*hat, size).translated(origin).contains(point))
        return hatDisplayName(*hat);
    if (const Weapon* weapon = weaponById(drawn.weaponId)) {
        // The grip depends on the hat, so the weapon is measured with the same condition that
        // paintCosmeticsOver() paints it with. Without a hat it is the normal grip.
        if (HeldWeapon::of(*weapon, hat && hat->altGrip, size).bounds().translated(origin).contains(point))
            return weaponDisplayName(*weapon);
    }
    return QString();
}

// The avatar stays centred sideways, so the larger side reach counts twice; vertically it may
// shift, so only the sum counts. The cap of 1 keeps it from growing. Box 40 with top 10 and right
// 5 gives scale 40 / 50 = 0.8, side 32 and offset (4, 8): the hat's 10 has shrunk to the 8 left
// above.
CosmeticFit UserAvatar::fitIn(const CosmeticReach& reach, double box) {
    const double sideRoom = std::max(reach.left, reach.right);
    const double verticalRoom = reach.top + reach.bottom;
    const double scale = std::min({box / (2 * sideRoom + box), box / (verticalRoom + box), 1.0});
    const double side = box * scale;
    const double left = (box - side) / 2;
    const double low = reach.top * scale;
    // std::clamp needs its lower bound not to exceed the upper one, which rounding could otherwise
    // cause when the vertical room is used up.
    const double high = std::max(low, box - reach.bottom * scale - side);
    return {side, QPointF(left, std::clamp((box - side) / 2, low, high))};
}

// All three fields are overwritten, so a reused spec carries nothing over from another user. An
// empty user id gets no weapon.
void UserAvatar::dress(UserAvatarSpec& spec, const QString& userId, const std::optional<QString>& hatId) {
    spec.hatId = hatId;
    spec.hatTint = hatTintOf(userId);
    spec.weaponId = userId.isEmpty() ? std::nullopt : weaponOf(userId);
}

void UserAvatar::clearFailedUrl(const std::optional<QString>& url) {
    if (url)
        CacheManager::instance().failedAvatarUrls.remove(*url);
}

std::optional<QImage> UserAvatar::pictureFor(QPainter& painter, const QString& url, const QRectF& box,
                                             ImageStore& images) {
    auto& failed = CacheManager::instance().failedAvatarUrls;
    if (url.isEmpty() || failed.containsKey(url))
        return std::nullopt;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const ImageRequest request = imageRequestFor(url, box.width() / 2, ratio);
    std::optional<QImage> picture = images.image(request);
    // Only a widget can be told to repaint, and the type check is what makes the cast valid; on
    // another device the current frame is all there is. The box is mapped through the painter's
    // transform and widened by a pixel to take in its soft edges.
    if (picture && painter.device() && painter.device()->devType() == QInternal::Widget)
        images.repaintOnNextFrame(request, static_cast<QWidget*>(painter.device()),
                                  painter.transform().mapRect(box).toAlignedRect().adjusted(-1, -1, 1, 1));
    // No picture may just mean that it is still loading, so only a reported failure is remembered.
    if (!picture && images.state(request) == ImageState::failed) {
        failed.put(url, true);
        // The store forgets it too, so clearing the memory is enough to ask again.
        images.evict(request);
    }
    return picture;
}

void UserAvatar::paintCosmeticsBehind(QPainter& painter, const QRectF& box, const UserAvatarSpec& spec) {
    if (const Hat* hat = hatById(spec.hatId))
        paintHatBack(painter, box, *hat, spec.hatTint);
}

void UserAvatar::paintCosmeticsOver(QPainter& painter, const QRectF& box, const UserAvatarSpec& spec) {
    const Hat* hat = hatById(spec.hatId);
    // The hat's front goes first, so the weapon lies on top where the two meet.
    if (hat)
        paintHatFront(painter, box, *hat, spec.hatTint, spec.hatGlow, spec.hatTip);
    if (const Weapon* weapon = weaponById(spec.weaponId))
        paintHeldWeapon(painter, box, *weapon, hat && hat->altGrip);
}

bool UserAvatar::paint(QPainter& painter, const QPointF& at, const UserAvatarSpec& shown,
                       ImageStore& images) {
    const auto [spec, topLeft] = drawnAt(at, shown);
    const double r = spec.radius;
    const QRectF box(topLeft, QSizeF(2 * r, 2 * r));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied with the painter's own opacity, so a faded caller stays faded: 0.5 under 0.5
    // paints at 0.25. It covers the cosmetics and the dot as well.
    painter.setOpacity(painter.opacity() * spec.opacity);

    const std::optional<QImage> picture =
        pictureFor(painter, spec.avatarUrl.value_or(QString()), box, images);
    paintCosmeticsBehind(painter, box, spec);
    QPainterPath circle;
    circle.addEllipse(box);
    if (picture) {
        painter.setClipPath(circle);
        const QSizeF covered = QSizeF(picture->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered),
                          *picture);
        // The clip must go before the hat's front, the weapon and the dot, which reach past the
        // circle.
        painter.setClipping(false);
    } else {
        const QColor background = colorForName(spec.name);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawPath(circle);
        QFont font = appFont(fontSize(r));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        // The initial takes black or white, whichever reads better on its colour.
        painter.setPen(background.lightnessF() > 0.6 ? QColor(0, 0, 0, 222) : QColor(Qt::white));
        painter.drawText(box, Qt::AlignCenter, initialOf(spec.name));
    }
    paintCosmeticsOver(painter, box, spec);
    if (spec.status) {
        const double dot = statusDotSize(r);
        // The weapon is held in the left hand, so the dot keeps to the right whatever the language.
        const bool rtl = !weaponById(spec.weaponId) && painter.layoutDirection() == Qt::RightToLeft;
        // The dot overhangs the box by 2 at the side and the bottom: radius 18 has a dot of 12,
        // centred at 32 from the left and reaching from 26 to 38.
        const double x = rtl ? box.left() - 2 + dot / 2 : box.right() + 2 - dot / 2;
        StatusIndicator::paint(painter, QPointF(x, box.bottom() + 2 - dot / 2), dot, *spec.status);
    }
    painter.restore();
    return picture.has_value();
}

} // namespace belmiq
