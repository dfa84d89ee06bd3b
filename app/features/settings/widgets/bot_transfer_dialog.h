#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;

namespace belmiq {

// Asks for the e-mail address of the account that takes a bot over. Named "bot_transfer_dialog";
// its confirm button waits for an address that is not blank.
class BotTransferDialog : public QDialog {
    Q_OBJECT
public:
    explicit BotTransferDialog(const QString& botName, QWidget* parent = nullptr);

    QString address() const;

    // The trimmed address; none when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString botName);

private:
    QLineEdit* _email;
};

} // namespace belmiq
