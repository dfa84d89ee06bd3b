#pragma once

#include <QCoro/QCoroTask>

namespace belmiq::E2eeService {

// Does nothing yet: no device keys are made or followed, so no message is encrypted end to end.
// The boot does not wait for it.
QCoro::Task<> bootstrap();

} // namespace belmiq::E2eeService
