/*
 * Chains the saves of one role: each call waits for the one before it, then sends the difference
 * between its draft and what was last applied, with the shared queue keeping that state alive for
 * running saves.
 */
#include "features/servers/services/role_saver.h"

#include "core/utils/completion.h"

namespace belmiq {

struct RoleSaver::Queue {
    Role latest;       // as the server last answered
    RoleDraft applied; // what the saves so far made of the role
    RoleService& service;
    Completion last; // completes when the latest queued save has its answer
};

RoleSaver::RoleSaver(Role saved, RoleService& service)
    : _queue(std::make_shared<Queue>(
          saved, RoleDraft{saved.name, saved.color, saved.permissions, saved.hatId.value_or(QString())},
          service)) {
    _queue->last.complete();
}

RoleChanges RoleSaver::changesBetween(const RoleDraft& applied, const RoleDraft& draft) {
    RoleChanges changes;
    if (draft.name != applied.name)
        changes.name = draft.name;
    if (draft.color != applied.color)
        changes.color = draft.color;
    if (draft.permissions != applied.permissions)
        changes.permissions = draft.permissions;
    if (draft.hatId != applied.hatId)
        changes.hatId = draft.hatId;
    return changes;
}

QCoro::Task<std::optional<Role>> RoleSaver::save(RoleDraft draft) {
    return run(_queue, std::move(draft));
}

QCoro::Task<std::optional<Role>> RoleSaver::run(std::shared_ptr<Queue> queue, RoleDraft draft) {
    // The new tail is published before the first suspension, so two calls can never wait on the
    // same predecessor.
    const Completion before = queue->last;
    Completion mine;
    queue->last = mine;
    co_await before.wait();
    // Compared only after the wait. With name A applied and B queued twice, the second save sends
    // nothing if the first went through, but sends B again if it was refused.
    const RoleChanges changes = changesBetween(queue->applied, draft);
    std::optional<Role> answer = queue->latest;
    if (!changes.isEmpty()) {
        auto saving = queue->service.changeRole(queue->latest.id, changes);
        answer = co_await saving;
        if (answer) {
            queue->latest = *answer;
            queue->applied = draft;
        }
    }
    mine.complete();
    co_return answer;
}

} // namespace belmiq
