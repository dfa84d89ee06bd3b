#pragma once

#include <QCoro/QCoroTask>

namespace belmiq::UrlProtocolService {

// Does nothing yet: "belmiq://" links are not registered with the desktop, so they reach the
// app only when passed to it on the command line. Never fails.
QCoro::Task<> ensureRegistered();

} // namespace belmiq::UrlProtocolService
