#pragma once

#include <QString>

namespace belmiq {

// The stable device identifier: 32 lower-case hex digits, made once and kept in
// the preferences under "push_device_id".
QString installDeviceId();

// The platform the device registers as ("windows" or "linux").
QString installPlatformKey();

} // namespace belmiq
