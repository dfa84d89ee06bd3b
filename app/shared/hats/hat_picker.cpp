/*
 * Builds a wrapping grid of hat cards and fits it to whatever width it gets. The constructor makes
 * the tiles once, and flowFor turns a width into a column count and a tile size. heightForWidth
 * and placeTiles both use that result, so the height promised to a layout matches where the tiles
 * land. A tap goes from a card's onTap to the owner's onSelect and changes nothing here; the mark
 * moves when the owner calls setSelected.
 */
#include "shared/hats/hat_picker.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/rewards/reward_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

namespace {

constexpr QRgb kSelectedColour = 0xFF8445EE;

QColor hatPickerNameColour() {
    return AppColors::pick(Qt::white, QColor::fromRgba(0xFF1E1F22));
}

// The "no hat" mark: a ringed cross in the muted colour.
void paintNoHatGlyph(QPainter& painter, const QRectF& box) {
    // Sizes are in units of a 48-wide box, so a 24 px box halves the ring's radius from 18 to 9
    // and thins the strokes to match.
    const qreal scale = box.width() / 48.0;
    const QPointF centre = box.center();
    painter.save();
    QPen pen(rewardTileMuted(), 1.4 * scale);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 18 * scale, 18 * scale);
    pen.setWidthF(2 * scale);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal arm = 5.5 * scale;
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(arm, -arm), centre + QPointF(-arm, arm));
    painter.restore();
}

// One card of the grid: the glyph, the name and the rarity line.
class HatSelectCard : public QWidget {
public:
    // An empty hatId makes the "no hat" card: the translated label becomes the name and _rarity
    // stays empty, which later leaves the rarity line undrawn.
    HatSelectCard(const std::optional<QString>& hatId, QWidget* parent)
        : QWidget(parent)
        , _hatId(hatId) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(hatId ? QStringLiteral("hat_card_") + *hatId : QStringLiteral("hat_card_none"));
        const Hat* hat = hatById(hatId);
        _name = hat ? hatDisplayName(*hat) : l10n::tr(QStringLiteral("reward_no_hat"));
        if (hat)
            _rarity = hatRarityName(hat->rarity);
        setAccessibleName(_name);
    }

    const std::optional<QString>& hatId() const { return _hatId; }
    void setSelected(bool selected) {
        if (selected != _selected) {
            _selected = selected;
            update();
        }
    }
    bool isSelected() const { return _selected; }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRewardTileFrame(painter, QRectF(rect()), rewardTileSurface(), rewardTileBorder());
        const RewardTileLayout layout = RewardTileLayout::of(QRectF(rect()), 4, 48);
        if (_hatId)
            paintHatGlyph(painter, layout.glyph, _hatId);
        else
            paintNoHatGlyph(painter, layout.glyph);
        paintRewardTileTexts(painter, layout, _name, hatPickerNameColour(),
                             _rarity.isEmpty() ? QString()
                                               : l10n::tr(QStringLiteral("reward_rarity_") + _rarity),
                             rewardRarityColor(_rarity));
        if (_selected) {
            painter.setPen(QPen(QColor::fromRgba(kSelectedColour), 2));
            painter.setBrush(Qt::NoBrush);
            // The 2 px stroke is centred on its path, so the 1 px inset keeps the whole outline
            // inside the widget, where it would otherwise be clipped.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // Sits 4 px in from the trailing top corner: x is 72 on a 94 px card, or 4 when the
            // layout runs right to left.
            const QRectF badge(rtl ? 4 : width() - 4 - 18, 4, 18, 18);
            paintRewardCheckBadge(painter, badge, QColor::fromRgba(kSelectedColour));
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must still be over the card, so dragging off it before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    std::optional<QString> _hatId;
    QString _name;
    QString _rarity;
    bool _selected = false;
};

} // namespace

HatSelectGrid::HatSelectGrid(Options options, QWidget* parent)
    : QWidget(parent)
    , _options(std::move(options)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QList<std::optional<QString>> ids;
    if (_options.showNone)
        ids.append(std::nullopt);
    for (const QString& id : _options.hatIds)
        if (hatById(id))
            ids.append(id);
    for (const std::optional<QString>& id : ids) {
        auto* card = new HatSelectCard(id, this);
        // Two empty optionals compare equal, so the "no hat" card is marked when nothing is
        // selected.
        card->setSelected(id == _options.selected);
        if (const Hat* hat = hatById(id)) {
            const auto note = _options.notes.constFind(*id);
            card->setToolTip(
                rewardTooltip(hatDisplayName(*hat), hatRarityName(hat->rarity),
                              note == _options.notes.cend() ? std::nullopt : std::optional<QString>(*note)));
        }
        card->onTap = [this, id] {
            if (_options.onSelect)
                _options.onSelect(id);
        };
        _tiles.append(card);
    }
    for (QWidget* extra : _options.extra) {
        // Reparenting hands ownership to the grid, which deletes the tile with its other children.
        extra->setParent(this);
        _tiles.append(extra);
    }
}

void HatSelectGrid::setSelected(const std::optional<QString>& hatId) {
    _options.selected = hatId;
    // Extra tiles share this list; the cast gives null for them, so they are passed over.
    for (QWidget* tile : _tiles)
        if (auto* card = dynamic_cast<HatSelectCard*>(tile))
            card->setSelected(card->hatId() == hatId);
}

HatSelectGrid::Flow HatSelectGrid::flowFor(int width) const {
    // Rounding up makes tileSize an upper limit, not a minimum. With 94 and a gap of 10, a width
    // of 406 gives 416 / 104 = 4 columns of 94 px, while 407 gives 5 columns of 73 px. The floor
    // of 1 keeps the count usable as a divisor.
    const int columns = std::max(1, int(std::ceil((width + kGap) / (_options.tileSize + kGap))));
    const int tileWidth = std::max(1, (width - kGap * (columns - 1)) / columns);
    return {columns, tileWidth, int(std::round(tileWidth / _options.aspect))};
}

int HatSelectGrid::heightForWidth(int width) const {
    if (_tiles.isEmpty())
        return 0;
    const Flow flow = flowFor(width);
    // Rounds up so that a part-filled last row counts: 10 tiles in 4 columns make 3 rows, and at a
    // width of 406 that is 3 * 124 + 2 * 10 = 392 px.
    const int rows = int((_tiles.size() + flow.columns - 1) / flow.columns);
    return rows * flow.tileHeight + (rows - 1) * kGap;
}

QSize HatSelectGrid::sizeHint() const {
    const int width = int(_options.tileSize * 4 + kGap * 3);
    return {width, heightForWidth(width)};
}

// The height follows the width it is given (heightForWidth); a floor of the one-column height
// would hold every layout around the grid at that height, whatever its width.
QSize HatSelectGrid::minimumSizeHint() const {
    return {int(_options.tileSize), 0};
}

void HatSelectGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

void HatSelectGrid::placeTiles() {
    const Flow flow = flowFor(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _tiles.size(); ++i) {
        const int column = i % flow.columns;
        const int row = i / flow.columns;
        const int x = column * (flow.tileWidth + kGap);
        // Right-to-left mirrors the columns, so the first tile starts at the right edge. Pixels
        // lost to flowFor's integer division stay free at the far end of the row.
        _tiles[i]->setGeometry(rtl ? width() - x - flow.tileWidth : x, row * (flow.tileHeight + kGap),
                               flow.tileWidth, flow.tileHeight);
    }
}

} // namespace belmiq
