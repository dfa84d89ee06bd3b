#pragma once

#include <QByteArray>
#include <QString>

namespace belmiq::devserver {

// A password as an account keeps it: a random salt and its PBKDF2 hash, never the text.
struct StoredPassword {
    QByteArray salt;
    QByteArray hash;

    static StoredPassword of(const QString& password);
    bool isSet() const { return !hash.isEmpty(); }
    // Compares every byte, so the time taken tells nothing about where two hashes differ.
    bool matches(const QString& password) const;
};

} // namespace belmiq::devserver
