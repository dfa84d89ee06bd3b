#pragma once

#include "core/models/role.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

class BusyRing;
class RoleEditorWidget;
class RoleRowsView;
class ServerProviders;

// The Roles tab: the selected server's roles, highest first, a button that creates one, and the
// role editor in place of the list for the role the user opens. Dragging a row changes the
// order. It shows what the roles provider holds and sends every change to the server.
class RoleListWidget : public QWidget {
    Q_OBJECT
public:
    using Notify = std::function<void(const QString& text, bool isError)>;

    RoleListWidget(ServerProviders& providers, Notify notify, QWidget* parent = nullptr);

    RoleRowsView* rows() const { return _rows; }
    RoleEditorWidget* editor() const;

private:
    void refresh();
    void showList(const QList<Role>& topFirst);
    void openRole(const QString& roleId);
    void closeEditor();
    void refreshMembers();
    QCoro::Task<> askForNewRole();
    QCoro::Task<> reorder(QStringList roleIdsTopFirst);

    ServerProviders& _providers;
    Notify _notify;
    std::optional<QString> _selected;
    QVBoxLayout* _column = nullptr;
    QWidget* _listPage = nullptr;
    QWidget* _listScroll = nullptr;
    QLabel* _failure = nullptr;
    BusyRing* _loading = nullptr;
    QPushButton* _create = nullptr;
    QLabel* _empty = nullptr;
    RoleRowsView* _rows = nullptr;
    QPointer<RoleEditorWidget> _editor;
    bool _reordering = false;
};

} // namespace belmiq
