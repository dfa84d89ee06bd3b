#include "runner/platform/window_coverage.h"

namespace belmiq::runner {

namespace {

// Windows tells a covered window nothing the toolkit passes on; minimised and tray-hidden
// windows are seen by the app itself.
class NoWindowCoverage final : public WindowCoverage {};

} // namespace

std::unique_ptr<WindowCoverage> WindowCoverage::createSystem(engine::AppHost&) {
    return std::make_unique<NoWindowCoverage>();
}

} // namespace belmiq::runner
