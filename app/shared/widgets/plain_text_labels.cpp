#include "shared/widgets/plain_text_labels.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace belmiq {

void PlainTextLabels::install() {
    static QPointer<PlainTextLabels> installed;
    if (installed || !qApp)
        return;
    installed = new PlainTextLabels(qApp);
    qApp->installEventFilter(installed);
}

bool PlainTextLabels::eventFilter(QObject* watched, QEvent* event) {
    // A widget is polished once, before its first size hint and its first show. Qt's tooltip is
    // a label too, whose text the tooltip kit already made safe.
    if (event->type() == QEvent::Polish)
        if (auto* label = qobject_cast<QLabel*>(watched);
            label && label->textFormat() == Qt::AutoText && label->windowType() != Qt::ToolTip)
            label->setTextFormat(Qt::PlainText);
    return false;
}

} // namespace belmiq
