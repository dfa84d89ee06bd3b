#include "core/services/url_protocol_service.h"

namespace belmiq::UrlProtocolService {

QCoro::Task<> ensureRegistered() {
    co_return;
}

} // namespace belmiq::UrlProtocolService
