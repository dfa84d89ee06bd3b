#pragma once

#include "core/models/channel.h"
#include "core/models/role.h"
#include "core/models/server.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTabWidget;
class QVBoxLayout;

namespace belmiq {

class RoleService;
class ServerProviders;

enum class PermState { allow, deny, inherit };

// One channel permission the dialog edits.
struct ChannelPermissionInfo {
    qint64 bit;
    QString name;
    QString description;
    QString group; // "Text" or "Voice"
};

// The rows the editor shows for a channel of `type`.
QList<ChannelPermissionInfo> channelPermissionRows(const QString& type);

// The override of one role or member after the user set one bit: that bit moves to the allow
// or deny mask (or leaves both), every other bit stays as the override held it.
struct OverrideMasks {
    qint64 allow = 0;
    qint64 deny = 0;

    OverrideMasks with(qint64 bit, PermState state) const;
    PermState stateOf(qint64 bit) const;
};

// The permission overrides of one channel: per role a choice of allow, deny or inherit for each
// channel permission and, for a channel that is not public, which roles and members may see it.
// Every change is written at once and the overrides are read back after it.
class ChannelPermissionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kViewChannels = 0x1;
    static constexpr qint64 kAdministrator = 0x40;
    static constexpr int kTwoPaneWidth = 420;
    static constexpr int kMaxSide = 600;

    ChannelPermissionsDialog(Channel channel, Server server, RoleService& roles, ServerProviders& providers,
                             QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    const QList<PermissionOverride>& overrides() const { return _overrides; }
    const std::optional<QString>& selectedRoleId() const { return _selectedRoleId; }
    // Opens the role's editor, as a tap on its row does.
    void selectRole(const QString& roleId);

    // Opens it window-modal over `parent` until it is closed.
    static QCoro::Task<> showFor(QWidget* parent, Channel channel, Server server);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isRestricted() const;
    std::optional<PermissionOverride> overrideOf(const QString& targetType, const QString& targetId) const;
    QList<Role> sortedRoles() const;
    QWidget* buildRoleContent();
    QWidget* buildMembersTab();
    void refreshRoles();
    void showSelection();
    void refreshEditor();
    void refreshMembers();
    void repaintMemberAvatars();
    void placePanes();
    QCoro::Task<> loadOverrides();
    QCoro::Task<> setPermission(QString roleId, qint64 bit, PermState state);
    QCoro::Task<> setAccess(QString targetType, QString targetId, bool granted);

    Channel _channel;
    Server _server;
    RoleService& _roles;
    ServerProviders& _providers;
    QList<PermissionOverride> _overrides;
    bool _loading = true;
    std::optional<QString> _selectedRoleId;
    OverrideMasks _editing; // the selected role's masks as the user set them
    QString _memberQuery;
    bool _refreshing = false;

    QProgressBar* _spinner;
    QTabWidget* _tabs = nullptr;
    QWidget* _roleContent;
    QListWidget* _roleList;
    QWidget* _backRow;
    QLabel* _backLabel;
    QWidget* _editorPane;
    QVBoxLayout* _editorRows;
    QListWidget* _memberList = nullptr;
};

} // namespace belmiq
