/*
 * Shows a tinted box that tells a guest how long to wait, with a button to create an account when
 * the caller supplies an action for it. The constructor builds the content once from the given
 * wait, so the text does not count down, and paintEvent draws the box behind it.
 */
#include "features/auth/widgets/guest_rate_limit_notice.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/auth/services/guest_accounts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

GuestRateLimitNotice::GuestRateLimitNotice(std::chrono::seconds wait, std::function<void()> onCreateAccount,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("guest_rate_limit_notice"));
    auto* icon = new QLabel(QStringLiteral("⏱"));
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(AppColors::danger().name()));
    // A failed GuestStart is made up here just to get its wording from guestStartFailureMessage.
    auto* text = new QLabel(guestStartFailureMessage(GuestStart{false, wait}));
    text->setObjectName(QStringLiteral("guest_rate_limit_text"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::dangerSoft().name()));
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->addLayout(row);
    if (onCreateAccount) {
        auto* create = new QPushButton(l10n::tr(QStringLiteral("create_account")));
        create->setObjectName(QStringLiteral("guest_rate_limit_create_account"));
        create->setFlat(true);
        create->setCursor(Qt::PointingHandCursor);
        // The callback is moved into the connection, so the parameter must not be used after this.
        // The lambda goes when the notice or the button does.
        connect(create, &QPushButton::clicked, this, [onCreateAccount = std::move(onCreateAccount)] { onCreateAccount(); });
        layout->addWidget(create, 0, Qt::AlignRight);
    }
}

void GuestRateLimitNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::danger();
    fill.setAlphaF(0.1);
    QColor border = AppColors::danger();
    border.setAlphaF(0.45);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A pen of width 1 is centred on its path. Moving each edge in by half a pixel, so that 0 to
    // 200 becomes 0.5 to 199.5, keeps the whole line inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace belmiq
