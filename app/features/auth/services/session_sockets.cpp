/*
 * Connects the core socket and then the community one, skipping a socket that ApiConfig does not
 * have at that moment.
 */
#include "features/auth/services/session_sockets.h"

#include "core/api/api_config.h"

#include <QPointer>

namespace belmiq {

QCoro::Task<> connectSessionSockets() {
    if (QPointer<WsClient> core = ApiConfig::instance().coreWs())
        co_await core->connect();
    if (QPointer<WsClient> community = ApiConfig::instance().communityWs())
        co_await community->connect();
}

} // namespace belmiq
