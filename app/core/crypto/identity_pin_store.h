#pragma once

#include "core/crypto/e2ee_environment.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace belmiq {


enum class PinVerdict { firstSighting, unchanged, changed };

// Trust on first use: per signed-in user and peer, the identity key under which the peer
// was first seen, and the peers whose key changed since without the user accepting it.
// Kept in the pin file of the environment; one user's pins at a time in memory.
class IdentityPinStore {
public:
    static IdentityPinStore& instance();
    explicit IdentityPinStore(E2eeEnvironment environment = {});

    void load(const QString& ownId);
    PinVerdict observe(const QString& identityPub, const QString& ownId, const QString& peerId);
    void markChanged(const QString& ownId, const QString& peerId);
    void acknowledge(const QString& identityPub, const QString& ownId, const QString& peerId);
    // Memory only: call load first.
    bool hasUnacknowledgedChange(const QString& peerId) const { return _changed.contains(peerId); }
    std::optional<QString> pinnedKey(const QString& peerId) const;
    void lock();

private:

    E2eeEnvironment _environment;
    QHash<QString, QString> _pins;
    QSet<QString> _changed;
    std::optional<QString> _owner;
};

} // namespace belmiq
