#pragma once

#include "core/utils/json.h"

#include <QString>

namespace belmiq {

// Sends a product event of the sign-in flows without waiting for it.
void captureAuthEvent(const QString& event, Json properties = Json::object());

} // namespace belmiq
