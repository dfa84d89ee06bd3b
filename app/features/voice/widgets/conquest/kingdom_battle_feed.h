#pragma once

// The battles of the kingdom session as the shared battle window reads them: the oldest siege
// the local player fights in, how many more wait, and each side's player record.

#include "features/voice/widgets/marble_world/marble_battle_feed.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace belmiq {

class MarbleKingdomSession;

struct KingdomSideLook {
    std::function<QString(const std::string&)> nameOf;
    std::function<QString(const std::string&)> avatarOf; // the avatar URL, empty without one
    std::function<QColor(const std::string&)> colorOf;
};

class KingdomBattleFeed : public MarbleBattleFeed {
public:
    KingdomBattleFeed(std::function<const MarbleKingdomSession*()> session, KingdomSideLook look);

    WorldLiveBattle* shownBattle() const override;
    int battlesQueued() const override;
    // 0 the attacker, 1 the defender; none for a neutral defender or with no battle shown.
    const WorldPlayer* battlePlayer(qint64 side) const override;

private:
    std::function<const MarbleKingdomSession*()> m_session;
    KingdomSideLook m_look;
    // The window keeps the pointer only while it paints one frame.
    mutable std::array<WorldPlayer, 2> m_players;
};

} // namespace belmiq
