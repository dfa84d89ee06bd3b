#pragma once

#include "core/services/bot_service.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace belmiq {

class BotFormIcon;
class SettingsSwitch;
struct DroppedFile;

// The bot's icon uploads, done for the form by whoever opens it, over the form: each answers
// the uploaded icon's URL, none when the user cancelled, and throws when the upload failed.
struct BotIconUploads {
    std::function<QCoro::Task<std::optional<QString>>(QWidget* over)> pick;
    std::function<QCoro::Task<std::optional<QString>>(QWidget* over, DroppedFile file)> drop;
};

// What a developer writes about a bot: name, description, usage, its icon (picked or dropped
// on the icon row), whether it is listed, and the permissions it asks for. A filled-in name
// makes it the edit form. Submitting needs a name that is not blank; the texts come back trimmed.
class BotFormDialog : public QDialog {
    Q_OBJECT
public:
    BotFormDialog(BotDraft draft, BotIconUploads uploads, QWidget* parent = nullptr);

    BotDraft result() const;
    bool uploading() const { return _uploading; }

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<BotDraft>> ask(QWidget* parent, BotDraft draft, BotIconUploads uploads);

private:
    QWidget* iconRow();
    QWidget* permissionSection();
    void takeDropped(const QList<DroppedFile>& files);
    // One upload at a time; a failure keeps the icon there was and says so under it.
    QCoro::Task<> runUpload(std::function<QCoro::Task<std::optional<QString>>()> upload);
    void refreshIcon();

    BotDraft _draft;
    BotIconUploads _uploads;
    bool _uploading = false;
    std::optional<QString> _iconError;
    BotFormIcon* _icon = nullptr;
    QLabel* _iconNote = nullptr;
    QLineEdit* _name;
    QPlainTextEdit* _description;
    QPlainTextEdit* _usage;
    SettingsSwitch* _public;
    QPushButton* _submit;
};

} // namespace belmiq
