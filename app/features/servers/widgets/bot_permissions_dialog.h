#pragma once

#include "shared/widgets/people_dialog_seams.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;

namespace belmiq {

// One switch per permission a bot asks for, grouped as the permission table groups them; bits
// the table does not know get a switch of their own. Install mode (no `granted`) starts without
// Administrator; edit mode starts from what the bot holds. Named "bot_permissions_dialog", its
// switches "bot_perm_<bit>".
class BotPermissionsDialog : public QDialog {
    Q_OBJECT
public:
    BotPermissionsDialog(const QString& botName, qint64 requested, std::optional<qint64> granted,
                         QWidget* parent = nullptr);

    qint64 allowed() const { return _allowed; }
    BotPermissionsChoice choice() const;

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<BotPermissionsChoice>>
    ask(QWidget* parent, QString botName, qint64 requested, std::optional<qint64> granted = std::nullopt);

private:
    QWidget* buildSwitches();
    void setBit(qint64 bit, bool on);

    qint64 _requested;
    qint64 _allowed;
    QLabel* _emptyWarning = nullptr;
};

} // namespace belmiq
