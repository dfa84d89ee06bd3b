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
    // fails, a mark stays behind in a file of its own (read without the keyring) so that read()
    // never hands the value out again: the fingerprint of the value left in the keyring, or,
    // when the keyring cannot be read either, a mark that refuses whatever the key holds until
    // a new value is written.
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
