#include "shared/widgets/dialog_outcome.h"

#include <QDialog>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace belmiq {

QCoro::Task<std::optional<int>> openDialogAndWait(QDialog* dialog) {
    auto relay = std::make_unique<detail::DialogOutcomeRelay>();
    auto code = std::make_shared<std::optional<int>>();
    detail::DialogOutcomeRelay* signal = relay.get();
    QObject::connect(dialog, &QDialog::finished, signal, [code, signal](int result) {
        *code = result;
        emit signal->settled();
    });
    QObject::connect(dialog, &QObject::destroyed, signal, [signal] { emit signal->settled(); });
    auto settled = qCoro(signal, &detail::DialogOutcomeRelay::settled);
    dialog->open();
    co_await std::move(settled);
    co_return *code;
}

} // namespace belmiq
