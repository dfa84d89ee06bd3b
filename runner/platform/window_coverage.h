#pragma once

#include <memory>

namespace belmiq::engine {
class AppHost;
}

namespace belmiq::runner {

// Tells the host window whether other windows cover all of it, so the app can stop its work
// of a window nobody sees; the toolkit reports a covered window as shown.
class WindowCoverage {
public:
    virtual ~WindowCoverage() = default;

    // Follows the shown `host` while it lives; does nothing where the system cannot tell.
    static std::unique_ptr<WindowCoverage> createSystem(engine::AppHost& host);
};

} // namespace belmiq::runner
