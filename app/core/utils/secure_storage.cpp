/*
 * Stores secrets by key in the system keyring through QtKeychain, or in memory in the second
 * implementation. Each keyring operation configures a job and passes it to runJob(), which starts
 * it, waits a limited time through the shared KeyringWaits and turns the outcome into a Status. A
 * request that times out raises an overdue count, and new jobs are refused while an answer is
 * owed; relayKeyringAnswer() lowers the count when the late answer arrives. instance() prefers an
 * installed store over the keyring.
 */
#include "core/utils/secure_storage.h"

#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "core/utils/debug_print.h"
#include "core/utils/keyring_presence.h"
#include "core/utils/spawn.h"

#include <memory>
#include <optional>
#include <qt6keychain/keychain.h>

namespace belmiq {

namespace {

SecureStorage* installedStorage = nullptr;

const QString serviceName = QStringLiteral("Belmiq");
// A keyring that does not answer within this time counts as absent.
constexpr qint64 keyringTimeoutMs = 5000;

SecureStorage::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return SecureStorage::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecureStorage::Status::NotFound;
    // Without a keyring daemon (no secret service on the session bus, or no bus at all) the
    // Linux backends end in OtherError.
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return SecureStorage::Status::Unavailable;
    // Other errors, such as AccessDenied, come from a keyring that did respond, so they are kept
    // apart from Unavailable.
    default:
        return SecureStorage::Status::Error;
    }
}

// One object serves all keyring operations, so a read that timed out also holds back later writes
// and removals.
KeyringWaits& keyringWaits() {
    static KeyringWaits waits(keyringTimeoutMs);
    return waits;
}

// Runs a configured job and waits for its answer; Unavailable when none comes in time, and at
// once while an earlier job of the keyring still owes its answer.
QCoro::Task<SecureStorage::Status> runJob(QKeychain::Job* job, QString operation, QString key) {
    SecureStorage::Status status = SecureStorage::Status::Unavailable;
    QString detail = QStringLiteral("the keyring has not answered an earlier request");
    // A job deletes itself only after it has finished, so one that is never started has to be
    // deleted here. This path returns without a log line.
    if (!KeyringPresence::available()) {
        delete job; // asking would start a bus or a keyring prompt
        co_return status;
    }
    if (keyringWaits().isOverdue()) {
        delete job; // never started
    } else {
        // Without a usable keyring the job must fail rather than let QtKeychain store the secret
        // as plain text.
        job->setInsecureFallback(false);
        // Shared with the finished handler, which may run after this coroutine has timed out and
        // returned. The handler sets the error before completing, so it holds a value whenever
        // inTime is true.
        auto error = std::make_shared<std::optional<QKeychain::Error>>();
        Completion answered;
        QObject::connect(job, &QKeychain::Job::finished, job, [error, answered](QKeychain::Job* done) mutable {
            *error = done->error();
            answered.complete();
        });
        job->start();
        auto waiting = keyringWaits().waitFor(answered);
        const bool inTime = co_await waiting;
        detail = QStringLiteral("no answer from the keyring");
        if (inTime) {
            status = statusOf(**error);
            detail = job->errorString();
        }
    }
    // NotFound is an ordinary answer and is not logged. The line names the key but never the
    // secret's value.
    if (status == SecureStorage::Status::Unavailable || status == SecureStorage::Status::Error)
        debugPrint(QStringLiteral("[secure] ") + operation + QLatin1Char(' ') + key + QStringLiteral(": ") +
                   secureStorageStatusName(status) + QStringLiteral(" (") + detail + QLatin1Char(')'));
    co_return status;
}

// Ends the wait of `settled` when `answered` completes, and counts a late answer in.
QCoro::Task<> relayKeyringAnswer(Completion answered, Completion settled, std::shared_ptr<bool> late,
                                 std::shared_ptr<int> overdue) {
    co_await answered.wait();
    settled.complete();
    // The flag is set only when the waiter gave up, so an answer in time leaves the count alone.
    // Two requests that both timed out raise it by 2, and both answers must arrive to bring it
    // back.
    if (*late)
        --*overdue;
}

} // namespace

