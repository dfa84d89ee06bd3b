#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>

namespace belmiq {

// One Argon2id derivation, with its inputs copied so the worker shares nothing.
struct Argon2Job {
    std::uint32_t iterations = 0;
    int outputLength = 32;
    std::uint32_t memoryKib = 0;
    std::uint32_t parallelism = 0;
    QString phrase;
    QByteArray salt;
};

struct Argon2JobResult {
    QByteArray key;
    QString error; // set when the derivation failed
};

// Runs on the worker: normalizes the phrase (so any typing of it that normalizes alike gives
// the same key) and stretches it. Never throws; a library error comes back in `error`.
Argon2JobResult runArgon2Job(Argon2Job job);

// Throws EnvelopeException "unsupported backup parameters: ..." for parameters outside what
// a backup may ask for: at least 1 iteration and 8 KiB per lane, at most the bounds of
// CryptoConstants, so a downloaded backup cannot exhaust memory or time.
void checkBackupParameters(std::uint32_t iterations, std::uint32_t memoryKib, std::uint32_t parallelism);

// The 32-byte Argon2id key of a recovery phrase, computed on the key derivation thread while
// the event loop keeps running. Checks the parameters first (see above).
QCoro::Task<QByteArray> deriveBackupKey(std::uint32_t iterations, std::uint32_t memoryKib, std::uint32_t parallelism,
                                        QString phrase, QByteArray salt);

} // namespace belmiq
