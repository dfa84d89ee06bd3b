/*
 * Lays out a strip with an icon, a prompt and two buttons, and colours it from the current theme.
 * Both buttons hide the strip; only the upgrade button also emits a signal, leaving what follows
 * to whoever is connected.
 */
#include "features/home/widgets/guest_upgrade_banner.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace belmiq {

namespace {

// A head and shoulders.
class GuestPersonIcon : public QWidget {
public:
    GuestPersonIcon() { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary());
        // All measures scale with the width. At 20 px the head is a circle of radius 4 around (10,
        // 6.4), and the shoulders start at y = 11.6.
        const qreal s = width();
        painter.drawEllipse(QPointF(s / 2, s * 0.32), s * 0.2, s * 0.2);
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is half a turn: the upper half
        // of the ellipse.
        painter.drawChord(QRectF(s * 0.15, s * 0.58, s * 0.7, s * 0.6), 0, 180 * 16);
    }
};

} // namespace

GuestUpgradeBanner::GuestUpgradeBanner(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("guest_upgrade_banner"));
    // Needed for the palette's Window colour set below to be painted as the background.
    setAutoFillBackground(true);
    followPalette(this, [this] {
        // Starting from the present palette keeps its other roles. The labels inherit WindowText
        // from here.
        QPalette colors = palette();
        colors.setColor(QPalette::Window, AppColors::cardBackground());
        colors.setColor(QPalette::WindowText, AppColors::onSurface());
        setPalette(colors);
    });

    auto* text = new QLabel(l10n::tr(QStringLiteral("guest_post_join_prompt")));
    text->setObjectName(QStringLiteral("guest_upgrade_text"));
    text->setWordWrap(true);
    text->setFont(appFont(14));
    auto* upgrade = new QPushButton(l10n::tr(QStringLiteral("upgrade_account_cta")));
    upgrade->setObjectName(QStringLiteral("guest_upgrade_cta"));
    upgrade->setCursor(Qt::PointingHandCursor);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("guest_upgrade_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    // Hiding comes first, so a directly connected slot already finds the strip gone.
    connect(upgrade, &QPushButton::clicked, this, [this] {
        hide();
        emit upgradeRequested();
    });
    // The strip is hidden, not deleted, so it can be shown again.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new GuestPersonIcon);
    // The stretch gives the wrapping text all the width the icon and buttons leave.
    row->addWidget(text, 1);
    row->addWidget(cancel);
    row->addWidget(upgrade);
}

} // namespace belmiq
