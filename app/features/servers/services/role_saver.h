#pragma once

#include "core/models/role.h"
#include "core/services/role_service.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// What the role editor lets the user set.
struct RoleDraft {
    QString name;
    QString color;
    qint64 permissions = 0;
    QString hatId; // empty for no hat

    bool operator==(const RoleDraft&) const = default;
};

// Saves one role's edits one request after the other. Each request carries only the fields the
// user changed since the last save that went through, so an answer that arrives late cannot put
// back what a later edit changed, and a field left alone never overwrites another admin's edit.
// A save queued before its owner went away still reaches the server.
class RoleSaver {
public:
    RoleSaver(Role saved, RoleService& service);

    // The role as the server answered the save, or none when it refused; a draft without
    // changes sends nothing and answers the role as last answered.
    QCoro::Task<std::optional<Role>> save(RoleDraft draft);

    static RoleChanges changesBetween(const RoleDraft& applied, const RoleDraft& draft);

private:
    struct Queue;
    static QCoro::Task<std::optional<Role>> run(std::shared_ptr<Queue> queue, RoleDraft draft);

    std::shared_ptr<Queue> _queue;
};

} // namespace belmiq
