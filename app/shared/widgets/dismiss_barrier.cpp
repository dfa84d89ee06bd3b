#include "shared/widgets/dismiss_barrier.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

namespace {
// The dim of the window behind a modal dialog: black at 54 %.
constexpr QColor kBarrierColour(0, 0, 0, 138);
} // namespace

DismissBarrier::DismissBarrier(QDialog& dialog, QWidget& window, bool closesOnClick)
    : QWidget(&window)
    , _dialog(&dialog)
    , _focusBefore(window.focusWidget())
    , _closesOnClick(closesOnClick) {
    setObjectName(QStringLiteral("dismiss_barrier"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window.rect());
    window.installEventFilter(this);
    connect(&dialog, &QDialog::finished, this, &DismissBarrier::lift);
    connect(&dialog, &QObject::destroyed, this, &DismissBarrier::lift);
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

// The barrier follows the window's size while the dialog is open.
bool DismissBarrier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DismissBarrier::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (_dialog && _closesOnClick)
        _dialog->reject();
}

// Keys reach the window only when it is brought forward past the dialog; none of them may act
// behind the dialog.
void DismissBarrier::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void DismissBarrier::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void DismissBarrier::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kBarrierColour);
}

void DismissBarrier::lift() {
    hide();
    if (_focusBefore)
        _focusBefore->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

} // namespace belmiq
