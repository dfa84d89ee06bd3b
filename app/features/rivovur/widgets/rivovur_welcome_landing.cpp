/*
 * Draws and wires the screen shown while no self-hosted server is selected. The landing stacks a
 * painted badge, two texts, a call-to-action card and a link-like button in a narrow column inside
 * a scroll area. Clicks lead straight to the two callbacks given to the constructor, and the
 * landing keeps no other state. The card paints itself from its label and hover flag, so each
 * change of either asks for a repaint.
 */
#include "features/rivovur/widgets/rivovur_welcome_landing.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kWelcomeColumnWidth = 380;
constexpr int kWelcomeBadgeSize = 72;

// The round badge with a server rack drawn in it.
class ServerBadge : public QWidget {
public:
    ServerBadge() {
        setFixedSize(kWelcomeBadgeSize, kWelcomeBadgeSize);
        setObjectName(QStringLiteral("rivovur_welcome_badge"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor wash = AppColors::primary();
        wash.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawEllipse(rect());
        painter.setPen(QPen(AppColors::primary(), 2.5));
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < 2; ++i) {
            // Fixed coordinates for a badge of 72: the two units start at y = 23 and 38, each 11
            // high, so together they span 23 to 49 around the middle, 36. Across, 22 to 50 is
            // centred on 36 as well. A change of kWelcomeBadgeSize needs new numbers here.
            const QRectF unit(22, 23 + i * 15, 28, 11);
            painter.drawRoundedRect(unit, 3, 3);
            // A single point takes the width of the pen, which makes it a small lamp near the
            // unit's left end.
            painter.drawPoint(QPointF(unit.left() + 6, unit.center().y()));
        }
    }
};

} // namespace

// `onTap` may be empty; the card then reacts to the mouse but does nothing on a click.
RivovurCtaCard::RivovurCtaCard(QString iconText, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _icon(std::move(iconText)), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(56);
    // Fixed in height at the 56 of sizeHint, while the width follows the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RivovurCtaCard::setLabel(const QString& label) {
    _label = label;
    // The label is painted and not held by a child widget, so assistive tools learn it only from
    // the accessible name.
    setAccessibleName(label);
    update();
}

void RivovurCtaCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel because a pen is centred on its path: on a card 320 wide the
    // outline runs from 0.5 to 319.5 and its one-pixel stroke stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(_hovered ? AppColors::primary() : AppColors::divider(), 1));
    painter.setBrush(_hovered ? AppColors::hover() : AppColors::cardBackground());
    painter.drawRoundedRect(box, 12, 12);

    QFont font = this->font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(AppColors::primary());
    painter.drawText(QRect(14, 0, 28, height()), Qt::AlignCenter, _icon);
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppColors::onSurface());
    // Leaves 52 on the left for the icon and 40 on the right for the chevron, so a card 320 wide
    // has 228 for the label. The font must be set on the painter before this, since the eliding
    // measures with the painter's metrics.
    const QRect labelRect(52, 0, width() - 52 - 40, height());
    painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(_label, Qt::ElideRight, labelRect.width()));
    // The chevron pointing right.
    painter.setPen(QPen(AppColors::textSecondary(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The middle of the chevron. At a width of 320 it spans x = 293 to 299, clear of the label,
    // which ends at 280.
    const qreal x = width() - 24, y = height() / 2.0;
    QPainterPath chevron;
    chevron.moveTo(x - 3, y - 6);
    chevron.lineTo(x + 3, y);
    chevron.lineTo(x - 3, y + 6);
    painter.drawPath(chevron);
}

void RivovurCtaCard::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RivovurCtaCard::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void RivovurCtaCard::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release and only inside the card, so moving off the card before letting go cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

RivovurWelcomeLanding::RivovurWelcomeLanding(std::function<void()> onConnect, std::function<void()> onBackToCore,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rivovur_welcome_landing"));
    auto* column = new QWidget;
    // An upper limit only: in a narrower window the column shrinks and its texts wrap.
    column->setMaximumWidth(kWelcomeColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    layout->addWidget(new ServerBadge, 0, Qt::AlignHCenter);

    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("rivovur_no_servers_title"));
    QFont large = title->font();
    large.setPixelSize(22);
    large.setBold(true);
    title->setFont(large);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto* body = new QLabel;
    body->setObjectName(QStringLiteral("rivovur_no_servers_body"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    // This local hides QObject::connect for the rest of the constructor, which is why the call
    // below is written with its class name.
    auto* connect = new RivovurCtaCard(QStringLiteral("🔗"), std::move(onConnect));
    connect->setObjectName(QStringLiteral("rivovur_connect_cta"));
    auto* back = new QPushButton;
    back->setObjectName(QStringLiteral("rivovur_back_to_belmiq"));
    back->setProperty("variant", QStringLiteral("text"));
    back->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the handler, so the parameter must not be used after this. It may
    // be empty.
    QObject::connect(back, &QPushButton::clicked, this, [onBackToCore = std::move(onBackToCore)] {
        if (onBackToCore)
            onBackToCore();
    });

    layout->addWidget(title);
    layout->addWidget(body);
    layout->addSpacing(8);
    layout->addWidget(connect);
    layout->addWidget(back, 0, Qt::AlignHCenter);

    auto* centre = new QWidget;
    auto* centring = new QVBoxLayout(centre);
    // The equal stretches above and below share the spare height, which keeps the column in the
    // middle of a tall window.
    centring->addStretch();
    centring->addWidget(column, 0, Qt::AlignHCenter);
    centring->addStretch();
    auto* scroll = plainScrollArea(centre);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The texts are set nowhere else, so a new text on this page belongs here too. The captured
    // widgets are children of the landing and are destroyed with it.
    l10n::followLanguage(this, [title, body, connect, back] {
        title->setText(l10n::tr(QStringLiteral("rivovur_no_servers_title")));
        body->setText(l10n::tr(QStringLiteral("rivovur_no_servers_body")));
        connect->setLabel(l10n::tr(QStringLiteral("rivovur_connect_cta")));
        back->setText(l10n::tr(QStringLiteral("rivovur_back_to_belmiq")));
    });
}

} // namespace belmiq
