/*
 * Joins the game channel widgets to the process-wide services, so callers pass only a channel or
 * the sidebar's parameters.
 */
#include "features/dnd/widgets/tabletop_shell.h"

#include "core/api/api_config.h"
#include "core/services/profile_service.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/widgets/character_create_dialog.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/initiative_bar.h"
#include "features/dnd/widgets/whisper_listener.h"

namespace belmiq {

CharacterViewSeams characterViews() {
    CharacterViewSeams seams;
    // The dialog's result is handed back to the caller, while openSheet below returns nothing.
    seams.createCharacter = [](QWidget* parent, QString channelId) {
        return showCharacterCreateDialog(parent, std::move(channelId));
    };
    seams.openSheet = [](QWidget* parent, const Character& character, bool canEdit, bool startEditing,
                         std::optional<QString> dmUserId) {
        openCharacterSheet(parent, character, canEdit, startEditing, std::move(dmUserId));
    };
    return seams;
}

QWidget* makeGameSidebar(GameSidebarParams params) {
    // openSheet alone decides: when it is empty the whole set is replaced, including a
    // createCharacter the caller filled in.
    if (!params.characterViews.openSheet)
        params.characterViews = characterViews();
    return new GameSidebar(std::move(params), TabletopProviders::instance(), ProfileService::instance());
}

QWidget* wrapGameBody(const Channel& channel, QWidget* chat) {
    auto* bar = new InitiativeBar(channel, TabletopProviders::instance());
    // The order matters: the listener gives the spare height to the last widget, so the chat grows
    // and the bar keeps its own height.
    return new WhisperListener(channel.id, {bar, chat}, ApiConfig::instance().communityWs(),
                               ProfileService::instance());
}

} // namespace belmiq
