#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

// Where the session tokens live: the platform's secure storage. When it cannot be written, a
// token is kept in this process's memory only (never in the clear on disk), and reads fall
// back to that copy.
class SessionStorage {
public:
    struct Read {
        std::optional<QString> value;
        // The secure read failed and no copy in memory stood in for it.
        bool faulted = false;
    };

    QCoro::Task<Read> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    // Removes the key everywhere, an old clear-text preference entry included, and tells whether
    // it is gone from secure storage. A delete the keyring refuses is retried; when it still
    // fails, a fingerprint of the value stays behind so that read() never hands it out again.
    QCoro::Task<bool> remove(QString key);
    // Whether the value under `key` (if any) sits in secure storage, not in memory only.
    bool isSecure(const QString& key) const { return !_memoryOnly.contains(key); }

    // Moves tokens that older versions kept in the preferences into secure storage (or, when
    // that fails, into memory) and deletes the clear-text entries in both cases.
    QCoro::Task<> migrateFromPreferences();

private:
    QHash<QString, QString> _memoryOnly;
};

} // namespace belmiq
