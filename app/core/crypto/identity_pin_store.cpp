/*
 * Remembers the first identity key seen for each peer and flags later differences until they are
 * acknowledged. Methods that take ownId call load first, which swaps the in-memory maps when the
 * user changes; updates then go to memory and to the pin file together.
 */
#include "core/crypto/identity_pin_store.h"

#include "core/crypto/e2ee_storage_keys.h"
#include "core/utils/preferences.h"

namespace belmiq {

namespace {

const QString kPinEntry = QStringLiteral("e2ee_pin");
const QString kChangeFlagEntry = QStringLiteral("e2ee_pin_changed");

} // namespace

IdentityPinStore& IdentityPinStore::instance() {
    static IdentityPinStore process;
    return process;
}

IdentityPinStore::IdentityPinStore(E2eeEnvironment environment) : _environment(environment) {}

void IdentityPinStore::load(const QString& ownId) {
    if (_owner == ownId)
        return;
    _pins.clear();
    _changed.clear();
    _owner = ownId;
    // The "@" after the entry name keeps the two kinds apart: a key starting "e2ee_pin_changed@"
    // does not start with "e2ee_pin@". What follows the prefix is the peer id.
    const QString pinPrefix = e2eeUserKey(kPinEntry, ownId) + u':';
    const QString flagPrefix = e2eeUserKey(kChangeFlagEntry, ownId) + u':';
    for (const QString& key : _environment.pins().keys()) {
        if (key.startsWith(pinPrefix)) {
            if (const std::optional<QString> pin = _environment.pins().getString(key))
                _pins.insert(key.mid(pinPrefix.size()), *pin);
        } else if (key.startsWith(flagPrefix) && _environment.pins().getBool(key).value_or(false)) {
            _changed.insert(key.mid(flagPrefix.size()));
        }
    }
}

PinVerdict IdentityPinStore::observe(const QString& identityPub, const QString& ownId, const QString& peerId) {
    load(ownId);
    const auto pin = _pins.constFind(peerId);
    if (pin == _pins.cend()) {
        _pins.insert(peerId, identityPub);
        _environment.pins().setString(e2eeUserItemKey(kPinEntry, ownId, peerId), identityPub);
        return PinVerdict::firstSighting;
    }
    if (*pin == identityPub)
        return PinVerdict::unchanged;
    // The old pin stays in place, so the new key keeps reporting changed until acknowledge
    // replaces it. Seeing the old key again returns unchanged but does not clear the flag.
    markChanged(ownId, peerId);
    return PinVerdict::changed;
}

void IdentityPinStore::markChanged(const QString& ownId, const QString& peerId) {
    load(ownId);
    if (_changed.contains(peerId))
        return;
    _changed.insert(peerId);
    _environment.pins().setBool(e2eeUserItemKey(kChangeFlagEntry, ownId, peerId), true);
}

void IdentityPinStore::acknowledge(const QString& identityPub, const QString& ownId, const QString& peerId) {
    load(ownId);
    _pins.insert(peerId, identityPub);
    _changed.remove(peerId);
    _environment.pins().setString(e2eeUserItemKey(kPinEntry, ownId, peerId), identityPub);
    _environment.pins().remove(e2eeUserItemKey(kChangeFlagEntry, ownId, peerId));
}

// An empty result means either an unknown peer or that no user is loaded.
std::optional<QString> IdentityPinStore::pinnedKey(const QString& peerId) const {
    const auto pin = _pins.constFind(peerId);
    return pin == _pins.cend() ? std::nullopt : std::optional<QString>(*pin);
}

void IdentityPinStore::lock() {
    _pins.clear();
    _changed.clear();
    // Makes the next load read the file again. With the owner kept, load would return early on
    // empty maps, and observe would take known peers for first sightings and overwrite their pins.
    _owner.reset();
}

} // namespace belmiq
