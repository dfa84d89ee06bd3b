/*
 * Runs a dialog to its end and gives back the Json read from it at the moment it was accepted.
 */
#include "shared/widgets/dialog_values.h"

#include <QDialog>

#include <memory>

namespace belmiq {

QCoro::Task<std::optional<Json>> openDialogAndTakeValues(QDialog* dialog, std::function<Json()> values,
                                                         OutsideClick outside) {
    // Shared between the connection and this coroutine, so the values survive the dialog's
    // deletion.
    auto taken = std::make_shared<std::optional<Json>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [taken, values = std::move(values)] { *taken = values(); });
    QCoro::Task<std::optional<int>> waiting = openDialogAndWait(dialog, outside);
    const std::optional<int> result = co_await waiting;
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *taken;
}

} // namespace belmiq
