/*
 * Evaluates the setting and the current mode on each call; "TRUE" counts, "1" does not.
 */
#include "core/config/caps.h"

#include "core/config/app_mode_controller.h"
#include "core/config/env.h"

namespace belmiq::Caps {

bool e2ee() {
    return env(QStringLiteral("E2EE_ENABLED")).toLower() == QStringLiteral("true") && !AppModeController::isRivovur();
}

} // namespace belmiq::Caps
