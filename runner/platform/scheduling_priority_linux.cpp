#include "runner/platform/scheduling_priority.h"

#include <QDir>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace belmiq::runner {

namespace {

// Nice values are per thread here; -10 stands for the high class.
constexpr int kRaisedNice = -10;

std::vector<qint64> currentThreadIds() {
    std::vector<qint64> ids;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.push_back(entry.toLongLong());
    return ids;
}

std::optional<int> threadNice(qint64 id) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    return errno == 0 ? std::optional(nice) : std::nullopt;
}

bool setThreadNice(qint64 id, int nice) {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) == 0;
}

class NiceSchedulingPriority final : public SchedulingPriority {
public:
    PrioritySnapshot capture() const override {
        PrioritySnapshot snapshot;
        snapshot.process = threadNice(getpid()).value_or(0);
        for (const qint64 id : currentThreadIds())
            if (const auto nice = threadNice(id))
                snapshot.threads.emplace_back(id, *nice);
        return snapshot;
    }

    bool raise() override {
        // The main thread first: when the system refuses a lower nice, nothing has changed.
        if (!setThreadNice(getpid(), kRaisedNice))
            return false;
        for (const qint64 id : currentThreadIds())
            setThreadNice(id, kRaisedNice);
        return true;
    }

    void restore(const PrioritySnapshot& snapshot) override {
        for (const qint64 id : currentThreadIds()) {
            int nice = snapshot.process;
            for (const auto& [savedId, savedNice] : snapshot.threads)
                if (savedId == id)
                    nice = savedNice;
            setThreadNice(id, nice);
        }
    }
};

} // namespace

std::unique_ptr<SchedulingPriority> SchedulingPriority::createSystem() {
    return std::make_unique<NiceSchedulingPriority>();
}

} // namespace belmiq::runner
