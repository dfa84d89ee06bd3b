#pragma once

#include "core/services/request_path.h"

#include <memory>

namespace belmiq {

class ApiClient;

// The process's core client; throws NetworkException before the endpoints are set up.
std::shared_ptr<ApiClient> requireCoreApi();

} // namespace belmiq
