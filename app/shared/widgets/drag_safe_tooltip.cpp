/*
 * Filters a widget's events so that tooltips stay shut while a mouse button is down.
 */
#include "shared/widgets/drag_safe_tooltip.h"

#include <QEvent>
#include <QGuiApplication>
#include <QToolTip>
#include <QWidget>

namespace belmiq {

DragSafeTooltip::DragSafeTooltip(QWidget* child) : QObject(child) {
    child->installEventFilter(this);
}

bool DragSafeTooltip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        // True swallows the request before the widget sees it; false lets the tooltip open as
        // usual.
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    case QEvent::MouseButtonPress:
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace belmiq
