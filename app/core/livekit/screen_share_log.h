#pragma once

#include <QString>

namespace belmiq {

// Whether BELMIQ_SHARE_LOG turns the screen-share diagnostics on: empty or "0"
// off, "1" on without a file, any other text on with that file path.
bool screenShareLogEnabled();

// One diagnostic line to the debug output and, when a path is set, to that file
// with an ISO-8601 local time in front; write errors are swallowed.
void screenShareLog(const QString& line);

} // namespace belmiq
