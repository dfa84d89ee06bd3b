#include "core/crypto/key_derivation_thread.h"

#include <openssl/crypto.h>

namespace belmiq {

namespace {

KeyDerivationThread* installedThread = nullptr;

} // namespace

KeyDerivationThread& KeyDerivationThread::instance() {
    if (installedThread)
        return *installedThread;
    static KeyDerivationThread process;
    return process;
}

void KeyDerivationThread::setInstance(KeyDerivationThread* thread) {
    installedThread = thread;
}

KeyDerivationThread::KeyDerivationThread() {
    _pool.setMaxThreadCount(1);
}

KeyDerivationThread::~KeyDerivationThread() = default;

QFuture<Argon2JobResult> KeyDerivationThread::derive(Argon2Job job) {
    return run([job = std::move(job)]() mutable { return runArgon2Job(std::move(job)); });
}

// Never inlined, so its buffer lies below the caller's frame, over the frames the job used.
Q_NEVER_INLINE void KeyDerivationThread::clearStackBelowCaller() {
    unsigned char stack[kClearedStackBytes];
    OPENSSL_cleanse(stack, sizeof stack);
}

} // namespace belmiq
