#pragma once

#include "shared/hats/hat_tints.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <optional>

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
    // The smaller avatar and its place inside a box x box square that leaves the cosmetics room.
    static CosmeticFit fitIn(const CosmeticReach& reach, double box);
    // Forget that the URL failed, so the next paint loads it again.
    static void clearFailedUrl(const std::optional<QString>& url);
    // The picture of an avatar URL, decoded for its size on screen.
    static ImageRequest imageRequestFor(const QString& url, double radius, qreal devicePixelRatio);

    // Paints at `topLeft`; answers whether it drew the picture (rather than the initial).
    static bool paint(QPainter& painter, const QPointF& topLeft, const UserAvatarSpec& spec, ImageStore& images);
};

} // namespace belmiq
