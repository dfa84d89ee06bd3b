/*
 * Gives callers the core API client or throws, so that none of them has to handle a null pointer.
 */
#include "core/services/core_client.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"

namespace belmiq {

std::shared_ptr<ApiClient> requireCoreApi() {
    std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi();
    if (!core)
        throw NetworkException(QStringLiteral("the core API is not set up"));
    return core;
}

} // namespace belmiq
