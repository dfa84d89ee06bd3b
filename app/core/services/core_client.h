#pragma once

#include <QString>

#include <memory>

namespace belmiq {

class ApiClient;

// The process's core client; throws NetworkException before the endpoints are set up.
std::shared_ptr<ApiClient> requireCoreApi();

// An id, slug or code as one percent-encoded path segment.
QString pathSegment(const QString& id);

} // namespace belmiq
