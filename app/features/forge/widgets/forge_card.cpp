/*
 * Paints one item tile by hand and reports clicks on it. Two eased values, one for hover and one
 * for selection, request a repaint as they change, and paintEvent mixes the colours from them. The
 * tile is laid out from the bottom up: the text takes its height first, and the picture is centred
 * in what remains.
 */
#include "features/forge/widgets/forge_card.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/forge/painters/forge_paint.h"
#include "features/forge/widgets/forge_icons.h"
#include "shared/hats/hat_glyph.h"
#include "shared/utils/eased_value.h"
#include "shared/weapons/weapon_catalog.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

using forge_paint::mixed;

namespace {

// Side of the square that holds the picture, in logical pixels.
constexpr double kPicture = 58;

QFont cardFont(double size, QFont::Weight weight) {
    QFont font = appFont(size);
    font.setWeight(weight);
    return font;
}

} // namespace

ForgeCard::ForgeCard(RewardItem item, Look look, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , _item(std::move(item))
    , _look(std::move(look))
    , _onTap(std::move(onTap))
    , _hover(new EasedValue(120, QEasingCurve::OutCubic, this))
    , _ring(new EasedValue(120, QEasingCurve::OutCubic, this)) {
    setObjectName(QStringLiteral("forge_item_") + _item.id);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(_look.name + QStringLiteral(", ") + statusText());
    _hover->setTarget(0);
    _ring->setTarget(_look.selected ? 1 : 0);
    connect(_hover, &EasedValue::changed, this, qOverload<>(&QWidget::update));
    connect(_ring, &EasedValue::changed, this, qOverload<>(&QWidget::update));
}

// Does not call _onTap, so a tap handler may set the selection without looping back to itself.
void ForgeCard::setSelected(bool selected) {
    _look.selected = selected;
    _ring->setTarget(selected ? 1 : 0);
}

QString ForgeCard::statusText() const {
    // Worn matters only for an owned item; otherwise the price shows, and an item without a price
    // shows 0.
    if (_look.owned)
        return l10n::tr(_look.worn ? QStringLiteral("forge_wearing") : QStringLiteral("forge_owned"));
    return QString::number(_item.priceSparks.value_or(0));
}

void ForgeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is stroked along this frame and is up to 2 wide, so one pixel of inset keeps its
    // outer half inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double ring = _ring->value();
    QPainterPath shape;
    shape.addRoundedRect(frame, 13, 13);
    painter.fillPath(shape, mixed(AppColors::deepBackground(), AppColors::hover(), _hover->value()));
    // As the ring goes from 0 to 1 the border turns from the divider colour to the primary one and
    // grows from 1 to 2 wide.
    painter.setPen(QPen(mixed(AppColors::divider(), AppColors::primary(), ring), 1 + ring));
    painter.drawPath(shape);

    const QFontMetricsF nameMetrics(cardFont(12, QFont::Normal));
    // Measured with the price font for owned items too, so the picture and name stay in place
    // whichever status is shown.
    const double textHeight =
        6 + nameMetrics.height() + 3 + QFontMetricsF(cardFont(12, QFont::ExtraBold)).height();
    const double bottom = frame.bottom() - 8;
    const QRectF pictureArea(frame.left(), frame.top() + 6, frame.width(),
                             bottom - textHeight - frame.top() - 6);
    const QRectF square(pictureArea.center() - QPointF(kPicture / 2, kPicture / 2),
                        QSizeF(kPicture, kPicture));
    // An item of another kind, or a weapon whose lookup gives null, has no picture but keeps its
    // name and status.
    if (_item.kind == u"hat") {
        paintHatGlyph(painter, square, _item.ref);
    } else if (_item.kind == u"weapon") {
        if (const Weapon* weapon = weaponById(_item.ref)) {
            const qreal dpr = devicePixelRatioF();
            const QImage art = weaponArt(*weapon, int(kPicture), dpr);
            // Image pixels divided by the screen's ratio give the drawn size: 116 pixels at a
            // ratio of 2 cover 58.
            const QSizeF shown = QSizeF(art.size()) / dpr;
            painter.drawImage(QRectF(square.center() - QPointF(shown.width() / 2, shown.height() / 2), shown),
                              art);
        }
    }

    double y = pictureArea.bottom() + 6;
    painter.setFont(cardFont(12, QFont::Normal));
    painter.setPen(AppColors::onSurface());
    const QRectF nameBox(frame.left() + 6, y, frame.width() - 12, nameMetrics.height());
    painter.drawText(nameBox, Qt::AlignCenter,
                     nameMetrics.elidedText(_look.name, Qt::ElideRight, nameBox.width()));
    y += nameMetrics.height() + 3;
    if (_look.owned) {
        painter.setFont(cardFont(11, QFont::DemiBold));
        painter.setPen(AppColors::primaryLight());
        painter.drawText(QRectF(frame.left(), y, frame.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                         statusText());
        return;
    }
    const QFont priceFont = cardFont(12, QFont::ExtraBold);
    const QFontMetricsF priceMetrics(priceFont);
    const QString price = statusText();
    // Icon 12, gap 3, then the text, centred as one group: a price 30 wide makes 45, so the icon
    // starts 22.5 left of the centre and the text 15 after it.
    const double width = 12 + 3 + priceMetrics.horizontalAdvance(price);
    const double left = frame.center().x() - width / 2;
    paintForgeIcon(painter, ForgeIcon::sparkle, QRectF(left, y + (priceMetrics.height() - 12) / 2, 12, 12),
                   _look.rarityColor);
    painter.setFont(priceFont);
    painter.setPen(AppColors::onSurface());
    painter.drawText(QRectF(left + 15, y, width, priceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     price);
}

void ForgeCard::enterEvent(QEnterEvent* event) {
    _hover->setTarget(1);
    QWidget::enterEvent(event);
}

void ForgeCard::leaveEvent(QEvent* event) {
    _hover->setTarget(0);
    QWidget::leaveEvent(event);
}

void ForgeCard::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the pressed widget even when the pointer has left it, so dragging
    // off the tile cancels the click. An empty callback leaves the tile inert.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

} // namespace belmiq
