#pragma once

namespace belmiq {

class ApiConfig;
class Preferences;
class SecureStorage;
class TokenManager;

// What the encryption objects of one device use: endpoints, session, preferences and secure
// storage. An unset member means the process's own, looked up when used, so a test can run
// two devices side by side while the app keeps following whatever is installed.
struct E2eeEnvironment {
    ApiConfig* endpoints = nullptr;
    TokenManager* tokens = nullptr;
    Preferences* preferences = nullptr;
    SecureStorage* secureStorage = nullptr;

    ApiConfig& api() const;
    TokenManager& session() const;
    Preferences& prefs() const;
    SecureStorage& secrets() const;
};

} // namespace belmiq
