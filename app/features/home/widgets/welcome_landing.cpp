/*
 * Shows the greeting screen as a column centred in a scroll area: a badge, two texts and two cards
 * that act as buttons. The landing re-emits each card's tap as a signal of its own, so its users
 * need not connect to the cards. Inside a card, entering or leaving only changes the hover target
 * and restarts the fade; the ticks then move the hover amount and ask for a repaint, and the
 * colours are worked out from that amount when needed.
 */
#include "features/home/widgets/welcome_landing.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kWelcomeBadge = 72;

// Mixes each channel linearly, alpha included, so two colours of different opacity blend as well:
// 0.2 and 0.6 at t = 0.25 give 0.3. A t outside 0 to 1 would run past the two end colours.
QColor blendColours(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

// Replaces the alpha of the primary colour rather than scaling it.
QColor primaryAt(double alpha) {
    QColor colour = AppColors::primary();
    colour.setAlphaF(float(alpha));
    return colour;
}

// The round badge with the waving hand.
class WelcomeBadge : public QWidget {
public:
    WelcomeBadge() {
        setObjectName(QStringLiteral("welcome_badge"));
        setFixedSize(kWelcomeBadge, kWelcomeBadge);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primaryAt(0.15));
        painter.drawEllipse(rect());
        // The inset of 20 on each side leaves a 32 pixel icon in the 72 pixel badge, so a change
        // of the badge size alone changes the icon too.
        paintHomeIcon(painter, HomeIcon::wavingHand, QRectF(rect()).adjusted(20, 20, -20, -20), AppColors::primary());
    }
};

} // namespace

CtaCard::CtaCard(HomeIcon icon, QWidget* parent)
    : QWidget(parent), _icon(icon), _fade(new ClockAnimation(kHoverFadeMs, this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(60);
    // The card takes the width offered but stays at the 60 pixel height of its size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each tick goes from the amount held when the fade began to the current target. Leaving at
    // 0.6, for instance, gives 0.6 + (0 - 0.6) * 0.5 = 0.3 at half progress.
    connect(_fade, &ClockAnimation::ticked, this, [this](double progress) {
        _hoverAmount = _fadeFrom + ((_hovered ? 1.0 : 0.0) - _fadeFrom) * progress;
        update();
    });
}

CtaCard::~CtaCard() = default;

void CtaCard::setLabel(const QString& label) {
    _label = label;
    // The label is painted rather than held by a child widget, so assistive tools learn of it only
    // through the accessible name.
    setAccessibleName(label);
    update();
}

QColor CtaCard::fillColour() const {
    return blendColours(AppColors::cardBackground(), primaryAt(0.08), _hoverAmount);
}

QColor CtaCard::borderColour() const {
    return blendColours(AppColors::divider(), primaryAt(0.4), _hoverAmount);
}

void CtaCard::setHovered(bool hovered) {
    // A repeated state must not restart a running fade.
    if (hovered == _hovered)
        return;
    _hovered = hovered;
    // Taken before the start, so that a fade reversed halfway goes on from the colour on screen
    // instead of jumping to an end.
    _fadeFrom = _hoverAmount;
    _fade->start();
}

void CtaCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel border on whole pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keyboard focus overrides the hover blend, so the focused card stands out without the
    // pointer.
    painter.setPen(QPen(hasFocus() ? AppColors::primary() : borderColour(), 1));
    painter.setBrush(fillColour());
    painter.drawRoundedRect(box, 12, 12);

    // The painter does not mirror coordinates for right-to-left layouts, so each x is chosen by
    // hand. The icon side takes 16 + 24 + 16 = 56 and the chevron side 16 + 20 + 8 = 44; at width
    // 340 in a right-to-left layout the label runs from 44 to 284 and the icon starts at 300.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? width() - 16 - 24 : 16, (height() - 24) / 2.0, 24, 24);
    paintHomeIcon(painter, _icon, iconBox, AppColors::primary());
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppColors::onSurface());
    const QRect labelRect(rtl ? 44 : 56, 0, width() - 56 - 44, height());
    painter.drawText(labelRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     painter.fontMetrics().elidedText(_label, Qt::ElideRight, labelRect.width()));
    const QRectF chevronBox(rtl ? 16 : width() - 16 - 20, (height() - 20) / 2.0, 20, 20);
    // Flips the chevron about its own centre: with a box from 16 to 36, x = 16 lands on 36. The
    // saved state keeps the flip from reaching later drawing.
    if (rtl) {
        painter.save();
        painter.translate(chevronBox.center());
        painter.scale(-1, 1);
        painter.translate(-chevronBox.center());
    }
    paintHomeIcon(painter, HomeIcon::chevronForward, chevronBox, AppColors::textSecondary());
    if (rtl)
        painter.restore();
}

void CtaCard::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void CtaCard::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void CtaCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void CtaCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        // Returns before the base class, which would ignore the event and pass it on to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

// The cards start without a parent; adding them to the column's layout below gives them one, and
// with it an owner.
WelcomeLanding::WelcomeLanding(QWidget* parent)
    : QWidget(parent), _findFriends(new CtaCard(HomeIcon::personSearch)),
      _discoverServers(new CtaCard(HomeIcon::explore)) {
    setObjectName(QStringLiteral("welcome_landing"));
    _findFriends->setObjectName(QStringLiteral("find_friends_cta"));
    _discoverServers->setObjectName(QStringLiteral("discover_servers_cta"));
    connect(_findFriends, &CtaCard::tapped, this, &WelcomeLanding::findFriendsRequested);
    connect(_discoverServers, &CtaCard::tapped, this, &WelcomeLanding::discoverServersRequested);

    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("welcome_title"));
    QFont large = title->font();
    large.setPixelSize(24);
    large.setBold(true);
    title->setFont(large);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    // HexArgb keeps the colour's alpha, which the plain name would drop.
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface().name(QColor::HexArgb)));
    auto* subtitle = new QLabel;
    subtitle->setObjectName(QStringLiteral("welcome_subtitle"));
    QFont body = subtitle->font();
    body.setPixelSize(14);
    subtitle->setFont(body);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));

    auto* column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(0);
    layout->addWidget(new WelcomeBadge, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(subtitle);
    layout->addSpacing(28);
    layout->addWidget(_findFriends);
    layout->addSpacing(12);
    layout->addWidget(_discoverServers);

    auto* centre = new QWidget;
    auto* centring = new QVBoxLayout(centre);
    // The equal stretches centre the column vertically and shrink to nothing when the window is
    // too low.
    centring->addStretch();
    centring->addWidget(column, 0, Qt::AlignHCenter);
    centring->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainScrollArea(centre));

    // All the visible texts are set in this callback and nowhere else, so a new text belongs here
    // too.
    l10n::followLanguage(this, [this, title, subtitle] {
        title->setText(l10n::tr(QStringLiteral("welcome_to_belmiq")));
        subtitle->setText(l10n::tr(QStringLiteral("welcome_subtitle")));
        _findFriends->setLabel(l10n::tr(QStringLiteral("find_friends_cta")));
        _discoverServers->setLabel(l10n::tr(QStringLiteral("discover_servers_cta")));
    });
}

} // namespace belmiq
