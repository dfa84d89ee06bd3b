#include "shared/widgets/dialog_outcome.h"

#include "shared/widgets/dismiss_barrier.h"

#include <QDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace belmiq {

void placeOverWindow(QDialog& dialog) {
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    QWidget* window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (!window)
        return;
    // QDialog's own placement makes room for a title bar, which these dialogs have none of.
    if (!dialog.testAttribute(Qt::WA_Resized))
        dialog.adjustSize();
    dialog.move(window->geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

QCoro::Task<std::optional<int>> openDialogAndWait(QDialog* dialog, OutsideClick outside) {
    placeOverWindow(*dialog);
    auto relay = std::make_unique<detail::DialogOutcomeRelay>();
    auto code = std::make_shared<std::optional<int>>();
    detail::DialogOutcomeRelay* signal = relay.get();
    QObject::connect(dialog, &QDialog::finished, signal, [code, signal](int result) {
        *code = result;
        emit signal->settled();
    });
    QObject::connect(dialog, &QObject::destroyed, signal, [signal] { emit signal->settled(); });
    auto settled = qCoro(signal, &detail::DialogOutcomeRelay::settled);
    QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // The window behind dims, as behind an overlay, which also sets the dialog off the window
    // where both have one colour.
    if (window)
        new DismissBarrier(*dialog, *window, outside == OutsideClick::closes);
    if (outside == OutsideClick::closes && window) {
        // The barrier keeps the dialog modal itself, so that a click beside the dialog reaches it.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    } else {
        dialog->open();
    }
    co_await std::move(settled);
    co_return *code;
}

} // namespace belmiq
