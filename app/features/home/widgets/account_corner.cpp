#include "features/home/widgets/account_corner.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/home/widgets/dialogs/status_menu.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace belmiq {

namespace {

constexpr int kCornerHeight = 56;
constexpr double kAvatarRadius = 16;

QString statusLabel(const QString& status) {
    return l10n::tr(statusLabelKey(status));
}

} // namespace

AccountCorner::AccountCorner(QWidget* parent) : QWidget(parent), _settings(new QToolButton(this)) {
    setObjectName(QStringLiteral("account_corner"));
    setFixedHeight(kCornerHeight);
    setCursor(Qt::PointingHandCursor);
    _settings->setObjectName(QStringLiteral("account_settings_button"));
    _settings->setToolTip(l10n::tr(QStringLiteral("settings")));
    _settings->setAccessibleName(_settings->toolTip());
    _settings->setIcon(chatIcon(ChatIcon::gear, AppColors::textSecondary(), 20));
    _settings->setIconSize(QSize(20, 20));
    _settings->setFixedSize(32, 32);
    _settings->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; background: transparent; }"
                                            "QToolButton:hover { background: %1; }")
                                 .arg(AppColors::hover().name(QColor::HexArgb)));
    connect(_settings, &QToolButton::clicked, this, &AccountCorner::settingsRequested);
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
}

void AccountCorner::setIdentity(const QString& username, const std::optional<QString>& avatarUrl, const QString& status) {
    _username = username;
    _avatarUrl = avatarUrl;
    _status = status;
    setAccessibleName(username + QStringLiteral(", ") + statusLabel(status));
    update();
}

QRect AccountCorner::identityArea() const {
    return QRect(0, 0, _settings->x() - 4, height());
}

void AccountCorner::resizeEvent(QResizeEvent*) {
    _settings->move(width() - _settings->width() - 12, (height() - _settings->height()) / 2);
}

void AccountCorner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), AppColors::deepBackground());
    if (_hovered) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(identityArea()).adjusted(6, 6, 0, -6), 8, 8);
        painter.fillPath(hover, AppColors::hover());
    }
    UserAvatarSpec avatar;
    avatar.name = _username;
    avatar.radius = kAvatarRadius;
    avatar.status = _status;
    avatar.avatarUrl = _avatarUrl;
    UserAvatar::paint(painter, QPointF(12, (height() - 2 * kAvatarRadius) / 2), avatar, ImageStore::instance());

    const int textLeft = 12 + int(2 * kAvatarRadius) + 10;
    const int textWidth = identityArea().width() - textLeft - 4;
    QFont nameFont = appFont(14);
    nameFont.setWeight(QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(AppColors::onSurface());
    painter.drawText(QRect(textLeft, 9, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(_username, Qt::ElideRight, textWidth));
    const QFont statusFont = appFont(12);
    painter.setFont(statusFont);
    painter.setPen(AppColors::textSecondary());
    painter.drawText(QRect(textLeft, 28, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(statusFont).elidedText(statusLabel(_status), Qt::ElideRight, textWidth));
}

void AccountCorner::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && identityArea().contains(event->position().toPoint()))
        emit statusRequested();
}

void AccountCorner::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void AccountCorner::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

// Moving the left panel between the frame and the drawer hides the corner without a leave
// event; it must not come back highlighted.
void AccountCorner::hideEvent(QHideEvent*) {
    _hovered = false;
}

} // namespace belmiq
