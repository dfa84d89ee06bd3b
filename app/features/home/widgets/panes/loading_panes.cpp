#include "features/home/widgets/panes/loading_panes.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kSkeletonRows = 6;

} // namespace

LoadingPane::LoadingPane(const QString& objectName, QString textKey, QWidget* parent)
    : QWidget(parent), _text(new QLabel) {
    setObjectName(objectName);
    _text->setAlignment(Qt::AlignCenter);
    _text->setFont(appFont(14));
    _text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new BusyRing(32, 3), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(_text);
    layout->addStretch();
    l10n::followLanguage(this, [this, textKey = std::move(textKey)] { _text->setText(l10n::tr(textKey)); });
}

QString LoadingPane::text() const {
    return _text->text();
}

RestoringSkeleton::RestoringSkeleton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("restoring_server"));
}

void RestoringSkeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), AppColors::background());
    const QColor strong = AppColors::onSurfaceAlpha(0.06);
    const QColor faint = AppColors::onSurfaceAlpha(0.04);
    const auto bar = [&](qreal x, qreal y, qreal w, qreal h, const QColor& colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(x, y, w, h), 4, 4);
    };

    // Header strip: one bar, a divider under it.
    bar(16, (48 - 14) / 2.0, 120, 14, strong);
    painter.fillRect(QRectF(0, 47, width(), 1), AppColors::divider());

    qreal y = 48 + 16;
    const qreal textLeft = 16 + 36 + 12;
    const qreal fullWidth = std::max<qreal>(0, width() - 16 - textLeft);
    for (int i = 0; i < kSkeletonRows; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(strong);
        painter.drawEllipse(QRectF(16, y, 36, 36));
        qreal rowY = y;
        bar(textLeft, rowY, 80 + 30 * (i % 3), 12, strong);
        rowY += 12 + 8;
        bar(textLeft, rowY, fullWidth, 10, faint);
        rowY += 10;
        if (i % 2 == 0) {
            rowY += 6;
            bar(textLeft, rowY, std::min<qreal>(fullWidth, 200 + 40 * (i % 3)), 10, faint);
            rowY += 10;
        }
        y = std::max(rowY, y + 36) + 20;
    }
}

} // namespace belmiq
