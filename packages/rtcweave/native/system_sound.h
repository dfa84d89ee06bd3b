#pragma once

#include <QString>

namespace rtcweave::native {

// The sound server's source that records what the computer plays (the monitor of an output),
// by the device name its audio source takes; empty when the server offers none.
QString systemSoundMonitor();

} // namespace rtcweave::native
