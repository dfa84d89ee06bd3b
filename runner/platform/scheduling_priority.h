#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

namespace belmiq::runner {

// The scheduling state of the whole process, as it was before a raise.
struct PrioritySnapshot {
    int process = 0;                            // the process's class or level
    std::vector<std::pair<qint64, int>> threads; // each thread's own priority
    bool boostDisabled = false;                 // where the system has dynamic boosting
};

// Raises and restores the scheduling priority of the whole process, every thread included.
class SchedulingPriority {
public:
    virtual ~SchedulingPriority() = default;

    virtual PrioritySnapshot capture() const = 0;
    // The high class, the highest thread priority, boosting allowed; false (and nothing
    // changed) when the system refuses the high class.
    virtual bool raise() = 0;
    // Back to `snapshot`; threads started since take the process's earlier level.
    virtual void restore(const PrioritySnapshot& snapshot) = 0;

    static std::unique_ptr<SchedulingPriority> createSystem();
};

} // namespace belmiq::runner
