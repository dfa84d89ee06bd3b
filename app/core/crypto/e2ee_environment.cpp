/*
 * Resolves each dependency of the encryption objects to the one set in the environment, or else to
 * the process-wide one. The fallback is fetched on every call and not stored, and the pins and key
 * rows fall back to named stores instead of the general preferences.
 */
#include "core/crypto/e2ee_environment.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"

namespace belmiq {

ApiConfig& E2eeEnvironment::api() const {
    return endpoints ? *endpoints : ApiConfig::instance();
}

TokenManager& E2eeEnvironment::session() const {
    return tokens ? *tokens : TokenManager::instance();
}

Preferences& E2eeEnvironment::prefs() const {
    return preferences ? *preferences : Preferences::instance();
}

SecureStorage& E2eeEnvironment::secrets() const {
    return secureStorage ? *secureStorage : SecureStorage::instance();
}

Preferences& E2eeEnvironment::pins() const {
    // The name selects the store, so changing it would leave the pins already saved behind in the
    // old one.
    return pinPreferences ? *pinPreferences : Preferences::processStore(QStringLiteral("identity_pins.json"));
}

Preferences& E2eeEnvironment::keyRows() const {
    return keyRowPreferences ? *keyRowPreferences
                             : Preferences::processStore(QStringLiteral("conversation_keys.json"));
}

} // namespace belmiq
