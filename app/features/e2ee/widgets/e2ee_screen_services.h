#pragma once

namespace belmiq {

class E2eeService;
class IdentityPinStore;
class KeysApi;
class TokenManager;

// The encryption objects a screen works with; an unset one is the process's own, so a test can
// show the screens of two devices side by side.
struct E2eeScreenServices {
    E2eeService* service = nullptr;
    KeysApi* keys = nullptr;
    TokenManager* tokens = nullptr;
    IdentityPinStore* pins = nullptr;

    E2eeService& e2ee() const;
    KeysApi& keyDirectory() const;
    TokenManager& session() const;
    IdentityPinStore& identityPins() const;
};

} // namespace belmiq
