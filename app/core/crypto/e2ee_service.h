#pragma once

#include <QCoro/QCoroTask>

namespace belmiq::E2eeService {

// Starts following the session and the key events; the boot does not wait for it.
QCoro::Task<> bootstrap();

} // namespace belmiq::E2eeService
