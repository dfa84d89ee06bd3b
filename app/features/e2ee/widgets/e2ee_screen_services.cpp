/*
 * Gives a screen the encryption objects it works with: the one set in the struct or, where the
 * pointer is null, the class's own instance(), chosen anew at each call.
 */
#include "features/e2ee/widgets/e2ee_screen_services.h"

#include "core/api/token_manager.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/identity_pin_store.h"
#include "core/services/keys_api.h"

namespace belmiq {

E2eeService& E2eeScreenServices::e2ee() const {
    return service ? *service : E2eeService::instance();
}

KeysApi& E2eeScreenServices::keyDirectory() const {
    return keys ? *keys : KeysApi::instance();
}

TokenManager& E2eeScreenServices::session() const {
    return tokens ? *tokens : TokenManager::instance();
}

IdentityPinStore& E2eeScreenServices::identityPins() const {
    return pins ? *pins : IdentityPinStore::instance();
}

} // namespace belmiq
