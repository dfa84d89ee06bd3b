/*
 * Turns a collection's grants into a strip that folds: a header button and, under it, a wrapping
 * block of tiles with tooltips. The constructor filters the grants through the hat and weapon
 * catalogues and builds the widgets once; nothing here refreshes them, so other grants or worn
 * items need a new strip. A click on the header flips its checked state, whose toggled signal runs
 * setExpanded, and that opens or closes the SizeReveal around the tiles. Header and tiles lay
 * themselves out by hand and mirror their positions for right-to-left layouts.
 */
#include "features/rewards/widgets/reward_collection_strip.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/rewards/widgets/reward_paint.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/size_reveal.h"

#include <QAbstractButton>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kTile = 40;
constexpr int kTileGap = 6;
constexpr int kHeaderHeight = 32;
constexpr int kRevealGap = 8;
constexpr int kRevealMs = 160;

// One collected item: the art on a rounded square, outlined in the primary colour when worn.
class CollectionTile : public QWidget {
public:
    CollectionTile(std::optional<QString> hatRef, const Weapon* weapon, bool worn, QWidget* parent)
        : QWidget(parent)
        , _hatRef(std::move(hatRef))
        , _weapon(weapon)
        , _worn(worn) {
        setFixedSize(kTile, kTile);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the path, so the square is inset by half the border; otherwise the
        // outer half of the stroke would be cut off at the widget's edge. Worn gives an inset of
        // 1, not worn 0.5.
        const double border = _worn ? 2 : 1;
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 9,
                              9);
        painter.fillPath(square, AppColors::cardBackground());
        painter.strokePath(square, QPen(_worn ? AppColors::primary() : AppColors::dividerLight(), border));
        if (_hatRef) {
            paintHatGlyph(painter, QRectF((kTile - 28) / 2.0, (kTile - 28) / 2.0, 28, 28), _hatRef);
        } else if (_weapon) {
            // The art is asked for at the screen's pixel ratio, and its pixel size divided by that
            // ratio gives the size to draw. An image of 52 x 40 pixels at ratio 2 is shown 26 x
            // 20, at (7, 10) in the 40-wide tile. The division also keeps the art's own
            // proportions.
            const qreal ratio = devicePixelRatioF();
            const QImage art = weaponArt(*_weapon, 26, ratio);
            const QSizeF shown = QSizeF(art.size()) / ratio;
            painter.drawImage(
                QRectF(QPointF((kTile - shown.width()) / 2, (kTile - shown.height()) / 2), shown), art);
        }
    }

private:
    std::optional<QString> _hatRef;
    // Borrowed, not owned: the catalogue entry has to outlive the tile. Null for a hat tile.
    const Weapon* _weapon;
    bool _worn;
};

// The tiles in rows as wide as the strip, 6 apart.
class TileWrap : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The hint is the narrowest useful shape, a single column: three tiles give 40 x 132.
    QSize sizeHint() const override { return {kTile, heightForWidth(kTile)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Walks the tiles in the order they were added and returns the height they need; the tiles are
    // moved only when `move` is set, so measuring and layout share one rule and cannot disagree.
    // At width 100 the tiles start at x 0 and 46; a third at 92 would end at 132, so it goes to x
    // 0, y 46, and the height becomes 86. No tiles give 0.
    int place(int width, bool move) const {
        int x = 0;
        int y = 0;
        const QList<QWidget*> tiles = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* tile : tiles) {
            // The x > 0 test keeps the first tile of a row in place even when the width is below
            // 40; without it a narrow strip would begin with an empty row. The gap after the last
            // tile does not count, so width 132 still takes three.
            if (x > 0 && x + kTile > width) {
                x = 0;
                y += kTile + kTileGap;
            }
            if (move)
                tile->move(layoutDirection() == Qt::RightToLeft ? width - x - kTile : x, y);
            x += kTile + kTileGap;
        }
        return tiles.isEmpty() ? 0 : y + kTile;
    }
};

