/*
 * Draws and runs the tiles that sell packs, and the wrapping row that holds them. A tile's tier, 0
 * to 3, selects its look and strengthens its halo, border and glow. One hover animation drives
 * both the card, which the tile paints, and the glow, which the row paints beneath its tiles by
 * calling back into each one; every tick therefore repaints both widgets. A second clock, present
 * only on tiles that move, supplies the phase for the sparkles, whose blurred images are cached
 * across all tiles. Painting walks down the card in the same steps that sizeHint adds up.
 */
#include "features/sparks/widgets/sparks_pack_tile.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "features/sparks/services/price_catalog.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/sparks_level_badge.h"
#include "shared/widgets/wrap_layout.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace belmiq {

using namespace sparks_paint;

namespace {

constexpr int kTileWidth = 132;
constexpr int kHoverMs = 160;
constexpr int kRoom = SparksPackTile::kGlowRoom;

// A sparkle with its glow, blurred once per size, blur, colour and pixel ratio.
const QImage& glowingSparkle(double size, double blur, const QColor& colour, double dpr, double& margin) {
    struct Entry {
        QImage image;
        double margin;
    };
    // Shared by all tiles and never emptied, so callers should keep the number of different sizes
    // low. The returned reference points into this hash and a later insert may move it: draw the
    // image before asking for the next one. There is no lock, so calls must come from one thread.
    static QHash<QString, Entry> cache;
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(size).arg(blur).arg(colour.rgba()).arg(dpr);
    auto found = cache.find(key);
    if (found == cache.end()) {
        QImage glyph(QSizeF(size * dpr, size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is read for the blur.
            QPainter p(&glyph);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            paintPeopleIcon(p, PeopleIcon::sparkles, QRectF(0, 0, size, size), colour);
        }
        int pixels = 0;
        // The blur returns a larger image and its added border in device pixels. The sharp glyph
        // is then drawn back over its glow, shifted by that border.
        QImage glow = blurredSilhouette(glyph, blur / 2 * dpr, faded(colour, 0.85), pixels);
        {
            QPainter p(&glow);
            p.drawImage(pixels, pixels, glyph);
        }
        glow.setDevicePixelRatio(dpr);
        // The border is stored in logical pixels, as the caller positions in those: 20 device
        // pixels at a ratio of 2 are 10.
        found = cache.insert(key, Entry{glow, pixels / dpr});
    }
    margin = found->margin;
    return found->image;
}

// One sparkle of a prize: x and y are its upper left corner within the layout's box, and index
// sets its twinkle apart from the others.
struct PrizeSpark {
    double size, blur;
    int index;
    double x, y;
};

QSizeF layoutBox(SparksPackLayout layout) {
    switch (layout) {
    case SparksPackLayout::single:
        return {30, 30};
    case SparksPackLayout::handful:
        return {50, 46};
    case SparksPackLayout::pile:
        return {58, 52};
    case SparksPackLayout::burst:
        return {60, 60};
    }
    return {30, 30};
}

QList<PrizeSpark> prizeSparks(SparksPackLayout layout, double t) {
    switch (layout) {
    case SparksPackLayout::single:
        return {{30, 10, 0, 0, 0}};
    case SparksPackLayout::handful:
        return {{32, 12, 0, 12, 8}, {16, 6, 1, 0, 0}, {18, 6, 2, 34, 26}};
    case SparksPackLayout::pile:
        return {{12, 5, 5, 24, 0}, {16, 6, 1, 0, 4},   {18, 6, 2, 40, 2},
                {14, 5, 3, 2, 32}, {16, 6, 4, 42, 32}, {30, 12, 0, 15, 13}};
    case SparksPackLayout::burst: {
        QList<PrizeSpark> sparks;
        // Eight sparks 45 degrees apart on a circle of radius 23 around (30, 30), alternately 11
        // and 8 px. While t goes from 0 to 1 the ring makes a quarter turn, which is two places,
        // so large sparks end where large ones began. At t = 0 the first lies at 30 + 23 - 5.5 =
        // 47.5 across and 24.5 down.
        for (int a = 0; a < 8; ++a) {
            const double s = a % 2 == 1 ? 8 : 11;
            const double angle = kPi * t / 2 + a * kPi / 4;
            sparks.append(
                {s, 5, a + 1, 30 + 23 * std::cos(angle) - s / 2, 30 + 23 * std::sin(angle) - s / 2});
        }
        // The centre spark swells and shrinks by 8 percent twice per cycle, between about 29.4 and
        // 34.6 px.
        sparks.append({32 * (1 + 0.08 * std::sin(4 * kPi * t)), 14, 0, 14, 14});
        return sparks;
    }
    }
    return {};
}

} // namespace

// Ten units of the price amount count as one spark, and the bonus is what the pack gives beyond
// that. An amount of 1000 has a base of 100, so 120 sparks give 20, while 104 give 4, which is
// under 5 and not shown. A missing or zero price ends early, before the division.
std::optional<int> sparksPackBonus(const SparksPack& pack) {
    if (!pack.priceAmount || *pack.priceAmount <= 0)
        return std::nullopt;
    const double base = double(*pack.priceAmount) / 10;
    const int bonus = int(std::round((double(pack.sparks) - base) / base * 100));
    if (bonus < 5)
        return std::nullopt;
    return bonus;
}

void paintSparksPackPrize(QPainter& painter, const QRectF& slot, const SparksPackLook& look, int tier,
                          double phase) {
    // The halo's diameter: 34 at tier 0, up to 58 at tier 3, which just fills the 58 px the tile
    // reserves for the prize.
    const double halo = 34 + 8 * tier;
    // The absolute value makes the halo brighten twice per cycle; only the pile and burst layouts
    // use it.
    const double wave = std::abs(std::sin(2 * kPi * phase));
    const double extra = look.layout == SparksPackLayout::pile    ? 0.1 * wave
                         : look.layout == SparksPackLayout::burst ? 0.18 * wave
                                                                  : 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(slot.center(), halo / 2);
    gradient.setColorAt(0, faded(look.color, 0.22 + 0.08 * tier + extra));
    gradient.setColorAt(1, faded(look.color, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(slot.center(), halo / 2, halo / 2);
    const QSizeF box = layoutBox(look.layout);
    const QPointF origin = slot.center() - QPointF(box.width() / 2, box.height() / 2);
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const PrizeSpark& spark : prizeSparks(look.layout, phase)) {
        // Opacity swings between 0.55 and 1, twice per cycle, and 0.37 of a turn per index keeps
        // the sparks out of step. A single spark stays fully opaque.
        const double twinkle =
            look.layout == SparksPackLayout::single
                ? 1
                : (0.5 + 0.5 * std::sin((2 * phase + 0.37 * spark.index) * 2 * kPi)) * 0.45 + 0.55;
        double margin = 0;
        // Whole pixel sizes keep the glow cache small while the centre spark breathes.
        const double size = std::round(spark.size);
        const QImage& image = glowingSparkle(size, spark.blur, look.color, dpr, margin);
        // Mirrors the layout for right-to-left: a 16 px spark at 0 in a box of 50 moves to 34. The
        // margin is taken off when drawing, so the glyph and not the edge of its glow lands on the
        // spot.
        const double x = rtl ? box.width() - spark.x - size : spark.x;
        painter.setOpacity(twinkle);
        painter.drawImage(QPointF(origin.x() + x - margin, origin.y() + spark.y - margin), image);
    }
    painter.restore();
}

SparksPackTile::SparksPackTile(SparksPack pack, int index, bool busy, std::function<void()> onBuy,
                               QWidget* parent)
    : QWidget(parent)
    , _pack(std::move(pack))
    , _tier(std::clamp(index, 0, 3))
    , _busy(busy)
    , _onBuy(std::move(onBuy))
    , _hover(new ClockAnimation(kHoverMs, this)) {
    setObjectName(QStringLiteral("sparks_pack_") + _pack.key);
    setAccessibleName(QString::number(_pack.sparks) + u' ' + priceText());
    setMouseTracking(true);
    setFixedSize(sizeHint());
    const SparksPackLook look = sparksPackLook(_tier);
    // A lone spark has no motion to show, and with the interface effects switched off no tile
    // moves. Either way no clock is created, and painting uses phase 0.
    const bool still =
        look.layout == SparksPackLayout::single || !QApplication::isEffectEnabled(Qt::UI_General);
    if (_busy) {
        _spinner = new BusyRing(22, 2, this);
        // Centres the ring in the prize area, which is left empty while busy: 14, 16 and 8 px down
        // to it, then half of its 58, less the ring's own radius.
        _spinner->setGeometry(kRoom + kTileWidth / 2 - 11, kRoom + 14 + 16 + 8 + 29 - 11, 22, 22);
    } else if (!still) {
        _shine = new SparksShine(this);
        connect(_shine, &SparksShine::ticked, this, qOverload<>(&QWidget::update));
    }
    connect(_hover, &ClockAnimation::ticked, this, [this] {
        update();
        // The glow is painted by the parent, so repainting the tile alone would leave it behind.
        // The 30 px take in the part that spreads past the tile.
        if (parentWidget())
            parentWidget()->update(geometry().adjusted(-30, -30, 30, 30));
    });
}

QString SparksPackTile::priceText() const {
    return _pack.priceAmount ? PriceCatalog::money(*_pack.priceAmount, _pack.currency) : QString();
}

QString SparksPackTile::ribbonText() const {
    if (_pack.key == u"m")
        return l10n::tr(QStringLiteral("sparks_popular"));
    if (_pack.key == u"xl")
        return l10n::tr(QStringLiteral("sparks_best_value"));
    return {};
}

QString SparksPackTile::bonusText() const {
    const std::optional<int> bonus = sparksPackBonus(_pack);
    return bonus ? l10n::trArgs(QStringLiteral("sparks_bonus"),
                                {{QStringLiteral("pct"), QString::number(*bonus)}})
                 : QString();
}

// The terms follow paintEvent from top to bottom and must change with it. Ribbon and bonus line
// are counted even when absent, so all tiles are equally tall and their prices line up.
QSize SparksPackTile::sizeHint() const {
    const double count = QFontMetricsF(weighted(22, QFont::ExtraBold)).height();
    const double button = 7 + QFontMetricsF(weighted(13, QFont::Bold)).height() + 7;
    return QSize(kTileWidth + 2 * kRoom,
                 int(std::ceil(14 + 16 + 8 + 58 + count + 18 + 6 + button + 12)) + 2 * kRoom);
}

double SparksPackTile::hoverAmount() const {
    const double p = _hover->progress();
    // Until the first hover change there is nothing to fade out from; without this a fresh tile
    // would take 1 - p and could start out looking hovered.
    if (!_hoverChanged)
        return 0;
    return _hovered ? p : 1 - p;
}

void SparksPackTile::paintGlow(QPainter& painter, const QPointF& offset) const {
    // The resting part fades out as the hover part comes in: tier 2 goes from 0.12 + 0.2 = 0.32 to
    // 0.55. The card grows by the same 5 percent as in paintEvent, and the two have to stay equal
    // for the glow to hug the card.
    const double h = hoverAmount();
    const double c = _tier;
    // Stronger with the tier and on hover; a tier 0 tile at rest has none.
    const double glow = (0.12 + 0.1 * c) * (c > 0 ? 1 - h : 0) + 0.55 * h;
    if (glow <= 0)
        return;
    const QRectF card = cardRect().translated(offset);
    const double scale = 1 + 0.05 * h;
    const QRectF grown(card.center() - QPointF(card.width(), card.height()) * scale / 2, card.size() * scale);
    paintBoxShadows(painter, grown, 16,
                    {BoxShadow{faded(sparksPackLook(_tier).color, glow), {}, 10.0 + 4 * c}});
}

void SparksPackTile::setHovered(bool hovered) {
    // Mouse moves arrive constantly, and without this each one would restart the animation.
    if (_hovered == hovered)
        return;
    _hovered = hovered;
    _hoverChanged = true;
    _hover->start();
    // Only a tile that buys shows the clickable pointer; hover highlights every tile.
    setCursor(hovered && _onBuy ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QRectF SparksPackTile::cardRect() const {
    return QRectF(rect()).adjusted(kRoom, kRoom, -kRoom, -kRoom);
}

// Tested against the card and not the widget, since the free room for the glow belongs to the
// widget but should not react.
void SparksPackTile::mouseMoveEvent(QMouseEvent* event) {
    setHovered(cardRect().contains(event->position()));
}

// Move events stop at the widget's edge, so a pointer that leaves quickly is caught here.
void SparksPackTile::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void SparksPackTile::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card buys nothing, so a press can still be called off by dragging
    // away.
    if (event->button() == Qt::LeftButton && cardRect().contains(event->position()) && _onBuy) {
        // Runs a copy, because the callback may lead to this tile being deleted, and the member
        // with it, while it is still running.
        const auto buy = _onBuy;
        buy();
    }
}

void SparksPackTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SparksPackLook look = sparksPackLook(_tier);
    const double h = hoverAmount();
    const double c = _tier;
    QRectF card = cardRect();
    const double scale = 1 + 0.05 * h;
    // Moves the origin to the card's centre and back, so it grows evenly: 132 px become 138.6, or
    // 3.3 more on each side. That has to fit in the room around the card, as a widget cannot paint
    // outside itself.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    // The card colour goes down first, because the tint over it fades to nothing at the bottom.
    p.fillPath(shape, AppColors::cardBackground());
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, faded(look.color, (0.10 + 0.14 * h) + 0.03 * c));
    fill.setColorAt(1, faded(look.color, 0));
    p.fillPath(shape, fill);
    // The outline starts stronger on higher tiers, 0.54 at tier 2, and reaches 0.9 on full hover
    // for every tier.
    p.setPen(QPen(faded(look.color, (0.3 + 0.12 * c) + (0.9 - 0.3 - 0.12 * c) * h), 1.2 + 0.2 * c));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const QRectF inner = card.adjusted(12, 14, -12, -12);
    double y = inner.top();
    const QString ribbon = ribbonText();
    if (!ribbon.isEmpty()) {
        const QFont font = weighted(10, QFont::Bold);
        const double w = QFontMetricsF(font).horizontalAdvance(ribbon) + 16;
        const QRectF pill(inner.center().x() - w / 2, y, w, 16);
        QLinearGradient tint(pill.topLeft(), pill.topRight());
        tint.setColorAt(0, AppColors::primaryLight());
        tint.setColorAt(1, AppColors::secondary());
        QPainterPath ribbonShape;
        ribbonShape.addRoundedRect(pill, 8, 8);
        p.fillPath(ribbonShape, tint);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, ribbon);
    }
    // Moves on whether or not a ribbon was drawn, which keeps the prize at the same height on all
    // tiles.
    y += 16 + 8;
    const QRectF prize(inner.left(), y, inner.width(), 58);
    if (!_busy)
        paintSparksPackPrize(p, prize, look, _tier, _shine ? _shine->phase() : 0);
    y += 58;
    const QFont countFont = weighted(22, QFont::ExtraBold);
    const double countHeight = QFontMetricsF(countFont).height();
    p.setFont(countFont);
    p.setPen(AppColors::onSurface());
    p.drawText(QRectF(inner.left(), y, inner.width(), countHeight), Qt::AlignCenter,
               QString::number(_pack.sparks));
    y += countHeight;
    const QString bonus = bonusText();
    if (!bonus.isEmpty()) {
        p.setFont(weighted(11, QFont::Bold));
        p.setPen(AppColors::goldText());
        p.drawText(QRectF(inner.left(), y, inner.width(), 18), Qt::AlignCenter, bonus);
    }
    y += 18 + 6;
    const QFont buttonFont = weighted(13, QFont::Bold);
    const QRectF button(inner.left(), y, inner.width(), 14 + QFontMetricsF(buttonFont).height());
    QPainterPath buttonShape;
    buttonShape.addRoundedRect(button, 10, 10);
    QColor buttonFill = AppColors::onSurfaceAlpha(0.08);
    if (h > 0) {
        const QColor primary = AppColors::primary();
        // Blends all four channels, so the faint grey turns into the solid accent: halfway
        // through, the opacity is 0.08 + 0.92 / 2 = 0.54.
        buttonFill = QColor::fromRgbF(buttonFill.redF() + (primary.redF() - buttonFill.redF()) * h,
                                      buttonFill.greenF() + (primary.greenF() - buttonFill.greenF()) * h,
                                      buttonFill.blueF() + (primary.blueF() - buttonFill.blueF()) * h,
                                      buttonFill.alphaF() + (1 - buttonFill.alphaF()) * h);
    }
    p.fillPath(buttonShape, buttonFill);
    const QString price = priceText();
    p.setFont(buttonFont);
    // The text colour switches at once with the hover state instead of fading along with the
    // button.
    p.setPen(_hovered || !AppColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF1E1F22));
    p.drawText(button, Qt::AlignCenter, price.isEmpty() ? l10n::tr(QStringLiteral("sparks_buy")) : price);
}

SparksPackRow::SparksPackRow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sparks_pack_tiles"));
    // Room above and below for the glows, which reach past the tiles.
    setContentsMargins(0, 14, 0, 14);
    // Each tile already carries its glow room on both sides, so two of them come off the 12 px
    // meant between cards; a room of 10 would give -8, which overlaps the widgets but not the
    // cards.
    new WrapLayout(12 - 2 * SparksPackTile::kGlowRoom, SparksPackTile::kGlowRoom, this);
}

void SparksPackRow::addTile(SparksPackTile* tile) {
    layout()->addWidget(tile);
}

// A parent is painted before its children, so every glow lies beneath all tiles and none spills
// over a neighbour's card. The tile's position turns its own coordinates into the row's.
void SparksPackRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const SparksPackTile* tile : findChildren<SparksPackTile*>(Qt::FindDirectChildrenOnly))
        tile->paintGlow(p, tile->pos());
}

} // namespace belmiq
