/*
 * Supplies what is shown while something loads: a ring with a translated text, a column holding
 * just a header, and a painted outline of a conversation. The two functions return widgets without
 * a parent, so the caller has to place or delete them. The skeleton keeps no state and computes
 * its bars from the current width at each paint.
 */
#include "features/home/widgets/panes/loading_panes.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "features/channels/widgets/channel_list_header.h"
#include "features/channels/widgets/channel_list_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// A fixed count, whatever the height: the last row ends at y = 410, so a taller pane stays empty
// below and a shorter one is clipped.
constexpr int kSkeletonRows = 6;

} // namespace

LoadingOverlay* translatedLoadingOverlay(const QString& objectName, const QString& textKey, int gap) {
    auto* overlay = new LoadingOverlay(QString(), gap);
    overlay->setObjectName(objectName);
    // The key is captured by value because the callback outlives this call. The overlay starts
    // with an empty text that the callback fills.
    l10n::followLanguage(overlay, [overlay, textKey] { overlay->message()->setText(l10n::tr(textKey)); });
    return overlay;
}

QWidget* restoringColumn(const Server& server) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("restoring_column"));
    column->setFixedWidth(ChannelListView::kWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Whether the server is muted is known once the community points at it: the column's own
    // header then adds the mark.
    auto* header = new ChannelListHeader;
    header->setServer(server.id, server.name, false);
    layout->addWidget(header);
    layout->addStretch(1);
    return column;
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
    // Clamped at zero so that a narrow widget gives no negative bar width. At 400 px the text
    // starts at 64 and is 400 - 16 - 64 = 320 wide.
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
        // Even rows get a second text line, 200, 280 and 240 px wide for rows 0, 2 and 4 where
        // there is room.
        if (i % 2 == 0) {
            rowY += 6;
            bar(textLeft, rowY, std::min<qreal>(fullWidth, 200 + 40 * (i % 3)), 10, faint);
            rowY += 10;
        }
        // The taller of text and circle sets the step. Row 0 starts at 64, its text ends at 110,
        // past the circle's 100, so row 1 starts at 130. There the circle wins, 166 over 160, and
        // row 2 starts at 186.
        y = std::max(rowY, y + 36) + 20;
    }
}

} // namespace belmiq
