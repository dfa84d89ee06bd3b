/*
 * A fixed-size widget for one avatar, measured once in the constructor and painted from the same
 * spec at the offset found there.
 */
#include "shared/avatar/avatar_icon.h"

#include "shared/widgets/cached_image.h"

#include <QPainter>
#include <cmath>

namespace belmiq {

AvatarIcon::AvatarIcon(UserAvatarSpec spec, QWidget* parent)
    : QWidget(parent)
    , _spec(std::move(spec)) {
    const double side = 2 * _spec.radius;
    // A fitted avatar keeps its cosmetics inside its own square.
    const CosmeticReach reach = _spec.fitCosmetics ? CosmeticReach() : UserAvatar::reachOf(_spec);
    _avatarTopLeft = QPointF(std::ceil(reach.left), std::ceil(reach.top));
    // With radius 16 and a reach of 2.5 left and right, the avatar starts at 3 and the width is 32
    // + 3 + 2.5, rounded up to 38.
    setFixedSize(int(std::ceil(side + _avatarTopLeft.x() + reach.right)),
                 int(std::ceil(side + _avatarTopLeft.y() + reach.bottom)));
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
}

void AvatarIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    UserAvatar::paint(painter, _avatarTopLeft, _spec, ImageStore::instance());
}

} // namespace belmiq
