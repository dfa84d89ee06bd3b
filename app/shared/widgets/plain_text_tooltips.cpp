/*
 * An application-wide event filter catches tooltip events, looks up the text Qt would show, and
 * shows text that resembles markup itself as escaped text.
 */
#include "shared/widgets/plain_text_tooltips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

namespace belmiq {

namespace {

// The tooltip Qt would show for `widget` at `pos`, and the area it belongs to.
std::pair<QString, QRect> toolTipAt(QWidget* widget, const QPoint& pos) {
    // An item view's tooltip events arrive at its viewport, whose coordinates indexAt and
    // visualRect expect.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()); view && view->viewport() == widget) {
        const QModelIndex index = view->indexAt(pos);
        if (index.isValid())
            return {index.data(Qt::ToolTipRole).toString(), view->visualRect(index)};
        return {};
    }
    return {widget->toolTip(), QRect()};
}

} // namespace

void PlainTextToolTips::install() {
    // The pointer turns null when the application object deletes the filter, its child.
    static QPointer<PlainTextToolTips> installed;
    if (installed || !qApp)
        return;
    installed = new PlainTextToolTips(qApp);
    qApp->installEventFilter(installed);
}

bool PlainTextToolTips::eventFilter(QObject* watched, QEvent* event) {
    // The type check makes the static_cast to QWidget valid.
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    const auto [text, area] = toolTipAt(widget, help->pos());
    // Returning false here leaves empty and ordinary text to Qt, so "Hello" passes and
    // "<b>Hello</b>" does not.
    if (text.isEmpty() || !Qt::mightBeRichText(text))
        return false;
    // A held button keeps tooltips shut, as the drag-safe ones do.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpacePre), widget, area,
                           widget->toolTipDuration());
    return true;
}

} // namespace belmiq
