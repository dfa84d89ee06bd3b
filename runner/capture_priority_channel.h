#pragma once

#include "runner/channel_registration.h"
#include "runner/platform/scheduling_priority.h"

#include <optional>

namespace belmiq::runner {

// "belmiq/screen_capture": setPriorityHigh(true) raises the process while the screen is
// shared (the error "set_priority_failed" when the system refuses); any other argument
// lowers it again to exactly what it was before the first raise. A second raise keeps the
// state saved by the first, and lowering without a raise changes nothing.
class CapturePriorityChannel {
public:
    static constexpr char kName[] = "belmiq/screen_capture";

    explicit CapturePriorityChannel(std::unique_ptr<SchedulingPriority> priority);

    bool isRaised() const { return _saved.has_value(); }

private:
    void handle(const engine::MethodCall& call, const engine::MethodResult& result);

    std::unique_ptr<SchedulingPriority> _priority;
    std::optional<PrioritySnapshot> _saved;
    ChannelRegistration _registration;
};

} // namespace belmiq::runner
