#pragma once

namespace belmiq::runner {

// Makes every request of this process for the default communications audio device get the
// default console device instead, so calls use the device the user picked as default.
// Installed once, for the life of the process.
void installAudioRolePatch();

} // namespace belmiq::runner
