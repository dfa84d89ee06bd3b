#include "shared/avatar/avatar_icon.h"

#include "shared/widgets/cached_image.h"

#include <QPainter>

namespace belmiq {

AvatarIcon::AvatarIcon(UserAvatarSpec spec, QWidget* parent)
    : QWidget(parent)
    , _spec(std::move(spec)) {
    const int side = int(std::ceil(_spec.radius * 2));
    setFixedSize(side, side);
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
}

void AvatarIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    UserAvatar::paint(painter, QPointF(0, 0), _spec, ImageStore::instance());
}

} // namespace belmiq
