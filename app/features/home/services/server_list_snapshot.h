#pragma once

#include "core/models/server.h"

#include <QList>
#include <QString>

class QObject;

namespace belmiq {

class Preferences;
class TokenManager;

// The signed-in account's server list as it was last loaded, kept in the preferences: the next
// launch shows the rail and the server it restores from it in its first frame, before the list
// comes in again. Only the account that loaded it reads it back.
class ServerListSnapshot {
public:
    static constexpr const char* kKey = "serverListSnapshot";

    explicit ServerListSnapshot(Preferences& preferences);

    // Empty when another account (or none) stored it, or when it cannot be read.
    QList<Server> read(const QString& accountId) const;
    // A list that failed to load reads as empty: an empty one leaves the stored list.
    void save(const QString& accountId, const QList<Server>& servers);
    // Forgets the list whenever `tokens` reports that the user signed out, while `context` lives.
    void forgetOnSignOut(TokenManager& tokens, QObject* context);

private:
    Preferences& _preferences;
};

} // namespace belmiq
