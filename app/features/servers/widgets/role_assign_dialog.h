#pragma once

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QVBoxLayout;

namespace belmiq {

class ServerProviders;

// Gives one member roles and takes them away, a checkbox per role of the selected server, each
// change sent at once. Default roles show ticked and fixed; a role the user does not outrank
// cannot be changed; a box keeps its state until the server agreed.
class RoleAssignDialog : public QDialog {
    Q_OBJECT
public:
    RoleAssignDialog(ServerProviders& providers, QString userId, const QStringList& assignedRoleIds,
                     QWidget* parent = nullptr);

    // Completes when it is closed.
    static QCoro::Task<> openAndWait(QWidget* parent, QString userId, QStringList assignedRoleIds);

    QCheckBox* boxOf(const QString& roleId) const { return _boxes.value(roleId); }

private:
    void refresh();
    QCoro::Task<> toggle(QString roleId, bool ticked);

    ServerProviders& _providers;
    QString _userId;
    QSet<QString> _assigned;
    QSet<QString> _pending;
    QVBoxLayout* _rows = nullptr;
    QHash<QString, QCheckBox*> _boxes;
};

} // namespace belmiq
