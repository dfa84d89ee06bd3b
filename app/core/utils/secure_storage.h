#pragma once

#include "core/utils/completion.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace belmiq {

// Secrets (tokens, keys, pins) live only here. When no keyring answers, operations report
// Unavailable and nothing is written anywhere else; callers keep such a secret in memory only.
// Values are never logged.
class SecureStorage {
public:
    enum class Status { Ok, NotFound, Unavailable, Error };
    struct ReadResult {
        Status status;
        QString value; // empty unless status is Ok
    };

    virtual ~SecureStorage() = default;

    // The app's storage (the system keyring) unless a test installed another one.
    static SecureStorage& instance();
    // Not owning; nullptr restores the keyring.
    static void setInstance(SecureStorage* storage);

    virtual QCoro::Task<ReadResult> read(const QString& key) = 0;
    virtual QCoro::Task<Status> write(const QString& key, const QString& value) = 0;
    // Ok also when there was nothing under the key.
    virtual QCoro::Task<Status> remove(const QString& key) = 0;
};

QString secureStorageStatusName(SecureStorage::Status status);

// Bounds the waits for one keyring's answers. An answer that does not come within the time-out
// counts as none, and until that late answer arrives the keyring is overdue: callers ask it
// nothing more, so a keyring that hangs holds them for one time-out in all, not one per secret.
class KeyringWaits {
public:
    explicit KeyringWaits(qint64 timeoutMs);

    bool isOverdue() const { return *_overdue > 0; }
    // Waits on the clock until `answered` completes or the time-out passes; true when the
    // answer came in time. False at once while the keyring is overdue.
    QCoro::Task<bool> waitFor(Completion answered);

private:
    qint64 _timeoutMs;
    std::shared_ptr<int> _overdue = std::make_shared<int>(0); // answers still missing
};

// The system keyring through qtkeychain, service "Belmiq"; never a clear-text fallback.
class KeychainSecureStorage : public SecureStorage {
public:
    QCoro::Task<ReadResult> read(const QString& key) override;
    QCoro::Task<Status> write(const QString& key, const QString& value) override;
    QCoro::Task<Status> remove(const QString& key) override;
};

// In-memory storage for tests; setAvailable(false) makes it answer like a machine without a keyring.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<ReadResult> read(const QString& key) override;
    QCoro::Task<Status> write(const QString& key, const QString& value) override;
    QCoro::Task<Status> remove(const QString& key) override;

    void setAvailable(bool available) { _available = available; }
    // false: deletes fail with Error, as a locked or broken keyring answers them.
    void setDeletesSucceed(bool succeed) { _deletesSucceed = succeed; }
    bool contains(const QString& key) const { return _values.contains(key); }

private:
    QHash<QString, QString> _values;
    bool _available = true;
    bool _deletesSucceed = true;
};

} // namespace belmiq
