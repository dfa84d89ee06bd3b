#pragma once

#include <QDialog>
#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;

namespace belmiq {

// What a click beside a dialog does: nothing, or close it as a refusal (its result is Rejected).
enum class OutsideClick { ignored, closes };

// A dialog is part of the window it opens over, as an overlay of that window would be: without a
// title bar of the window manager's, centred on the window and transient for it. Call before
// showing it; openDialogAndWait does.
void placeOverWindow(QDialog& dialog);

// Opens `dialog` modal over its window (placeOverWindow) and gives its result code once it
// finishes; none when it was destroyed first (its window closed). The
// wait ends either way, also for a dialog that deletes itself on close, so no awaiting coroutine
// is left behind.
QCoro::Task<std::optional<int>> openDialogAndWait(QDialog* dialog,
                                                  OutsideClick outside = OutsideClick::ignored);

// Opens `dialog`, which is deleted once it closes, and answers what `read` takes from it when it
// was accepted; none when it was refused, dismissed or destroyed.
template <typename Result, typename Dialog, typename Read>
QCoro::Task<std::optional<Result>> askAccepted(Dialog* dialog, Read read, OutsideClick outside) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto answer = std::make_shared<std::optional<Result>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [answer, dialog, read] { *answer = read(*dialog); });
    QCoro::Task<std::optional<int>> waiting = openDialogAndWait(dialog, outside);
    const std::optional<int> result = co_await std::move(waiting);
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

namespace detail {
// Outlives the dialog so that the awaiting coroutine is always resumed.
class DialogOutcomeRelay : public QObject {
    Q_OBJECT
signals:
    void settled();
};
} // namespace detail

} // namespace belmiq
