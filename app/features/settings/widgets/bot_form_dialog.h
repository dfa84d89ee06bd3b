#pragma once

#include "core/services/bot_service.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace belmiq {

class SettingsSwitch;

// How the form gets a bot's icon uploaded: each gives the icon's address, none when the user
// gave up, or raises when the upload failed.
struct BotIconActions {
    std::function<QCoro::Task<std::optional<QString>>()> pick;
    std::function<QCoro::Task<std::optional<QString>>(DroppedFile file)> drop;
};

// What a developer writes about a bot: name, description, usage, its icon, whether it is listed,
// and the permissions it asks for. A filled-in name makes it the edit form. Submitting needs a
// name that is not blank; the texts come back trimmed. The icon changes only by an upload.
class BotFormDialog : public QDialog {
    Q_OBJECT
public:
    BotFormDialog(BotDraft draft, BotIconActions icon, QWidget* parent = nullptr);

    BotDraft result() const;
    bool isUploading() const { return _uploading; }

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<BotDraft>> ask(QWidget* parent, BotDraft draft, BotIconActions icon);

private:
    QWidget* iconRow();
    QWidget* permissionSection();
    // Runs one upload at a time; a failure is told under the icon and keeps the icon there was.
    QCoro::Task<> setIcon(std::function<QCoro::Task<std::optional<QString>>()> upload);
    void showIconState();

    BotDraft _draft;
    BotIconActions _iconActions;
    bool _uploading = false;
    std::optional<QString> _iconError;
    QWidget* _icon = nullptr;
    QLabel* _iconNote = nullptr;
    QLineEdit* _name;
    QPlainTextEdit* _description;
    QPlainTextEdit* _usage;
    SettingsSwitch* _public;
    QPushButton* _submit;
};

} // namespace belmiq
