#pragma once

#include "shared/hats/hat_tints.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <optional>
#include <utility>

namespace belmiq {

class ImageStore;
struct ImageRequest;

// What a UserAvatar shows: the picture when it loads, else the coloured initial of `name`; the
// worn hat, which may reach beyond the square; the presence dot when a status is given. The
// avatar is 2 x radius square.
struct UserAvatarSpec {
    QString name;
    double radius = 18;
    std::optional<QString> status;
    std::optional<QString> avatarUrl;
    std::optional<QString> hatId; // a catalogue hat, drawn over (and behind) the circle
    std::optional<HatTint> hatTint;
    QTransform hatTip; // a tip under way (hatTipTransform), on the hat's front layer
    std::optional<QString> weaponId; // a catalogue weapon, held beside the circle
    bool hatGlow = false;            // the golden glow behind a legendary hat
    bool fitCosmetics = false;       // shrink so that hat and weapon stay inside the 2 x radius square
    double opacity = 1; // a deleted author's "?" is drawn at half
};

// Room that cosmetics need beyond each side of the avatar's box.
struct CosmeticReach {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool isZero() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
};

struct CosmeticFit {
    double side = 0;
    QPointF offset;
};

// The one avatar of the app, painted. A picture that fails to load is remembered for 30 minutes
// (500 URLs) and the initial drawn instead, without asking again.
class UserAvatar {
public:
    // 27 fixed colours picked by a 31-bit djb2 hash of the name's UTF-16 code units.
    static QColor colorForName(const QString& name);
    // The first code unit in upper case, "?" for an empty name.
    static QString initialOf(const QString& name);
    static double fontSize(double radius);
    static double statusDotSize(double radius);
    // How far the hat and the weapon reach past a box x box avatar, per side.
    static CosmeticReach reachOf(const std::optional<QString>& hatId, const std::optional<QString>& weaponId,
                                 double box);
    // The same for the spec's hat and weapon on its own circle.
    static CosmeticReach reachOf(const UserAvatarSpec& spec);
    // The smaller avatar and its place inside a box x box square that leaves the cosmetics room.
    static CosmeticFit fitIn(const CosmeticReach& reach, double box);
    // The avatar as drawn at `topLeft`: the spec itself, or with fitCosmetics its shrunken copy
    // and where that copy's box starts.
    static std::pair<UserAvatarSpec, QPointF> drawnAt(const QPointF& topLeft, const UserAvatarSpec& spec);
    // What the pointer at `point` finds on an avatar painted at `topLeft`: the name of the hat
    // or the weapon under it, else the empty text. The hat's name wins where the two overlap.
    static QString cosmeticTooltipAt(const QPointF& topLeft, const UserAvatarSpec& spec,
                                     const QPointF& point);
    // Puts on the avatar what the user wears: the hat (unknown ids draw nothing), the user's
    // remembered hat colours and held weapon.
    static void dress(UserAvatarSpec& spec, const QString& userId, const std::optional<QString>& hatId);
    // Forget that the URL failed, so the next paint loads it again.
    static void clearFailedUrl(const std::optional<QString>& url);
    // The picture of an avatar URL, decoded for its size on screen.
    static ImageRequest imageRequestFor(const QString& url, double radius, qreal devicePixelRatio);
    // The picture of the avatar at `url` for the circle `box` that `painter` paints: the frame of
    // this moment, the painted widget repainted there when the next one is due; none while it
    // loads or after it failed. Views that draw a person's picture in a look of their own take it
    // from here.
    static std::optional<QImage> pictureFor(QPainter& painter, const QString& url, const QRectF& box,
                                            ImageStore& images);

    // Paints at `topLeft`; answers whether it drew the picture (rather than the initial).
    static bool paint(QPainter& painter, const QPointF& topLeft, const UserAvatarSpec& spec, ImageStore& images);
    // The spec's cosmetics on the circle `box`, for views that paint the circle in a look of their
    // own: what stands behind it (the hat's back layer), then, once the circle is painted, what
    // stands over it (the hat's front layer and the held weapon).
    static void paintCosmeticsBehind(QPainter& painter, const QRectF& box, const UserAvatarSpec& spec);
    static void paintCosmeticsOver(QPainter& painter, const QRectF& box, const UserAvatarSpec& spec);
};

} // namespace belmiq
