// Cost of end-to-end encryption on the send and receive paths: a 1 KB message body (seal
// to its base64 `content_enc` and back) and a 10 MB attachment (sealed and opened whole).

#include "core/crypto/message_crypto.h"

#include <benchmark/benchmark.h>

using namespace belmiq;

namespace {

const QString kConversation = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
const QString kSender = QStringLiteral("11111111-2222-3333-4444-555555555555");
// The same 32 bytes serve to seal and to open, so the open benchmark can read what its setup
// sealed.
const QByteArray kKey(32, '\x42');

QByteArray payload(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Every byte has to be written because the array starts uninitialized. The pattern runs 7, 38,
    // 69 and wraps past 255, so byte 9 is 286 - 256 = 30; it repeats after 256 bytes and is the
    // same on each run.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

void BM_SealMessage1KB(benchmark::State& state) {
    const QByteArray body = payload(1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(sealMessage(kConversation, kKey, 1, body, kSender));
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_OpenMessage1KB(benchmark::State& state) {
    // Sealed once before the loop, so only opening is timed.
    const QString sealed = sealMessage(kConversation, kKey, 1, payload(1024), kSender);
    for (auto _ : state)
        benchmark::DoNotOptimize(openMessage(sealed, kConversation, kKey, kSender));
    state.SetBytesProcessed(state.iterations() * 1024);
}

void BM_SealFile10MB(benchmark::State& state) {
    const QByteArray file = payload(10 * 1024 * 1024);
    // Made outside the loop to keep key generation out of the timing.
    const QByteArray key = generateFileKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(sealFile(file, key));
    state.SetBytesProcessed(state.iterations() * file.size());
}

void BM_OpenFile10MB(benchmark::State& state) {
    const QByteArray key = generateFileKey();
    const QByteArray sealed = sealFile(payload(10 * 1024 * 1024), key);
    for (auto _ : state)
        benchmark::DoNotOptimize(openFile(sealed, key));
    // The payload was a temporary, so the byte count is taken from the sealed size less 42; a
    // change in the length sealFile adds would shift the reported rate.
    state.SetBytesProcessed(state.iterations() * (sealed.size() - 42));
}

} // namespace

BENCHMARK(BM_SealMessage1KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMessage1KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SealFile10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFile10MB)->Unit(benchmark::kMillisecond);
