#pragma once

#include "features/settings/settings_seams.h"

namespace belmiq {

class VoiceSession;

// What the settings dialog's voice changes do to the session: devices, volumes, isolation,
// push-to-talk, its sounds, and the microphone
// held off while the user listens to their own input. Each does nothing once the session is gone.
SettingsVoiceCallbacks voiceSettingsCallbacks(VoiceSession& session);

} // namespace belmiq
