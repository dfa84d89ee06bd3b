#include "shared/widgets/dialog_outcome.h"

#include "shared/widgets/dismiss_barrier.h"

#include <QDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace belmiq {

QCoro::Task<std::optional<int>> openDialogAndWait(QDialog* dialog, OutsideClick outside) {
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
    if (outside == OutsideClick::closes && window) {
        // The barrier keeps the dialog modal itself, so that a click beside the dialog reaches it.
        new DismissBarrier(*dialog, *window);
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
