#pragma once

#include <QCoro/QCoroTask>

namespace belmiq {

// Game-activity detection: its providers, the arbiter that picks the activity shown, and the
// reporter that publishes it. No provider runs on this desktop, so nothing is ever reported.
class ActivityService {
public:
    static ActivityService& instance();

    // Stops detection and publishes a final clear of the activity. With no provider running
    // there is nothing to clear, and it completes at once.
    QCoro::Task<> stop();

private:
    ActivityService() = default;
};

} // namespace belmiq
