/*
 * Answers the battle window's questions from the kingdom session, which is fetched anew on each
 * call and may be null. The battle at the front of the list is the one shown; the others count as
 * queued.
 */
#include "features/voice/widgets/conquest/kingdom_battle_feed.h"

#include "features/voice/widgets/conquest/marble_kingdom_session.h"

namespace belmiq {

KingdomBattleFeed::KingdomBattleFeed(std::function<const MarbleKingdomSession*()> session, KingdomSideLook look)
    : m_session(std::move(session))
    , m_look(std::move(look)) {}

WorldLiveBattle* KingdomBattleFeed::shownBattle() const {
    const MarbleKingdomSession* session = m_session();
    if (!session || session->battles.empty())
        return nullptr;
    return session->battles.front().live.get();
}

int KingdomBattleFeed::battlesQueued() const {
    const MarbleKingdomSession* session = m_session();
    // The shown battle is not counted: three battles give 2, and an empty list gives 0 instead of
    // -1.
    return session ? std::max(int(session->battles.size()) - 1, 0) : 0;
}

const WorldPlayer* KingdomBattleFeed::battlePlayer(qint64 side) const {
    const MarbleKingdomSession* session = m_session();
    if (!session || session->battles.empty() || side < 0 || side > 1)
        return nullptr;
    const LocalBattle& shown = session->battles.front();
    const std::optional<std::string> owner = shown.ownerOf(int(side));
    if (!owner)
        return nullptr;
    const ConquestGear& gear = side == 0 ? shown.siege.attackerGear : shown.siege.defenderGear;
    const auto text = [](const std::optional<std::string>& id) {
        return id ? std::optional<QString>(QString::fromStdString(*id)) : std::nullopt;
    };
    // Each side has its own slot, so asking for the defender leaves the attacker's record intact,
    // but a second call for one side overwrites what the earlier pointer shows. The reset clears
    // hat and weapon from the previous battle.
    WorldPlayer& player = m_players[std::size_t(side)];
    player = WorldPlayer();
    player.i = side;
    player.userId = QString::fromStdString(*owner);
    player.name = m_look.nameOf(*owner);
    player.avatar = m_look.avatarOf(*owner);
    player.color = m_look.colorOf(*owner).rgba();
    player.status = QStringLiteral("playing");
    player.hat = text(gear.hat);
    player.weapon = text(gear.weapon);
    return &player;
}

} // namespace belmiq
