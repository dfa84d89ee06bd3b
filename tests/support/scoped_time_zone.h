#pragma once

#include "tests/support/scoped_env.h"

#include <ctime>

namespace belmiq::testing {

// Puts the process in a time zone (a TZ value) until the end of the scope, as a user changing
// the system's zone while the app runs would.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : _env("TZ", QByteArray(zone)) {
        tzset();
    }

private:
    // Declared first so that it runs last, once the old TZ is back.
    struct SetUpAgainOnExit {
        ~SetUpAgainOnExit() { tzset(); }
    } _setUpAgain;
    ScopedEnv _env;
};

} // namespace belmiq::testing
