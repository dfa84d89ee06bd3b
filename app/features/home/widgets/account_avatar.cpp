/*
 * Shows an avatar painted inside a LightningStrike, which fills the whole widget. The paint
 * callback reads _look whenever it runs, so setLook only has to replace the stored value and refit
 * the room. Strikes go straight through to the child.
 */
#include "features/home/widgets/account_avatar.h"

#include "features/forge/widgets/lightning_strike.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_room.h"
#include "shared/widgets/cached_image.h"

#include <QVBoxLayout>

namespace belmiq {

AccountAvatar::AccountAvatar(Look look, int strikes, QWidget* parent)
    : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    _strike = new LightningStrike(kSize, strikes, [this](QPainter& painter, const QRectF& square) {
        UserAvatarSpec spec;
        spec.name = _look.name;
        spec.radius = square.width() / 2;
        spec.avatarUrl = _look.avatarUrl;
        spec.hatId = _look.hatId;
        const Hat* hat = hatById(_look.hatId);
        // The hat may be null, so it is tested before its rarity is read.
        spec.hatGlow = hat && hat->rarity == HatRarity::legendary;
        UserAvatar::paint(painter, square.topLeft(), spec, ImageStore::instance());
    });
    box->addWidget(_strike);
    // This has to follow the creation of _strike, because setLook calls into it.
    setLook(std::move(look));
    connect(&ImageStore::instance(), &ImageStore::imageReady, _strike, [this] { _strike->update(); });
}

void AccountAvatar::setLook(Look look) {
    _look = std::move(look);
    // An empty address is stored as none, so look() reports both the same way.
    if (_look.avatarUrl && _look.avatarUrl->isEmpty())
        _look.avatarUrl.reset();
    // The hat, and a legendary hat's glow, reach above and beside the circle.
    _strike->setRoom(HatRoom::roomFor(_look.hatId, true, QMarginsF(), std::nullopt, kSize));
    setAccessibleName(_look.name);
    // The room for the hat may have changed the size the child asks for.
    adjustSize();
}

void AccountAvatar::setStrikes(int strikes) {
    _strike->setTrigger(strikes);
}

} // namespace belmiq
