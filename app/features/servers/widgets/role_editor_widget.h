#pragma once

#include "core/models/role.h"
#include "core/utils/autosave.h"
#include "features/servers/services/role_saver.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class BusyRing;
class RoleHatSection;
class SettingsSwitch;

// The icon of the role being edited, 40 px with rounded corners: the picture (moving when it
// does), a broken picture when it fails to load, a placeholder without one.
class RoleIconPreview : public QWidget {
    Q_OBJECT
public:
    explicit RoleIconPreview(QWidget* parent = nullptr);
    void setUrl(std::optional<QString> url);
    const std::optional<QString>& url() const { return _url; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> _url;
};

// Edits one role in place of the role list: name (saved 1.5 s after the last keystroke),
// colour, icon, the hat its members wear (self-hosted servers only) and permission bits (saved
// at once), and deletes it unless it is the default role. The list hands it the role and what to do after
// each change.
class RoleEditorWidget : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        std::function<void()> saved;
        std::function<void()> deleted;
        std::function<void(const Role&)> replace;
        std::function<void(const QString& text, bool isError)> notify;
    };

    static const QStringList& palette();

    RoleEditorWidget(const Role& role, Actions actions, QWidget* parent = nullptr);
    // A pending name save runs at once; its answer is no longer shown.
    ~RoleEditorWidget() override;

    // The header follows the list's entry.
    void setListedRole(const Role& role);
    qint64 permissions() const { return _permissions; }
    const QString& selectedColor() const { return _selectedColor; }
    const std::optional<QString>& hatId() const { return _hatId; }

private:
    QWidget* buildColors();
    QWidget* buildIconSection();
    QWidget* buildPermissions();
    void refreshColors();
    void refreshIcon();
    void setPermission(qint64 bit, bool on);
    void chooseHat(std::optional<QString> hatId);
    RoleDraft draft() const;
    QCoro::Task<> save(bool notifyList, std::optional<qint64> revertTo);
    QCoro::Task<> chooseIcon();
    QCoro::Task<> setIcon(QString url);
    QCoro::Task<> confirmDelete();

    Role _role;
    Actions _actions;
    RoleSaver _saver;
    QString _selectedColor;
    qint64 _permissions = 0;
    std::optional<QString> _iconUrl;
    std::optional<QString> _hatId;
    bool _busy = false;
    Autosave _nameSave{1500};

    QLabel* _title = nullptr;
    QLineEdit* _name = nullptr;
    QList<QAbstractButton*> _swatches;
    RoleIconPreview* _preview = nullptr;
    QPushButton* _pick = nullptr;
    QPushButton* _remove = nullptr;
    BusyRing* _spinner = nullptr;
    RoleHatSection* _hatSection = nullptr; // self-hosted mode only
    QHash<qint64, SettingsSwitch*> _switches;
};

} // namespace belmiq
