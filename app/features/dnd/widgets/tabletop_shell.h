#pragma once

#include "core/models/channel.h"
#include "features/dnd/widgets/game_sidebar.h"

class QWidget;

namespace belmiq {

// What the home shell builds around a game channel, over the process's services.

// The wizard and the sheet that the game channel panel opens.
CharacterViewSeams characterViews();
// The side panel of a game channel.
QWidget* makeGameSidebar(GameSidebarParams params);
// The channel's chat under its initiative bar, wrapped in its whisper listener; the chat view
// stays a direct child of what is returned.
QWidget* wrapGameBody(const Channel& channel, QWidget* chat);

} // namespace belmiq
