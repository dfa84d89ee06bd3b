#pragma once

#include <QString>
#include <optional>

namespace belmiq {

// Where the screen-share diagnostics go, as BELMIQ_SHARE_LOG asks.
struct ScreenShareLogTarget {
    bool enabled = false;
    // The file the lines are appended to; none prints them only.
    std::optional<QString> path;

    // Trimmed: empty or "0" off, "1" on without a file, any other text on with that file path.
    static ScreenShareLogTarget parse(const QString& text);
    // The process's target, read from the environment once, at its first use.
    static const ScreenShareLogTarget& process();
};

bool screenShareLogEnabled();

// One diagnostic line to the debug output and, when a path is set, to that file
// with an ISO-8601 local time in front; write errors are swallowed.
void screenShareLog(const QString& line);

} // namespace belmiq
