#include "core/services/url_protocol_service.h"

namespace belmiq::UrlProtocolService {

QCoro::Task<> ensureRegistered() {
    // Registration of the link scheme is done by the desktop platform services.
    co_return;
}

} // namespace belmiq::UrlProtocolService
