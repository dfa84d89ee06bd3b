/*
 * Builds a small bar widget and appends it to the caller's column between two spacings.
 */
#include "shared/widgets/sheet_grab_handle.h"

#include "core/constants/app_colors.h"

#include <QBoxLayout>
#include <QWidget>

namespace belmiq {

void addSheetGrabHandle(QBoxLayout& column, const QString& objectName) {
    auto* handle = new QWidget;
    handle->setObjectName(objectName);
    handle->setFixedSize(36, 4);
    QColor grey = AppColors::textSecondary();
    grey.setAlphaF(0.35);
    handle->setAttribute(Qt::WA_StyledBackground);
    // The ARGB form carries the alpha into the style sheet; the default name() would drop it and
    // give a solid bar.
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(grey.name(QColor::HexArgb)));
    column.addSpacing(8);
    column.addWidget(handle, 0, Qt::AlignHCenter);
    column.addSpacing(4);
}

} // namespace belmiq
