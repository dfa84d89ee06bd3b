#pragma once

#include "core/models/role.h"
#include "core/models/server.h"
#include "core/models/sparks.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The first problem of eight thresholds, level by level: below half the default threshold, or
// not above the level before. None when they may be saved.
std::optional<QString> sparksLevelsProblem(const QList<qint64>& values);
// The roles a level may give: not the default role, not holding Administrator; highest first.
QList<Role> grantableLevelRoles(const QList<Role>& roles);
// The role's "#RRGGBB" colour, else the light accent.
QColor sparksRoleColor(const Role& role);

// The editor of a community's eight thresholds and the role each level gives. It stores them on
// the core server and asks the edited community (not whichever is selected) to bring the
// members' roles in line. True when saved; false when cancelled or dismissed.
QCoro::Task<bool> showSparksLevelsEditor(QWidget* context, QList<SparksLevelConfig> levels, QList<Role> roles,
                                         Server community);

// The community's ladder, read only: each level's badge, threshold and reward role, and with
// an edit action the button that opens the editor.
class SparksLevelLadder : public QWidget {
    Q_OBJECT
public:
    SparksLevelLadder(const QList<SparksLevelConfig>& levels, const QHash<QString, Role>& roles,
                      std::function<void()> onEdit = {}, QWidget* parent = nullptr);
};

} // namespace belmiq
