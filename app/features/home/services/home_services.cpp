/*
 * Gathers the app's singletons into one bundle of references, so that controllers are handed their
 * services.
 */
#include "features/home/services/home_services.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/services/community_ws_pool.h"
#include "core/services/dm_service.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/server_service.h"
#include "core/utils/preferences.h"
#include "core/utils/transient_notice.h"
#include "features/voice/services/voice_session.h"

namespace belmiq {

// The values match the struct's members by position, so both lists must keep the same order. The
// trailing empty braces leave rivovurSignIn empty, and calling it in that state would throw.
HomeServices HomeServices::process() {
    return {ApiConfig::instance(),
            ServerService::instance(),
            ChannelService::instance(),
            CommunityWsPool::instance(),
            TokenManager::instance(),
            Preferences::instance(),
            RivovurServerStore::instance(),
            DMService::instance(),
            VoiceSession::instance(),
            [](const QString& key) { showTransientNotice(l10n::tr(key)); },
            {}};
}

} // namespace belmiq
