#pragma once

#include "features/servers/widgets/moderation_dialog.h"

#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLineEdit;

namespace belmiq {

// Asks for a reason and, for a viewer who may remove messages, how much of the member's history
// goes too, then bans the member from the selected server. Stays open on a refusal.
class BanDialog : public ModerationDialog {
    Q_OBJECT
public:
    BanDialog(const QString& name, QString userId, bool canDeleteMessages, QWidget* parent = nullptr);

    // "none", "hour" or "all"; "none" for a viewer who is not offered the choice.
    QString deletionScope() const;

protected:
    void submit() override;

private:
    QCoro::Task<> ban();
    void showWarning();

    QString _userId;
    QLineEdit* _reason;
    QButtonGroup* _scopes = nullptr;
    QWidget* _warning = nullptr;
};

// Opens the ban dialog for the member; true once the member was banned, false when cancelled or
// dismissed.
QCoro::Task<bool> showBanDialog(QWidget* context, QString name, QString userId);

} // namespace belmiq
