#pragma once

#include "core/services/bot_service.h"

#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace belmiq {

class SettingsSwitch;

// What a developer writes about a bot: name, description, usage, whether it is listed, and the
// permissions it asks for. A filled-in name makes it the edit form. Submitting needs a name that
// is not blank; the texts come back trimmed. The icon is kept as given.
class BotFormDialog : public QDialog {
    Q_OBJECT
public:
    explicit BotFormDialog(BotDraft draft, QWidget* parent = nullptr);

    BotDraft result() const;

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<BotDraft>> ask(QWidget* parent, BotDraft draft);

private:
    QWidget* permissionSection();

    BotDraft _draft;
    QLineEdit* _name;
    QPlainTextEdit* _description;
    QPlainTextEdit* _usage;
    SettingsSwitch* _public;
    QPushButton* _submit;
};

} // namespace belmiq