SecureStorage& SecureStorage::instance() {
    if (installedStorage)
        return *installedStorage;
    static KeychainSecureStorage keyring;
    return keyring;
}

// Only the pointer is kept, so the installed store must outlive its use; null brings back the
// keyring store.
void SecureStorage::setInstance(SecureStorage* storage) {
    installedStorage = storage;
}

KeyringWaits::KeyringWaits(qint64 timeoutMs)
    : _timeoutMs(timeoutMs) {}

QCoro::Task<bool> KeyringWaits::waitFor(Completion answered) {
    if (answered.isComplete())
        co_return true;
    if (isOverdue())
        co_return false;
    Completion settled;
    auto late = std::make_shared<bool>(false);
    // The relay runs on its own because it has to outlive this wait: after a timeout it is what
    // still notices the answer and lowers the count.
    spawn(relayKeyringAnswer(answered, settled, late, _overdue), nullptr, QStringLiteral("keyring answer"));
    const int timeout = Clock::instance().singleShot(_timeoutMs, nullptr, [settled]() mutable { settled.complete(); });
    co_await settled.wait();
    Clock::instance().cancel(timeout);
    // Both the timer and the relay complete `settled`, so the answer itself decides. One that
    // arrives just as the time runs out still counts as in time.
    if (answered.isComplete())
        co_return true;
    *late = true;
    ++*_overdue;
    co_return false;
}

QString secureStorageStatusName(SecureStorage::Status status) {
    switch (status) {
    case SecureStorage::Status::Ok:
        return QStringLiteral("ok");
    case SecureStorage::Status::NotFound:
        return QStringLiteral("not found");
    case SecureStorage::Status::Unavailable:
        return QStringLiteral("unavailable");
    case SecureStorage::Status::Error:
        return QStringLiteral("error");
    }
    return {};
}

// `key` is a reference that may not outlive the first suspension; it is copied into the job and
// into runJob()'s parameter before that.
QCoro::Task<SecureStorage::ReadResult> KeychainSecureStorage::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(key);
    const Status status = co_await runJob(job, QStringLiteral("read"), key);
    // The job deletes itself only after this turn of the event loop.
    co_return ReadResult{status, status == Status::Ok ? job->textData() : QString()};
}

QCoro::Task<SecureStorage::Status> KeychainSecureStorage::write(const QString& key, const QString& value) {
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await runJob(job, QStringLiteral("write"), key);
}

QCoro::Task<SecureStorage::Status> KeychainSecureStorage::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(key);
    const Status status = co_await runJob(job, QStringLiteral("remove"), key);
    // A missing entry already is the wanted result, so removing a key twice succeeds both times.
    co_return status == Status::NotFound ? Status::Ok : status;
}

QCoro::Task<SecureStorage::ReadResult> MemorySecureStorage::read(const QString& key) {
    if (!_available)
        co_return ReadResult{Status::Unavailable, {}};
    const auto it = _values.constFind(key);
    if (it == _values.constEnd())
        co_return ReadResult{Status::NotFound, {}};
    co_return ReadResult{Status::Ok, *it};
}

QCoro::Task<SecureStorage::Status> MemorySecureStorage::write(const QString& key, const QString& value) {
    if (!_available)
        co_return Status::Unavailable;
    _values.insert(key, value);
    co_return Status::Ok;
}

QCoro::Task<SecureStorage::Status> MemorySecureStorage::remove(const QString& key) {
    if (!_available)
        co_return Status::Unavailable;
    // Simulates a store that can be reached but refuses to delete; the value stays and can still
    // be read.
    if (!_deletesSucceed)
        co_return Status::Error;
    _values.remove(key);
    co_return Status::Ok;
}

} // namespace belmiq
