#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace belmiq::devserver {

// The core server's uploaded files, served under addresses that expire the way presigned
// object-store addresses do: the upload hands out "/files/" + key, a presign request a fresh
// "/files/" + key + "?sig=" + number, and expiring a key retires every address handed out so far.
struct StoredObjects {
    struct Object {
        QByteArray bytes;
        QByteArray contentType;
        qint64 firstValidSignature = 0; // the upload's own address carries signature 0
    };

    QHash<QString, Object> objects;
    qint64 nextSignature = 1;
    // Every presign request answers 500 while set.
    bool presignFails = false;

    // The upload's address.
    QString put(const QString& key, QByteArray bytes, QByteArray contentType);
    // A fresh address of a stored key, or none.
    std::optional<QString> presign(const QString& key);
    void expire(const QString& key);
    // The object behind an address's key and signature, or none when unknown or expired.
    const Object* serve(const QString& key, qint64 signature) const;
};

// Whether a profile or member picture may be set to `address`: none (an empty text) or a stored
// file, by an upload's own "/files/" address, alone or on a loopback host. A real server takes profile and
// member pictures only from its own upload hosts, so that no member can make every viewer fetch an address of
// their choosing; every devserver of a run (a test may run the core and a community as two) serves its files
// on 127.0.0.1.
bool isOwnPictureAddress(const QString& address);

} // namespace belmiq::devserver
