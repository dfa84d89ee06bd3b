#include "core/services/activity/activity_service.h"

namespace belmiq {

ActivityService& ActivityService::instance() {
    static ActivityService service;
    return service;
}

QCoro::Task<> ActivityService::stop() {
    co_return;
}

} // namespace belmiq
