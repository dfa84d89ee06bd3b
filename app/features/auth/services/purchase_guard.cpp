/*
 * Holds back purchases by guests and by users whose address is unconfirmed, and shows guests a
 * notice that leads to the upgrade. ensureCanBuy() asks TokenManager first and EmailVerification
 * second, so a guest gets the dialog and not the e-mail notice. GuestBuyNotice follows
 * TokenManager's guest flag and opens the same dialog, but starts no purchase from its result.
 */
#include "features/auth/services/purchase_guard.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/email_verification.h"
#include "features/auth/widgets/upgrade_account_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace belmiq {

QCoro::Task<bool> ensureCanBuy(QWidget* context) {
    // A null context is accepted: the dialog then gets no window, and the unconfirmed case shows
    // no notice but still refuses.
    QPointer<QWidget> owner(context);
    if (TokenManager::instance().isGuest()) {
        captureAuthEvent(QStringLiteral("guest_buy_prompt_shown"), {{"surface", "purchase"}});
        QWidget* const window = owner ? owner->window() : nullptr;
        const std::optional<QString> reason = l10n::tr(QStringLiteral("guest_buy_sparks_prompt"));
        const std::optional<bool> upgraded = co_await showUpgradeAccountDialog(window, reason);
        // A dialog that reports an upgrade while the session still says guest starts no purchase.
        co_return upgraded == true && !TokenManager::instance().isGuest();
    }
    EmailVerification& verification = EmailVerification::instance();
    if (verification.unverifiedEmail().value()) {
        // Undoes an earlier dismissal, so a user who had closed the strip learns why the purchase
        // stopped.
        verification.showAgain();
        captureAuthEvent(QStringLiteral("verify_email_purchase_blocked"));
        if (owner)
            showTransientNotice(l10n::tr(QStringLiteral("sparks_error_email_not_verified")));
        co_return false;
    }
    co_return true;
}

GuestBuyNotice::GuestBuyNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("guest_buy_notice"));
    auto* lock = new QLabel(QStringLiteral("🔒"));
    auto* text = new QLabel(l10n::tr(QStringLiteral("guest_buy_sparks_prompt")));
    text->setWordWrap(true);
    auto* upgrade = new QPushButton(l10n::tr(QStringLiteral("upgrade_account_cta")));
    upgrade->setObjectName(QStringLiteral("guest_buy_upgrade"));
    upgrade->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(lock);
    layout->addWidget(text, 1);
    layout->addWidget(upgrade);
    connect(upgrade, &QPushButton::clicked, this, [this] {
        captureAuthEvent(QStringLiteral("guest_buy_prompt_tapped"), {{"surface", "notice"}});
        // The outcome is not needed: the notice hides itself once the session stops being a guest's.
        spawn<std::optional<bool>>(showUpgradeAccountDialog(window(), l10n::tr(QStringLiteral("guest_buy_sparks_prompt"))),
                                   this, QStringLiteral("upgrading from the buy notice"), [](std::optional<bool>) {});
    });
    connect(&TokenManager::instance(), &TokenManager::guestFlagChanged, this, &GuestBuyNotice::refresh);
    // The signal brings later changes; this call sets the visibility for the state at
    // construction.
    refresh();
}

void GuestBuyNotice::refresh() {
    const bool guest = TokenManager::instance().guestFlag();
    setVisible(guest);
    // Counted once for each widget: a notice that hides and appears again as the flag changes
    // sends no second event.
    if (guest && !_shownCaptured) {
        _shownCaptured = true;
        captureAuthEvent(QStringLiteral("guest_buy_prompt_shown"), {{"surface", "notice"}});
    }
}

void GuestBuyNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = AppColors::primary();
    wash.setAlphaF(0.08);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(wash);
    // Moving each edge in by half a pixel puts the one-pixel pen on pixel centres, so the border
    // stays sharp and is not cut at the widget's edge. A widget of 200 by 40 gets a rectangle of
    // 199 by 39.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace belmiq
