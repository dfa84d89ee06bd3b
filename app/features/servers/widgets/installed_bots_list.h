#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace belmiq {

// The bots installed on a server, each with its permissions and remove buttons for a manager,
// and an add button under them for a manager who may add bots. Holds no state: the owner
// builds a new one after every change. Rows are "installed_bot_<id>".
class InstalledBotsList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> addBot;
        std::function<void(Json bot)> remove;
        std::function<void(Json bot)> editPermissions;
    };

    InstalledBotsList(const QList<Json>& bots, bool canManage, bool canAdd, Actions actions,
                      QWidget* parent = nullptr);

private:
    QWidget* row(const Json& bot, bool canManage);

    Actions _actions;
};

} // namespace belmiq
