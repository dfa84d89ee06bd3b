#pragma once

#include "features/servers/widgets/moderation_dialog.h"

#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;

namespace belmiq {

// Puts one member under a time-out of a chosen length (10 minutes unless changed) with an
// optional reason. Stays open on a refusal.
class TimeoutDialog : public ModerationDialog {
    Q_OBJECT
public:
    TimeoutDialog(const QString& name, QString userId, QWidget* parent = nullptr);

    qint64 chosenSeconds() const;

protected:
    void submit() override;

private:
    QCoro::Task<> timeOut();

    QString _userId;
    QComboBox* _duration;
    QLineEdit* _reason;
};

// Opens the time-out dialog; true once the time-out was applied, false when cancelled or
// dismissed.
QCoro::Task<bool> showTimeoutDialog(QWidget* context, QString name, QString userId);

} // namespace belmiq
