#pragma once

#include "core/crypto/argon2_job.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace belmiq {

// The one worker that stretches recovery phrases into keys, a job at a time. libargon2 leaves
// copies of the key it made in its stack frames, so after each job the stack below the frame
// the job ran in is overwritten before the thread takes anything else.
class KeyDerivationThread {
public:
    // The process's worker unless a test installed another one.
    static KeyDerivationThread& instance();
    // Not owning; nullptr restores the process's worker.
    static void setInstance(KeyDerivationThread* thread);

    KeyDerivationThread();
    virtual ~KeyDerivationThread();
    KeyDerivationThread(const KeyDerivationThread&) = delete;
    KeyDerivationThread& operator=(const KeyDerivationThread&) = delete;

    virtual QFuture<Argon2JobResult> derive(Argon2Job job);

    // Runs `job` on the worker, then clears the stack it used.
    template <typename Job> auto run(Job job) {
        return QtConcurrent::run(&_pool, [job = std::move(job)]() mutable {
            auto result = job();
            clearStackBelowCaller();
            return result;
        });
    }

    // How much stack below its frame a job may leave secrets in: several times what
    // libargon2's deepest call chain takes.
    static constexpr std::size_t kClearedStackBytes = 64 * 1024;

private:
    static void clearStackBelowCaller();

    QThreadPool _pool;
};

} // namespace belmiq
