/*
 * Draws a push button with its own face, icon and label, either filled with a gradient or in a
 * soft tinted look. The look set by setSoft() decides the face, the text colour and the shadows,
 * which applyShadows() hands to a separate shadow object. The size hints, the elided label and the
 * painting share the same padding and icon room, so a button at its hinted size has room for its
 * full label.
 */
#include "shared/widgets/gamified_primary_button.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "shared/widgets/cast_shadow.h"
#include "shared/widgets/row_bands.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QtMath>

namespace belmiq {

namespace {

constexpr int kIconSize = 20;
constexpr int kIconGap = 8;

QFont labelFont() {
    QFont font = appFont(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

GamifiedPrimaryButton::GamifiedPrimaryButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , _shadow(new CastShadow(*this, AppDecorations::buttonRadius, {})) {
    // The hover attribute makes Qt repaint when the pointer enters or leaves, which the lighter
    // hover face depends on.
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setIconSize({kIconSize, kIconSize});
    setFont(labelFont());
    applyShadows();
}

void GamifiedPrimaryButton::setSoft(bool soft) {
    if (soft == _soft)
        return;
    _soft = soft;
    applyShadows();
    update();
}

// Padding is part of both size hints, so the layout has to be told as well as the painter.
void GamifiedPrimaryButton::setPadding(const QMargins& padding) {
    _padding = padding;
    updateGeometry();
    update();
}

QColor GamifiedPrimaryButton::foreground() const {
    return _soft ? AppColors::primaryLight() : QColor(Qt::white);
}

// The filled look casts a shadow and the primary glow; the soft one casts none.
void GamifiedPrimaryButton::applyShadows() {
    QList<BoxShadow> shadows;
    if (!_soft) {
        shadows.append({QColor(0, 0, 0, 0x40), {0, 2}, 8});
        shadows.append(AppDecorations::glowPrimary());
    }
    _shadow->setShadows(std::move(shadows));
}

// An icon with a label takes 28 pixels, 20 plus the gap of 8; an icon alone takes 20, and no icon
// takes none.
int GamifiedPrimaryButton::iconRoom() const {
    return icon().isNull() ? 0 : kIconSize + (text().isEmpty() ? 0 : kIconGap);
}

QSize GamifiedPrimaryButton::sizeHint() const {
    // The label's exact width, rounded up: the whole-pixel advance can fall a fraction short of
    // what eliding measures, and the label would then lose its last letters at its own hint.
    const int labelWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(text()));
    int height = QFontMetrics(font()).height();
    if (!icon().isNull())
        height = qMax(height, kIconSize);
    return {labelWidth + iconRoom() + _padding.left() + _padding.right(), height + _padding.top() + _padding.bottom()};
}

// The label gets what padding and icon leave over. On a very narrow button that would be negative,
// so it is held at 0.
QString GamifiedPrimaryButton::shownLabel() const {
    const int room = rect().marginsRemoved(_padding).width() - iconRoom();
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, qMax(0, room));
}

// The width covers the padding alone, so a layout may squeeze the button and have its label
// elided; the height is never given up.
QSize GamifiedPrimaryButton::minimumSizeHint() const {
    return {_padding.left() + _padding.right(), sizeHint().height()};
}

// The palette's colours change with the theme; the glow is made of them.
bool GamifiedPrimaryButton::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyShadows();
    return QPushButton::event(event);
}

// Only Tab and Shift+Tab turn the focus ring on; focus from a click leaves it off. The flag is set
// before the base handler, which asks for the repaint.
void GamifiedPrimaryButton::focusInEvent(QFocusEvent* event) {
    _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(event);
}

void GamifiedPrimaryButton::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QPushButton::focusOutEvent(event);
}

void GamifiedPrimaryButton::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the one pixel outline of the soft look exactly on the pixel grid.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, AppDecorations::buttonRadius, AppDecorations::buttonRadius);
    // The rounded face's antialiased corners give each row several spans.
    paintInRowBands(painter, event->rect(), 12, [&](QPainter& face) {
        if (_soft) {
            face.fillPath(shape, withAlpha(AppColors::primary(), 0.14));
            face.setPen(QPen(withAlpha(AppColors::primary(), 0.4), 1));
            face.drawPath(shape);
        } else {
            QLinearGradient gradient = AppDecorations::primaryButtonGradient();
            // The gradient's coordinates are taken as fractions of the shape, so it stretches with
            // the button.
            gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
            face.fillPath(shape, gradient);
        }
        // Hover, press and keyboard focus lighten the face; a button that cannot be pressed does not react.
        if (isEnabled()) {
            // Pressed wins over hover, so the two tints are not added together.
            if (isDown())
                face.fillPath(shape, QColor(255, 255, 255, 36));
            else if (underMouse())
                face.fillPath(shape, QColor(255, 255, 255, 20));
            if (_keyboardFocus) {
                face.setPen(QPen(AppColors::primaryLight(), 2));
                // The ring sits one pixel further in, and its radius shrinks by one to stay
                // parallel to the face's corners.
                face.drawRoundedRect(box.adjusted(1, 1, -1, -1), AppDecorations::buttonRadius - 1,
                                     AppDecorations::buttonRadius - 1);
            }
        }
    });

    // The row is laid out left to right and mirrored for right-to-left texts.
    const QRect content = rect().marginsRemoved(_padding);
    const int iconRoom = this->iconRoom();
    const QFontMetrics metrics(font());
    const QString label = shownLabel();
    // Icon and label are centred as one group. With a content width of 160 starting at 20, icon
    // room 28 and a label of 80, the spare 52 is halved and the row starts at 46. A row too wide
    // for the content starts at its left edge.
    const int left =
        content.left() + qMax(0, (content.width() - iconRoom - metrics.horizontalAdvance(label)) / 2);
    if (!icon().isNull()) {
        // QRect's centre rounds down for even heights, which the added 1 makes up for: at height
        // 48 the icon starts at 14 and leaves 14 below.
        const QRect iconBox(left, rect().center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        icon().paint(&painter, QStyle::visualRect(layoutDirection(), rect(), iconBox), Qt::AlignCenter);
    }
    // The extra pixel leaves room for the fraction that a whole-pixel advance can drop.
    const QRect labelBox(left + iconRoom, rect().top(), metrics.horizontalAdvance(label) + 1,
                         rect().height());
    painter.setPen(foreground());
    painter.setFont(font());
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), labelBox), Qt::AlignCenter, label);
}

} // namespace belmiq
