#pragma once

namespace belmiq {

// The mechanism names that analytics reports the hooked errors under.
inline constexpr char kViewErrorMechanism[] = "view_build";
inline constexpr char kUncaughtErrorMechanism[] = "platform_dispatcher";

// Core mode only. View errors are printed, handed to the view-error handler installed before
// and reported to analytics and to the crash-report client as unhandled; errors that escape
// spawned tasks are reported the same way, then handed to the uncaught-error handler installed
// before, whose answer stands (without one: not handled). A second call changes nothing.
void installErrorHooks();

} // namespace belmiq
