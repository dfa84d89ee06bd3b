#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace belmiq::devserver {

// The core server's key directory: published identity keys, registered devices, identity
// backups, opt-outs, and the wrapped conversation keys, one row per recipient and epoch.
struct KeyDirectoryState {
    struct PublishedIdentity {
        QString keyId;
        QString identityPub;
        QString createdAt;
    };
    struct KeyRow {
        qint64 epoch = 0;
        QString userId;
        QString recipientKeyId;
        QString wrappedKey;
        QString createdBy;
        QString createdAt;
    };

    QHash<QString, PublishedIdentity> identities; // by user id
    QHash<QString, QList<Json>> devices;          // by user id, in registration order
    QHash<QString, Json> backups;                 // by user id: blob, kdf, updated_at
    QSet<QString> optedOut;                       // user ids
    // The participants of each direct conversation (filled by the direct-message area, or by
    // a test); only participants read or write its keys.
    QHash<QString, QSet<QString>> conversations;
    QHash<QString, QList<KeyRow>> rows; // by conversation id
    // Switched off: every key route answers 503.
    bool disabled = false;
    // Users whose identity lookups answer "nothing published" although one is, as a directory
    // whose reads lag behind its writes would (set by a test).
    QSet<QString> lookupsMissPublished;

    // The published record as "/keys/identity" and "/keys/users" answer it.
    Json identityJson(const QString& userId) const;
    bool hasEpoch(const QString& conversationId, qint64 epoch) const;
    // The users who share a conversation with `userId`.
    QSet<QString> contactsOf(const QString& userId) const;
};

} // namespace belmiq::devserver
