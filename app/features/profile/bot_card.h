#pragma once

#include <QString>
#include <optional>

namespace belmiq {

// What a bot's profile needs beyond its map: its presence and whether the viewer may manage it.
struct BotCardInfo {
    bool online = false;
    bool canManage = false;
};

// A card when the caller says the user is a bot or the current community's member overlay
// does; none for a person. `online`, when given, wins over the overlay's presence.
std::optional<BotCardInfo> botCardFor(const QString& userId, bool canManage, std::optional<bool> callerIsBot,
                                      std::optional<bool> online = std::nullopt);

} // namespace belmiq
