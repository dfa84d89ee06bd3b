/*
 * Draws the signed-in user's panel and turns clicks on it into signals. All that is shown comes
 * from one AccountPanelInputs value: setIdentity changes part of it, setPanel replaces it, and the
 * small const methods derive the name, second line, status and banner from it for painting. The
 * gear and the guest badge are real child buttons, while the rest is painted by hand. Their
 * positions bound the text and the clickable area, so they must be placed before painting.
 * Hovering lights the identity area and runs the banner clock.
 */
#include "features/home/widgets/account_corner.h"

#include "core/analytics/analytics.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "features/home/widgets/dialogs/status_menu.h"
#include "shared/avatar/user_avatar.h"
#include "shared/banners/banner_catalog.h"
#include "shared/banners/banner_view.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/home_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kCornerHeight = 56;
constexpr double kAvatarRadius = 16;
constexpr double kBannerFade = 0.55;

QString statusLabel(const QString& status) {
    return l10n::tr(statusLabelKey(status));
}

} // namespace

// The buttons and the clock are children of the corner, which deletes them. Their clicks are
// passed on as the corner's own signals.
AccountCorner::AccountCorner(QWidget* parent)
    : QWidget(parent)
    , _settings(new QToolButton(this))
    , _guestBadge(new QToolButton(this))
    , _bannerClock(new BannerClock(0.9, this)) {
    setObjectName(QStringLiteral("account_corner"));
    setFixedHeight(kCornerHeight);
    setCursor(Qt::PointingHandCursor);
    _settings->setObjectName(QStringLiteral("account_settings_button"));
    _settings->setToolTip(l10n::tr(QStringLiteral("settings")));
    _settings->setAccessibleName(_settings->toolTip());
    _settings->setIconSize(QSize(20, 20));
    _settings->setFixedSize(32, 32);
    followPalette(_settings, [button = _settings] {
        button->setIcon(chatIcon(ChatIcon::gear, AppColors::textSecondary(), 20));
        // HexArgb keeps the alpha of the colour; the default name format would drop it and make a
        // translucent hover opaque.
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 6px; background: transparent; }"
                           "QToolButton:hover { background: %1; }")
                .arg(AppColors::hover().name(QColor::HexArgb)));
    });
    connect(_settings, &QToolButton::clicked, this, &AccountCorner::settingsRequested);
    _guestBadge->setObjectName(QStringLiteral("account_guest_badge"));
    _guestBadge->setText(l10n::tr(QStringLiteral("guest_badge")));
    _guestBadge->setToolTip(l10n::tr(QStringLiteral("upgrade_account_cta")));
    _guestBadge->setCursor(Qt::PointingHandCursor);
    followPalette(_guestBadge, [badge = _guestBadge] {
        badge->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 4px; padding: 0 4px;"
                           " background: %1; color: %2; font-size: 10px; font-weight: 600; }")
                .arg(AppColors::guestBadgeFill().name(QColor::HexArgb),
                     AppColors::guestBadgeText().name(QColor::HexArgb)));
    });
    // Hidden until setPanel gets inputs with `guest` set.
    _guestBadge->hide();
    connect(_guestBadge, &QToolButton::clicked, this, [this] {
        spawn(Analytics::capture(QStringLiteral("upgrade_prompt_shown"), {{"trigger", "panel"}}), nullptr,
              QStringLiteral("recording an upgrade prompt"));
        emit upgradeRequested();
    });
    // The signal is not matched against the shown addresses, so any picture that arrives causes a
    // repaint.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    connect(_bannerClock, &BannerClock::ticked, this, qOverload<>(&QWidget::update));
    connect(&bannerChanges(), &BannerChanges::changed, this, qOverload<>(&QWidget::update));
}

// Starts from a copy of the current inputs, so the nickname, hat, banner and flags survive. An
// empty username is stored as none.
void AccountCorner::setIdentity(const QString& username, const std::optional<QString>& avatarUrl, const QString& status) {
    AccountPanelInputs inputs = _in;
    inputs.username = username.isEmpty() ? std::nullopt : std::optional(username);
    inputs.avatarUrl = avatarUrl;
    inputs.status = status;
    setPanel(std::move(inputs));
}