// The strip's header: the trophy, "Collection", the count and the arrow that tells its state.
class CollectionHeader : public QAbstractButton {
public:
    CollectionHeader(QString count, QWidget* parent)
        : QAbstractButton(parent)
        , _count(std::move(count)) {
        setFixedHeight(kHeaderHeight);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        // The title and count are only painted, never set as the button's text, so assistive tools
        // get them from here.
        setAccessibleName(l10n::tr(QStringLiteral("reward_collection")) + QStringLiteral(", ") + _count);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QPainterPath ink;
            ink.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(ink, AppColors::hover());
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Takes x as a distance from the start side and gives the left edge to paint at. In a
        // header 300 wide, at(4, 16) is 4 from left to right and 280 from right to left.
        const auto at = [&](double x, double w) { return rtl ? width() - x - w : x; };
        const double middle = height() / 2.0;
        paintTrophyIcon(painter, QRectF(at(4, 16), middle - 8, 16, 16), AppColors::textSecondary());
        QFont label = appFont(12);
        painter.setFont(label);
        painter.setPen(AppColors::textSecondary());
        const QString title = l10n::tr(QStringLiteral("reward_collection"));
        const double titleWidth = QFontMetricsF(label).horizontalAdvance(title);
        painter.drawText(QRectF(at(28, titleWidth), 0, titleWidth, height()), Qt::AlignVCenter, title);
        QFont count = appFont(11);
        count.setWeight(QFont::DemiBold);
        painter.setFont(count);
        painter.setPen(AppColors::primaryLight());
        const double countLeft = 28 + titleWidth + 8;
        // The 30 held back are the arrow's 22 plus a gap of 8. With width 200 and a title of 60,
        // the count starts at 96 and gets 74, ending at 170 before the arrow at 178. A long title
        // would make this negative, hence the floor of 0.
        const double countWidth = std::max(0.0, width() - countLeft - 30);
        painter.drawText(QRectF(at(countLeft, countWidth), 0, countWidth, height()), Qt::AlignVCenter,
                         QFontMetricsF(count).elidedText(_count, Qt::ElideRight, countWidth));
        paintHomeIcon(painter, isChecked() ? HomeIcon::expandLess : HomeIcon::expandMore,
                      QRectF(at(width() - 22, 18), middle - 9, 18, 18), AppColors::textSecondary());
    }
    // The hover ink depends on underMouse() at paint time, so entering and leaving both have to
    // ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString _count;
};

QString reasonOf(const RewardGrant& grant, bool ownVoice) {
    return ownVoice ? rewardReasonForOwner(grant.source, grant.itemId)
                    : rewardReasonNeutral(grant.source, grant.itemId);
}

} // namespace

RewardCollectionStrip::RewardCollectionStrip(const RewardCollection& collection,
                                             const std::optional<QString>& wornHat,
                                             const std::optional<QString>& wornWeapon, bool ownVoice,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reward_collection_strip"));
    QList<RewardGrant> hats = collection.hats();
    // Grants whose ref is not in the catalogue go first, from the local list. The count in the
    // header then matches the tiles, and the loops below can dereference hatById and weaponById
    // without a null check.
    hats.removeIf([](const RewardGrant& grant) { return !hatById(grant.ref); });
    QList<RewardGrant> weapons = collection.weapons();
    weapons.removeIf([](const RewardGrant& grant) { return !weaponById(grant.ref); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With nothing to show the strip takes no space and `_tiles` stays null, which setExpanded
    // relies on.
    if (hats.isEmpty() && weapons.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    auto* header = new CollectionHeader(
        l10n::trArgs(QStringLiteral("rewards_collected"),
                     {{QStringLiteral("n"), QString::number(hats.size() + weapons.size())},
                      {QStringLiteral("total"), QString::number(collection.total)}}),
        this);
    header->setObjectName(QStringLiteral("reward_collection_header"));
    connect(header, &QAbstractButton::toggled, this, &RewardCollectionStrip::setExpanded);
    column->addWidget(header);

    auto* tiles = new TileWrap;
    tiles->setObjectName(QStringLiteral("reward_collection_tiles"));
    for (const RewardGrant& grant : std::as_const(hats)) {
        const Hat* hat = hatById(grant.ref);
        // A ref compared with an empty optional is false, so when nothing is worn no tile gets the
        // worn outline.
        auto* tile = new CollectionTile(grant.ref, nullptr, grant.ref == wornHat, tiles);
        tile->setObjectName(QStringLiteral("collection_hat_") + grant.ref);
        tile->setToolTip(
            rewardTooltip(hatDisplayName(*hat), hatRarityName(hat->rarity), reasonOf(grant, ownVoice)));
    }
    for (const RewardGrant& grant : std::as_const(weapons)) {
        const Weapon* weapon = weaponById(grant.ref);
        auto* tile = new CollectionTile(std::nullopt, weapon, grant.ref == wornWeapon, tiles);
        tile->setObjectName(QStringLiteral("collection_weapon_") + grant.ref);
        tile->setToolTip(rewardTooltip(weaponDisplayName(*weapon), hatRarityName(weapon->rarity),
                                       reasonOf(grant, ownVoice)));
    }
    _tiles = new SizeReveal(tiles, kRevealGap, kRevealMs, this);
    _tiles->setObjectName(QStringLiteral("reward_collection_reveal"));
    column->addWidget(_tiles);
}

void RewardCollectionStrip::setExpanded(bool expanded) {
    // An empty strip has nothing to open, and a repeated state must not reach the reveal again.
    if (!_tiles || expanded == _expanded)
        return;
    _expanded = expanded;
    _tiles->setOpen(expanded);
}

} // namespace belmiq
