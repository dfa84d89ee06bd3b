#pragma once

#include <QCoro/QCoroTask>

namespace belmiq::UrlProtocolService {

// Makes sure "belmiq://" links open this program; never fails.
QCoro::Task<> ensureRegistered();

} // namespace belmiq::UrlProtocolService