void AccountCorner::setPanel(AccountPanelInputs inputs) {
    _in = std::move(inputs);
    // _in must already be replaced here, as the cursor, the accessible name and the layout below
    // are derived from it.
    setCursor(hasIdentity() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _guestBadge->setVisible(_in.guest);
    setAccessibleName(nameLine() + QStringLiteral(", ") + secondLine());
    // Called directly because new inputs need not change the size. The handler ignores its
    // argument, so null is fine.
    resizeEvent(nullptr);
    update();
}

// A non-empty nickname wins over the username. The result can be none or empty, which is why
// callers test for both.
std::optional<QString> AccountCorner::shownName() const {
    if (_in.nickname && !_in.nickname->isEmpty())
        return _in.nickname;
    return _in.username;
}

bool AccountCorner::hasIdentity() const {
    const std::optional<QString> name = shownName();
    // Only a self-hosted user can lack an identity. Otherwise a missing name still counts as one
    // and nameLine falls back to the generic user text.
    return !(_in.selfHosted && (!name || name->isEmpty()));
}

QString AccountCorner::nameLine() const {
    if (!hasIdentity())
        return l10n::tr(QStringLiteral("rivovur_no_identity"));
    const std::optional<QString> name = shownName();
    return name && !name->isEmpty() ? *name : l10n::tr(QStringLiteral("user"));
}

// When a nickname takes the first line, the username takes the second and pushes out the status
// text, even while the connection is lost. With nickname "Zed" and username "ann" the lines are
// "Zed" and "ann", and only the avatar's dot tells the status.
QString AccountCorner::secondLine() const {
    const bool nicknameShown = _in.nickname && !_in.nickname->isEmpty();
    if (nicknameShown && _in.username && !_in.username->isEmpty())
        return *_in.username;
    if (!hasIdentity())
        return l10n::tr(QStringLiteral("rivovur_mode_label"));
    return _in.connectionLost ? l10n::tr(QStringLiteral("status_offline")) : statusLabel(_in.status);
}

// The override happens on reading and leaves _in.status alone, so the chosen status returns once
// connectionLost is cleared.
QString AccountCorner::shownStatus() const {
    return _in.connectionLost ? QStringLiteral("offline") : _in.status;
}

// Null means no banner is to be drawn; painting and hovering both test for it.
const BannerItem* AccountCorner::shownBanner() const {
    return hasIdentity() ? bannerById(bannerOf(_in.bannerUserId)) : nullptr;
}

// Ends 4 pixels before the gear, so it is right only after resizeEvent has placed the gear. At a
// width of 240 the gear starts at 240 - 32 - 12 = 196 and the area is 192 wide.
QRect AccountCorner::identityArea() const {
    return QRect(0, 0, _settings->x() - 4, height());
}

void AccountCorner::resizeEvent(QResizeEvent*) {
    // The gear is placed first because the badge is measured back from its left edge. The badge's
    // width is taken after adjustSize, so it fits the translated text.
    _settings->move(width() - _settings->width() - 12, (height() - _settings->height()) / 2);
    _guestBadge->adjustSize();
    _guestBadge->setFixedHeight(16);
    _guestBadge->move(_settings->x() - _guestBadge->width() - 6, 11);
}

// The layers go from back to front: gradient, divider, banner, hover, avatar, text. Moving the
// banner later would cover the others.
void AccountCorner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), AppDecorations::surfaceGradient());
    painter.fillRect(QRectF(0, 0, width(), 1), AppColors::divider());
    // The banner starts one pixel down to leave the divider visible. While the clock is stopped it
    // is drawn at its fixed still time.
    if (const BannerItem* banner = shownBanner())
        paintBannerBackdrop(painter, QRectF(rect()).adjusted(0, 1, 0, 0), *banner,
                            _bannerClock->isRunning() ? _bannerClock->time() : bannerStillTime(banner->id), 0,
                            kBannerFade, layoutDirection() == Qt::RightToLeft);
    if (_hovered) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(identityArea()).adjusted(6, 6, 0, -6), 8, 8);
        painter.fillPath(hover, AppColors::hover());
    }
    // The avatar sits lower by as much as its hat reaches past the centred place, so that the
    // hat stays inside the corner; the status dot stays clear of the bottom edge.
    const double centred = (height() - 2 * kAvatarRadius) / 2;
    const double hatTop =
        hasIdentity() ? UserAvatar::reachOf(_in.hatId, std::nullopt, 2 * kAvatarRadius).top : 0;
    // With a height of 56 and an avatar of 32, the top lies between 12 and 20: no hat reach gives
    // 12, a reach of 15 gives 17 and a reach of 25 is held at 20.
    const QPointF avatarAt(12, std::clamp(hatTop + 2, centred, height() - 2 * kAvatarRadius - 4));
    if (hasIdentity()) {
        UserAvatarSpec avatar;
        const std::optional<QString> name = shownName();
        // "U" stands in for a missing name here, while the text line uses the translated word.
        avatar.name = name && !name->isEmpty() ? *name : QStringLiteral("U");
        avatar.radius = kAvatarRadius;
        avatar.status = shownStatus();
        avatar.avatarUrl = _in.serverAvatarUrl ? _in.serverAvatarUrl : _in.avatarUrl;
        avatar.hatId = _in.hatId;
        UserAvatar::paint(painter, avatarAt, avatar, ImageStore::instance());
        // The account's own picture stays in sight beside the server one.
        if (_in.serverAvatarUrl && !_in.serverAvatarUrl->isEmpty()) {
            UserAvatarSpec own;
            own.name = _in.username.value_or(QStringLiteral("U"));
            own.radius = 7;
            own.avatarUrl = _in.avatarUrl;
            const QPointF corner = avatarAt + QPointF(2 * kAvatarRadius - 10, -4);
            // The disc behind the small picture is 18 wide against the picture's 14, which leaves
            // a 2 pixel ring that parts it from the large avatar.
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::deepBackground());
            painter.drawEllipse(QRectF(corner - QPointF(2, 2), QSizeF(18, 18)));
            UserAvatar::paint(painter, corner, own, ImageStore::instance());
        }
    } else {
        // The placeholder takes the same place and size as the avatar, so the text does not shift
        // when an identity appears.
        const QRectF circle(avatarAt, QSizeF(2 * kAvatarRadius, 2 * kAvatarRadius));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.18));
        painter.drawEllipse(circle);
        paintHomeIcon(painter, HomeIcon::person, circle.adjusted(7, 7, -7, -7), AppColors::textSecondary());
    }

    const int textLeft = 12 + int(2 * kAvatarRadius) + 10;
    // The text starts at 12 + 32 + 10 = 54. For a guest the name must end before the badge,
    // otherwise before the gear; in a corner 240 wide without the badge that leaves 192 - 54 - 4 =
    // 134.
    const int textWidth = (_in.guest ? _guestBadge->x() : identityArea().width()) - textLeft - 4;
    QFont nameFont = appFont(14);
    nameFont.setWeight(QFont::DemiBold);
    painter.setFont(nameFont);
    painter.setPen(AppColors::onSurface());
    painter.drawText(QRect(textLeft, 9, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(nameLine(), Qt::ElideRight, textWidth));
    const QFont statusFont = appFont(12);
    painter.setFont(statusFont);
    painter.setPen(AppColors::textSecondary());
    painter.drawText(QRect(textLeft, 28, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(statusFont)
                         .elidedText(secondLine(), Qt::ElideRight, identityArea().width() - textLeft - 4));
}

// The base handler is not called, so the press stays accepted and the matching release comes to
// this widget.
void AccountCorner::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && identityArea().contains(event->position().toPoint()))
        emit hatRequested();
}

void AccountCorner::mouseReleaseEvent(QMouseEvent* event) {
    // The area is tested where the button is let go, so dragging off it before releasing cancels
    // the click.
    if (event->button() == Qt::LeftButton && hasIdentity() &&
        identityArea().contains(event->position().toPoint()))
        emit statusRequested();
}

void AccountCorner::enterEvent(QEnterEvent*) {
    _hovered = true;
    if (const BannerItem* banner = shownBanner()) {
        // The clock gets the same still time that paintEvent uses at rest, and gets it before it
        // starts. Without a banner it is not started at all.
        _bannerClock->setStillTime(bannerStillTime(banner->id));
        _bannerClock->setRunning(true);
    }
    update();
}

void AccountCorner::leaveEvent(QEvent*) {
    _hovered = false;
    // Once the clock stops, the next paint goes back to the still picture.
    _bannerClock->setRunning(false);
    update();
}

// Moving the left panel between the frame and the drawer hides the corner without a leave
// event; it must not come back highlighted.
void AccountCorner::hideEvent(QHideEvent*) {
    // No repaint is requested, since a hidden widget is not painted and showing it again paints it
    // anew.
    _hovered = false;
    _bannerClock->setRunning(false);
}

} // namespace belmiq
