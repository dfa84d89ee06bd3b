#include "features/dnd/widgets/tabletop_shell.h"

#include "core/api/api_config.h"
#include "core/services/profile_service.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/widgets/initiative_bar.h"
#include "features/dnd/widgets/whisper_listener.h"

namespace belmiq {

QWidget* makeGameSidebar(GameSidebarParams params) {
    return new GameSidebar(std::move(params), TabletopProviders::instance(), ProfileService::instance());
}

QWidget* wrapGameBody(const Channel& channel, QWidget* chat) {
    auto* bar = new InitiativeBar(channel, TabletopProviders::instance());
    return new WhisperListener(channel.id, {bar, chat}, ApiConfig::instance().communityWs(),
                               ProfileService::instance());
}

} // namespace belmiq
