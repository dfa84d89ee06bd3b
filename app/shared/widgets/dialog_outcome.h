#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

class QDialog;

namespace belmiq {

// Opens `dialog` window-modal and gives its result code once it finishes; none when it was
// destroyed first (its window closed). The wait ends either way, also for a dialog that
// deletes itself on close, so no awaiting coroutine is left behind.
QCoro::Task<std::optional<int>> openDialogAndWait(QDialog* dialog);

namespace detail {
// Outlives the dialog so that the awaiting coroutine is always resumed.
class DialogOutcomeRelay : public QObject {
    Q_OBJECT
signals:
    void settled();
};
} // namespace detail

} // namespace belmiq
