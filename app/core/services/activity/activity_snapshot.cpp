#include "core/services/activity/activity_snapshot.h"

namespace belmiq {

Json JoinTarget::toJson() const {
    Json values = Json::object();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        values[it.key().toStdString()] = it.value();
    return {{"platform", platform}, {"params", values}};
}

} // namespace belmiq
