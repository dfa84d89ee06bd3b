#include "runner/platform/audio_role_patch.h"

namespace belmiq::runner {

void installAudioRolePatch() {
    // The sound servers here have one default device per direction for every stream; there
    // is no separate communications default to redirect.
}

} // namespace belmiq::runner
