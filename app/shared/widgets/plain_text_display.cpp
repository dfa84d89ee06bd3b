#include "shared/widgets/plain_text_display.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

namespace belmiq {

namespace {

// The tooltip Qt would show for `widget` at `pos`, and the area it belongs to.
std::pair<QString, QRect> toolTipAt(QWidget* widget, const QPoint& pos) {
    if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()); view && view->viewport() == widget) {
        const QModelIndex index = view->indexAt(pos);
        if (index.isValid())
            return {index.data(Qt::ToolTipRole).toString(), view->visualRect(index)};
        return {};
    }
    return {widget->toolTip(), QRect()};
}


// A widget is polished once, before its first size hint and its first show. Qt's tooltip is a
// label too, whose text showToolTipAsWritten already made safe.
void makeLabelPlain(QObject* watched) {
    if (auto* label = qobject_cast<QLabel*>(watched);
        label && label->textFormat() == Qt::AutoText && label->windowType() != Qt::ToolTip)
        label->setTextFormat(Qt::PlainText);
}

// True when it showed the tooltip (or kept it shut), so Qt's own one must not follow.
bool showToolTipAsWritten(QWidget* widget, const QHelpEvent* help) {
    const auto [text, area] = toolTipAt(widget, help->pos());
    if (text.isEmpty() || !Qt::mightBeRichText(text))
        return false;
    // A held button keeps tooltips shut, as the drag-safe ones do.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpacePre), widget, area,
                           widget->toolTipDuration());
    return true;
}

} // namespace

void PlainTextDisplay::install() {
    static QPointer<PlainTextDisplay> installed;
    if (installed || !qApp)
        return;
    installed = new PlainTextDisplay(qApp);
    qApp->installEventFilter(installed);
}

bool PlainTextDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish)
        makeLabelPlain(watched);
    else if (event->type() == QEvent::ToolTip && watched->isWidgetType())
        return showToolTipAsWritten(static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(event));
    return false;
}

} // namespace belmiq
