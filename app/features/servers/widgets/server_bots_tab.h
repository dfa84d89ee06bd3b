#pragma once

#include "core/models/server.h"
#include "core/utils/json.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// The server settings' bots page: the bots installed on the server, and for a manager the add
// flow (bot picker, permissions, install), permission changes and removal. Outcomes go to the
// settings' status notice; the list reloads after every change that took.
class ServerBotsTab : public QWidget {
    Q_OBJECT
public:
    using Status = std::function<void(const QString& text, bool isError)>;

    ServerBotsTab(Server server, bool canManage, Status status, QWidget* parent = nullptr);

    QCoro::Task<> reload();

private:
    QCoro::Task<> addBot();
    QCoro::Task<> removeBot(Json bot);
    QCoro::Task<> editPermissions(Json bot);
    void showList();

    Server _server;
    bool _canManage;
    Status _status;
    QList<Json> _bots;
    bool _loading = true;
    bool _canCreate = true;
    QVBoxLayout* _column;
    QWidget* _shown = nullptr;
};

} // namespace belmiq
