#pragma once

#include "core/models/server.h"
#include "features/servers/models/bot_server_order.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// Which of the user's servers gets the bot. Every server's install check starts at once; rows
// move as the answers come in, and only allowed servers can be chosen. Named
// "bot_server_picker", its rows "bot_server_<id>", its cancel button "bot_server_picker_cancel".
class BotServerPicker : public QDialog {
    Q_OBJECT
public:
    using InstallCheck = std::function<QCoro::Task<bool>(Server)>;

    BotServerPicker(QList<Server> servers, InstallCheck check, QWidget* parent = nullptr);

    std::optional<Server> chosen() const { return _chosen; }

    static QCoro::Task<std::optional<Server>> ask(QWidget* parent, QList<Server> servers, InstallCheck check);

private:
    QCoro::Task<> runCheck(Server server);
    void rebuildRows();

    QList<Server> _servers;
    InstallCheck _check;
    BotInstallChecks _checks;
    QVBoxLayout* _rows;
    std::optional<Server> _chosen;
};

} // namespace belmiq
