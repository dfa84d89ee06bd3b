#pragma once

#include <QString>

namespace belmiq {

// The platform this build runs on, as the servers expect it: "windows" or "linux".
QString platformName();

} // namespace belmiq
