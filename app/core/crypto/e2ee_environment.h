#pragma once

namespace belmiq {

class ApiConfig;
class Preferences;
class SecureStorage;
class TokenManager;

// What the encryption objects of one device use: endpoints, session, preferences, the pin
// and key row files and secure storage. An unset member means the process's own, looked up when used, so a
// test can run two devices side by side while the app keeps following whatever is installed.
struct E2eeEnvironment {
    ApiConfig* endpoints = nullptr;
    TokenManager* tokens = nullptr;
    Preferences* preferences = nullptr;
    SecureStorage* secureStorage = nullptr;
    // The identity pins, in a file of their own so that nothing the servers can make the
    // general preferences hold (or a damaged preferences file) takes the pins with it.
    Preferences* pinPreferences = nullptr;
    // The cached conversation key rows, apart for the same reason: a server decides how many
    // conversations there are.
    Preferences* keyRowPreferences = nullptr;

    ApiConfig& api() const;
    TokenManager& session() const;
    Preferences& prefs() const;
    SecureStorage& secrets() const;
    Preferences& pins() const;
    Preferences& keyRows() const;
};

} // namespace belmiq
