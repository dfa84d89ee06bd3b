#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The tabletop of game channels. Characters: listed for the channel's viewers (characters
// hidden from players only to their owner and the game master), created by the game master
// or, while the game master allows it, by players; changed and deleted by their owner or the
// game master (only the game master hands a character to another owner). The encounter is
// written and deleted by the game master; an initiative by the game master or the
// participant's owner. Each change reaches the channel's viewers as "character_updated" or
// "encounter_updated" with the channel's id. A whisper reaches only the viewers it names, as
// "game_whisper". "/srd/..." and "/ftools/..." serve small hand-made reference data.
void addTabletopRoutes(const RouteContext& context);

// The reference document at a path below "/srd/" or "/ftools/", or none.
const Json* tabletopReference(const QString& kind, const QString& path);

} // namespace belmiq::devserver
