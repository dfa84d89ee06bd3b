#pragma once

#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"

namespace belmiq::testing {

// Self-hosted mode as the app enters it, for the process's core client: the mode, and the
// core client refusing every request; both undone when it goes.
class SelfHostedCore {
public:
    SelfHostedCore() {
        AppModeController::enterRivovur();
        ApiConfig::instance().setCoreDisabled(true);
    }
    ~SelfHostedCore() {
        ApiConfig::instance().setCoreDisabled(false);
        AppModeController::exitToCore();
    }
    SelfHostedCore(const SelfHostedCore&) = delete;
    SelfHostedCore& operator=(const SelfHostedCore&) = delete;
};

} // namespace belmiq::testing
