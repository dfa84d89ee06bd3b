#include "features/voice/widgets/marble_world/marble_hud.h"

#include "core/constants/app_colors.h"
#include "core/theme/shadow_painter.h"

#include <QPainter>

namespace belmiq {

MarbleHudPanel::MarbleHudPanel(QWidget* parent, QMargins padding, double radius)
    : QWidget(parent)
    , m_radius(radius) {
    // Room for the shadow below the panel.
    setContentsMargins(padding);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MarbleHudPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor shadow = AppColors::background();
    shadow.setAlphaF(0.35f);
    paintBoxShadows(painter, box, m_radius, {{shadow, QPointF(0, 3), 10}});
    QColor fill = AppColors::background();
    fill.setAlphaF(0.84f);
    QColor border = QColor::fromRgba(0xFF8A7A55);
    border.setAlphaF(0.35f);
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box, m_radius, m_radius);
}

QToolButton* marbleHudIconButton(QWidget* parent, const QString& key, MarbleGlyph glyph,
                                 const QString& tooltip, const QColor& color, std::function<void()> onPress) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setIcon(marbleGlyphIcon(glyph, color, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    QObject::connect(button, &QToolButton::clicked, parent, [onPress = std::move(onPress)] { onPress(); });
    return button;
}

} // namespace belmiq
