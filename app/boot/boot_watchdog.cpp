/*
 * Polls the boot trace on a timer and passes stalls to a callback, until a tick finds the first
 * frame marked and cancels the timer.
 */
#include "boot/boot_watchdog.h"

#include "boot/boot_trace.h"
#include "core/utils/clock.h"

#include <memory>

namespace belmiq {

int watchBoot(QObject* context, BootStallCallback onStall) {
    // The callback needs the id that exists only once periodic returns, so both share this int.
    auto timerId = std::make_shared<int>(0);
    *timerId = Clock::instance().periodic(5000, context, [timerId, onStall = std::move(onStall)] {
        const BootTrace& trace = BootTrace::instance();
        if (trace.hasFirstFrame()) {
            Clock::instance().cancel(*timerId);
            return;
        }
        if (const auto step = trace.stalledFor())
            onStall(*step, trace.stallLine());
    });
    return *timerId;
}

} // namespace belmiq
