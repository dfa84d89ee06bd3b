#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// A yes/no question. Its parts are named `<name>_dialog`, `<name>_title`, `<name>_body`,
// `<name>_cancel` and `<name>_confirm`.
struct ConfirmQuestion {
    QString name;
    QString title;
    QString text;
    QString cancelText;
    QString confirmText;      // empty: only the cancel button
    bool destructive = false; // the confirm text in the danger colour
};

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(const ConfirmQuestion& question, QWidget* parent = nullptr);

    // Opens it window-modal over `parent`; true only when the confirm button was chosen.
    static QCoro::Task<bool> ask(QWidget* parent, ConfirmQuestion question);
};

} // namespace belmiq
