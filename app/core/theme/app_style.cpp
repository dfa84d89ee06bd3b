/*
 * Builds on the Fusion style and overrides a single hint: tooltips appear after 500 ms, while
 * other hints pass through unchanged.
 */
#include "core/theme/app_style.h"

#include <QStyleFactory>

namespace belmiq {

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay)
        return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace belmiq
