#pragma once

#include <QString>

namespace belmiq {

// Whether BELMIQ_PTT_DEBUG is in the environment (any value, empty included); read once.
bool pttDebugEnabled();
// One "[PTT hh:mm:ss.zzz] message" line, only with the debug log on.
void pttLog(const QString& message);

} // namespace belmiq
