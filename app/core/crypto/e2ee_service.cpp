#include "core/crypto/e2ee_service.h"

namespace belmiq::E2eeService {

QCoro::Task<> bootstrap() {
    // Key handling arrives with end-to-end encryption; nothing to follow before it.
    co_return;
}

} // namespace belmiq::E2eeService
