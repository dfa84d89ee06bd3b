#pragma once

#include <QString>

namespace quietmere {

// The engine's voice-isolation backends; `backendId` is what the engine is sent.
enum class QuietmereBackend { rnnoise, rnnoiseZephrel };

int backendId(QuietmereBackend backend);
// "QuietmereBackend.rnnoise", ...
QString backendText(QuietmereBackend backend);

} // namespace quietmere
