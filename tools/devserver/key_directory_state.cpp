/*
 * Reads the key directory's containers for the routes and changes none of them.
 */
#include "tools/devserver/key_directory_state.h"

namespace belmiq::devserver {

Json KeyDirectoryState::identityJson(const QString& userId) const {
    // For an unknown user the const lookup gives a default record with empty fields, so callers
    // check identities first.
    const PublishedIdentity& identity = identities[userId];
    return {{"user_id", userId},
            {"key_id", identity.keyId},
            {"identity_pub", identity.identityPub},
            {"alg", 1},
            {"created_at", identity.createdAt},
            {"opted_out", optedOut.contains(userId)}};
}

bool KeyDirectoryState::hasEpoch(const QString& conversationId, qint64 epoch) const {
    for (const KeyRow& row : rows.value(conversationId))
        if (row.epoch == epoch)
            return true;
    return false;
}

QSet<QString> KeyDirectoryState::contactsOf(const QString& userId) const {
    QSet<QString> contacts;
    for (const QSet<QString>& participants : conversations)
        if (participants.contains(userId))
            contacts.unite(participants);
    // unite takes in userId along with the others, so it is removed at the end.
    contacts.remove(userId);
    return contacts;
}

} // namespace belmiq::devserver
