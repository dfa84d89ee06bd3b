/*
 * Keeps one room member's copy of the kingdom game and, while that member is the elected host,
 * runs it for the room. step() drives both roles: the host simulates marbles and game in
 * hostStep() and sends frames, landings, events and whole states, while the others replay these
 * slightly late in playBack(). The role is worked out from stamps and heartbeats heard lately, so
 * it can change between two steps. Orders enter through choose(), which applies them on the host
 * and sends them to it elsewhere. Time windows and packet times run on m_clock, the seconds this
 * session has been stepped.
 */
#include "features/voice/widgets/conquest/marble_kingdom_session.h"

#include "core/livekit/room_client.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "features/voice/games/conquest/engine/conquest_json_read.h"
#include "features/voice/games/marble_world/engine/world_slot.h"
#include "features/voice/widgets/marble_world/world_live_battle.h"

#include <QPointer>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

namespace belmiq {

namespace {

using KingdomPacket = MarbleLink::Packet;

// A host sends a state about every 1.5 s, so a live host renews its stamp well within this window.
constexpr double kKingdomStampWindow = 5;
// Heartbeats go out unreliably every 3 s, so a peer drops out of the election after about three in
// a row are missing.
constexpr double kKingdomHeardWindow = 10;
constexpr double kKingdomWatchWindow = 10;
constexpr double kKingdomHeartbeatEvery = 3;
// Longer than one heartbeat period, so that a newcomer can hear the others, or a running host's
// state, before it puts itself forward.
constexpr double kKingdomSelfElectAfter = 4.5;
constexpr double kKingdomFrameEvery = 1.0 / 30;
constexpr double kKingdomStateEvery = 1.5;
// Changes falling close together share one state packet instead of sending one each.
constexpr double kKingdomDirtyStateAfter = 0.1;
constexpr double kKingdomVictorySeconds = 5;
constexpr double kKingdomToastSeconds = 2.4;
constexpr double kKingdomBattleLinger = 2.5;
constexpr int kKingdomNumberCap = 400;
// A host stamp is the wall-clock time at which its sender began hosting: one from the future
// (beyond a generous clock skew) or from before this game existed cannot be true, and would
// let any peer win every election.
constexpr std::int64_t kKingdomStampSkewMs = 60 * 1000;
constexpr std::int64_t kKingdomEarliestStampMs = 1577836800000; // 2020-01-01

// Looked up by landing slot, 0 to 8, and mirrored about the middle: slot 4 halves, slots 3 and 5
// leave the number as it is and the outer three on each side double it.
const std::array<WorldSlot, 9> kKingdomSlotRow = {WorldSlot::double_, WorldSlot::double_, WorldSlot::double_,
                                                  WorldSlot::same,    WorldSlot::halve,   WorldSlot::same,
                                                  WorldSlot::double_, WorldSlot::double_, WorldSlot::double_};

// The QPointer turns null when its session is destroyed, so active() does not return a deleted
// one.
QPointer<MarbleKingdomSession>& activeKingdomSession() {
    static QPointer<MarbleKingdomSession> session;
    return session;
}

// Identities order by their UTF-16 code units, as on every peer.
bool kingdomIdLess(const std::string& a, const std::string& b) {
    // Comparing the UTF-8 bytes would order some characters differently: U+FF5E sorts before
    // U+1F600 as bytes but after it as UTF-16 units. Peers that disagreed on the order could elect
    // different hosts.
    return QString::fromStdString(a) < QString::fromStdString(b);
}

double kingdomRound1(double v) {
    return std::round(v * 10.0) / 10.0;
}
double kingdomRound3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

int kingdomIntegerOf(const KingdomPacket& value) {
    return int(
        conquest_json::integer(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t kingdomWallMs() {
    return Clock::instance().now().toMSecsSinceEpoch();
}

} // namespace

MarbleKingdomActive& MarbleKingdomActive::instance() {
    static MarbleKingdomActive notifier;
    return notifier;
}

// ---- records ----

void SeenMarble::addSample(double t, double sx, double sy) {
    // Frames travel unreliably and may come late or twice. Dropping them keeps the sample times
    // strictly rising, which also keeps placeAt() from dividing by zero.
    if (!samples.empty() && samples.back().t >= t)
        return;
    samples.push_back({t, sx, sy});
    if (samples.size() > 16)
        samples.pop_front();
}

// Before the first sample the marble waits at it, between two samples it is interpolated, and past
// the last it coasts on its velocity for at most 0.1 s. With no samples it stays where it is.
void SeenMarble::placeAt(double t) {
    if (samples.empty())
        return;
    const Sample& last = samples.back();
    const bool inSlot = last.y > MarbleBoard::kSlotTop;
    const int slot = MarbleBoard::slotAt(last.x);
    if (t <= samples.front().t) {
        x = samples.front().x;
        y = samples.front().y;
    } else {
        bool placed = false;
        for (std::size_t i = samples.size() - 1; i > 0 && !placed; --i) {
            const Sample& a = samples[i - 1];
            const Sample& b = samples[i];
            if (a.t <= t && t <= b.t) {
                // Halfway in time is halfway in space: t 1.02 between samples at 1.00 and 1.04
                // gives u 0.5, so x 10 and 14 give 12.
                const double u = (t - a.t) / (b.t - a.t);
                x = a.x + (b.x - a.x) * u;
                y = a.y + (b.y - a.y) * u;
                placed = true;
            }
        }
        if (!placed) {
            const double e = std::min(t - last.t, 0.1);
            // A marble already in a slot gets no sideways drift, and the coasting stops at the
            // walls and the floor.
            x = inSlot ? last.x : std::clamp(last.x + vx * e, 0.0, MarbleBoard::kWidth);
            y = std::min(last.y + vy * e, MarbleBoard::kFloor);
        }
    }
    // A straight line between two samples can cut through a slot's wall, so below the slot top x
    // is held inside the slot of the newest sample.
    if (inSlot && y > MarbleBoard::kSlotTop)
        x = MarbleBoard::insideSlot(slot, x);
}

// Recasts a siege as a battle record for the live display. The attacker is side 0 and the defender
// side 1, as in ownerOf(), or -1 when the city has no owner.
LocalBattle::LocalBattle(ConquestSiege siegeOf, int gameId)
    : siege(std::move(siegeOf)) {
    const auto colon = siege.id.rfind(':');
    qint64 number = 0;
    if (colon != std::string::npos) {
        bool ok = false;
        number = QString::fromStdString(siege.id.substr(colon + 1)).toLongLong(&ok);
        if (!ok)
            number = 0;
    }
    const auto side = [](qint64 player, int count, const ConquestGear& gear) {
        WorldBattleSide s;
        s.player = player;
        s.count = count;
        if (gear.hat)
            s.hat = QString::fromStdString(*gear.hat);
        if (gear.weapon)
            s.weapon = QString::fromStdString(*gear.weapon);
        return s;
    };
    WorldBattle battle;
    // Joins the game's id with the number after the last colon of the siege's id, so that sieges
    // of different games stay apart: siege "3:12" of game 3 gives 300012. An unreadable number
    // counts as 0.
    battle.battleId = qint64(gameId) * 100000 + number;
    battle.seed = siege.seed;
    // A fixed date will do, because stepBattles() moves the battle along by the game's clock
    // through playTo().
    battle.startedAt = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    // Rounded to whole milliseconds and held in microseconds: 2.34567 s becomes 2346 ms, or
    // 2346000.
    battle.duration = std::chrono::microseconds(std::llround(siege.duration * 1000.0) * 1000);
    battle.attacker = side(0, siege.attackerCount, siege.attackerGear);
    battle.defender = side(siege.defender.empty() ? -1 : 1, siege.defenderCount, siege.defenderGear);
    live = std::make_shared<WorldLiveBattle>(std::move(battle));
}

std::optional<std::string> LocalBattle::ownerOf(int side) const {
    if (side == 0)
        return siege.attacker;
    if (side == 1 && !siege.defender.empty())
        return siege.defender;
    return std::nullopt;
}

// ---- lifecycle ----

MarbleKingdomSession::MarbleKingdomSession(std::unique_ptr<MarbleLink> link, Participants participants,
                                           LevelOf levelOf, bool selfTicking, std::uint64_t seed,
                                           QObject* parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_participants(std::move(participants))
    , m_levelOf(std::move(levelOf))
    , m_random(seed)
    , m_selfTicking(selfTicking) {
    m_link->setOnMessage(
        [this](const std::string& sender, const KingdomPacket& packet) { receive(sender, packet); });
    // Without self-ticking no timer runs here and supervise() does nothing, so the owner must call
    // step() itself.
    if (m_selfTicking)
        m_superviseTimer = Clock::instance().periodic(1000, this, [this] { supervise(); });
}

MarbleKingdomSession::~MarbleKingdomSession() {
    dispose();
    // Clears the slot only while it still holds this session, so another one put there meanwhile
    // stays active.
    if (activeKingdomSession() == this)
        setActive(nullptr);
}

MarbleKingdomSession* MarbleKingdomSession::active() {
    return activeKingdomSession();
}

void MarbleKingdomSession::setActive(MarbleKingdomSession* session) {
    if (activeKingdomSession() == session)
        return;
    activeKingdomSession() = session;
    emit MarbleKingdomActive::instance().changed();
}

MarbleKingdomSession* MarbleKingdomSession::attach(RoomClient* room, LevelOf levelOf) {
    if (MarbleKingdomSession* previous = active()) {
        // The earlier session is silenced at once but deleted later, since code further up the
        // call stack may still be using it.
        previous->dispose();
        setActive(nullptr);
        previous->deleteLater();
    }
    auto link = std::make_unique<LiveKitMarbleLink>(room);
    LiveKitMarbleLink* linkOf = link.get();
    // The callback outlives neither check nor room: once the room is gone the guarded pointer is
    // null and the roster comes back empty.
    QPointer<RoomClient> roomOf(room);
    auto participants = [roomOf]() {
        std::vector<std::string> ids;
        if (!roomOf)
            return ids;
        const QString local = roomOf->localParticipant().identity;
        if (!local.isEmpty())
            ids.push_back(local.toStdString());
        for (const RoomParticipant& remote : roomOf->remoteParticipants())
            ids.push_back(remote.identity.toStdString());
        return ids;
    };
    // The room is the parent, so the session is deleted with it at the latest.
    auto* session = new MarbleKingdomSession(std::move(link), std::move(participants), std::move(levelOf),
                                             true, std::random_device{}(), room);
    // The link may report its closing when the session is already gone, hence the guarded pointer
    // instead of a plain one.
    QPointer<MarbleKingdomSession> guard(session);
    linkOf->onClosed = [guard] {
        if (!guard)
            return;
        guard->dispose();
        if (active() == guard)
            setActive(nullptr);
    };
    setActive(session);
    return session;
}

void MarbleKingdomSession::dispose() {
    if (m_disposed)
        return;
    // Set before the link is closed, so that a close which reports back here returns at once.
    // Game, marbles and toasts stay readable after this.
    m_disposed = true;
    Clock::instance().cancel(m_superviseTimer);
    Clock::instance().cancel(m_hostTimer);
    m_superviseTimer = m_hostTimer = 0;
    m_link->close();
}

void MarbleKingdomSession::viewOpened() {
    ++m_views;
    // Filling up the wait makes the next step() send a heartbeat at once, which tells the peers
    // that somebody is watching.
    m_heartbeatWait = kKingdomHeartbeatEvery;
    supervise();
}

void MarbleKingdomSession::viewClosed() {
    m_views = std::max(m_views - 1, 0);
    supervise();
}

void MarbleKingdomSession::supervise() {
    // With a view open, stepping is left to the view. With none, a host whose game is watched
    // elsewhere runs on a 33 ms timer, and other sessions take one step a second.
    if (m_disposed || !m_selfTicking)
        return;
    const bool fast = m_views == 0 && m_clock - m_watchedAt < kKingdomWatchWindow && isHost();
    if (fast && !m_hostTimer) {
        m_hostTickAt = Clock::instance().monotonicMs();
        m_hostTimer = Clock::instance().periodic(33, this, [this] {
            const qint64 now = Clock::instance().monotonicMs();
            // Measured, not assumed to be 33 ms, so that m_clock keeps pace with real time when
            // the timer fires late.
            const double elapsed = double(now - m_hostTickAt) / 1000.0;
            m_hostTickAt = now;
            step(elapsed);
        });
    } else if (!fast && m_hostTimer) {
        Clock::instance().cancel(m_hostTimer);
        m_hostTimer = 0;
    }
    if (m_views == 0 && !m_hostTimer)
        step(1.0);
}

void MarbleKingdomSession::retainOnly(const std::set<std::string>& identities) {
    std::erase_if(marbles, [&](const auto& entry) { return !identities.count(entry.second.owner); });
    // Walks backwards so that erasing does not shift entries still to be visited. m_bodies and
    // m_bodyKeys are matched by position and must shrink together.
    for (std::size_t i = m_bodies.size(); i-- > 0;) {
        if (identities.count(m_bodies[i].owner))
            continue;
        m_bodies.erase(m_bodies.begin() + std::ptrdiff_t(i));
        m_bodyKeys.erase(m_bodyKeys.begin() + std::ptrdiff_t(i));
    }
}

// Creates the kingdom of an identity not met before, which from then on also appears in the
// numbers that sendState() sends.
Kingdom& MarbleKingdomSession::kingdomOf(const std::string& identity) {
    return kingdoms[identity];
}

MarbleKingdomSession::Gear MarbleKingdomSession::gearOf(const std::string& identity) const {
    if (identity.empty())
        return {};
    const auto found = gear.find(identity);
    return found == gear.end() ? Gear{} : found->second;
}

std::optional<MarbleKingdomSession::RoundKey> MarbleKingdomSession::roundKey() const {
    if (!game)
        return std::nullopt;
    // The game's id belongs to the key because the same round number can come again in the next
    // game.
    return RoundKey{game->id, game->round};
}

// ---- election ----

std::string MarbleKingdomSession::host() const {
    // There is no vote: each peer works the host out from what it has heard. A live stamp beats
    // mere presence; without stamps the least identity heard lately wins, counting oneself after
    // 4.5 s. An empty result means that there is no host yet.
    const std::vector<std::string> roster = m_participants ? m_participants() : std::vector<std::string>{};
    const std::set<std::string> ids(roster.begin(), roster.end());
    const std::string self = selfId();
    // A room member called "bot" could otherwise play the bot's moves as its own.
    const auto eligible = [&](const std::string& id) { return !id.empty() && id != kBot; };
    std::optional<std::pair<std::int64_t, std::string>> best;
    const auto consider = [&](std::int64_t stamp, const std::string& id) {
        // The earliest stamp wins, so a running host keeps its place against newcomers. Two equal
        // stamps from "b" and "a" go to "a", whatever order they were heard in.
        if (!best || stamp < best->first || (stamp == best->first && kingdomIdLess(id, best->second)))
            best = std::pair{stamp, id};
    };
    if (m_hostStamp && eligible(self))
        consider(*m_hostStamp, self);
    // A claim counts while it has been renewed within 5 s and its sender is still in the room, so
    // a host that leaves is passed over at once.
    for (const auto& [id, entry] : m_stamps)
        if (m_clock - entry.second < kKingdomStampWindow && ids.count(id) && eligible(id))
            consider(entry.first, id);
    if (best)
        return best->second;
    std::optional<std::string> choice;
    if (m_clock >= kKingdomSelfElectAfter && eligible(self))
        choice = self;
    for (const auto& [id, at] : m_heard)
        if (m_clock - at < kKingdomHeardWindow && ids.count(id) && eligible(id) &&
            (!choice || kingdomIdLess(id, *choice)))
            choice = id;
    return choice.value_or(std::string());
}

bool MarbleKingdomSession::acceptStamp(const std::string& sender, std::int64_t stamp) const {
    if (stamp < kKingdomEarliestStampMs || stamp > kingdomWallMs() + kKingdomStampSkewMs)
        return false;
    // A host keeps its stamp while it hosts; one that moves back in time is a false claim.
    const auto known = m_stamps.find(sender);
    // Once the old claim has gone 5 s without renewal the sender may start afresh with an earlier
    // stamp that is still in range.
    return known == m_stamps.end() || m_clock - known->second.second >= kKingdomStampWindow ||
           stamp >= known->second.first;
}

// ---- step ----

void MarbleKingdomSession::step(double dt) {
    if (m_disposed)
        return;
    if (dt > 0)
        m_clock += dt;
    // The clock takes the whole dt so that timeouts stay true, while simulation and animation move
    // on by at most 0.1 s. A step of 1 s adds 1 to m_clock but gives d = 0.1.
    const double d = std::clamp(dt, 0.0, 0.1);
    m_heartbeatWait += dt;
    const bool watched = m_views > 0 || m_clock - m_watchedAt < kKingdomWatchWindow;
    // While somebody watches, members without a view send heartbeats too and can be elected. Their
    // `w` is false, so they do not keep one another awake once the last viewer has gone.
    if (watched && m_heartbeatWait >= kKingdomHeartbeatEvery) {
        m_heartbeatWait = 0;
        m_link->send(KingdomPacket{{"t", "h"}, {"v", kMarbleProtocol}, {"w", m_views > 0}}, false);
    }
    if (isHost() && watched) {
        if (!m_hostStamp) {
            // Set once on taking over and kept while hosting, since its age is what wins the
            // election.
            m_hostStamp = kingdomWallMs();
            // A new host first applies the packets still waiting for their play time, so that it
            // carries on from the newest state. The round is read after that, as the queue may
            // replace the game, and marking it as served stops a second volley in a round the
            // previous host began.
            flushQueue();
            m_volleyRound = roundKey();
        }
        hostStep(d);
    } else {
        // Leaving the role drops what belongs to hosting. `marbles` stays, so the display goes on
        // from where it was.
        m_hostStamp.reset();
        m_volleyRound.reset();
        m_botRound.reset();
        m_nextGameAt.reset();
        m_bodies.clear();
        m_bodyKeys.clear();
        playBack(d);
    }
    for (auto& [id, kingdom] : kingdoms)
        kingdom.glow = std::max(kingdom.glow - 1.5 * d, 0.0);
    if (victory) {
        victory->age += d;
        if (victory->age >= kKingdomVictorySeconds)
            victory.reset();
    }
    for (MapToast& toast : toasts)
        toast.age += d;
    std::erase_if(toasts, [](const MapToast& toast) { return toast.age >= kKingdomToastSeconds; });
    for (auto it = marbles.begin(); it != marbles.end();) {
        SeenMarble& marble = it->second;
        if (marble.landedAge) {
            *marble.landedAge += d;
            // Eases a landed marble towards its resting place by a share of the remaining way: at
            // 30 steps a second about 47 percent each. It disappears after 0.8 s.
            const double u = std::min(14 * d, 1.0);
            marble.x += (marble.targetX.value_or(marble.x) - marble.x) * u;
            marble.y += (marble.targetY.value_or(marble.y) - marble.y) * u;
            if (*marble.landedAge > 0.8) {
                it = marbles.erase(it);
                continue;
            }
        }
        ++it;
    }
    // Comes last, so that battles follow the game as this step left it.
    stepBattles();
}

void MarbleKingdomSession::hostStep(double d) {
    // A member that has just become host has no bodies yet and turns the marbles it sees falling
    // into simulated ones, so they go on falling. Landed marbles are left to their animation.
    if (m_bodies.empty()) {
        for (const auto& [key, marble] : marbles) {
            if (marble.landedAge)
                continue;
            m_bodyKeys.push_back(key);
            m_bodies.emplace_back(marble.owner, marble.x, marble.y, marble.vx, marble.vy, 1);
        }
    }
    if (!game)
        newGame();
    // Set on each step, so that a game taken over from a state packet gets its lookup as well.
    game->gearLookup = [this](const std::string& id) {
        const Gear g = gearOf(id);
        return ConquestGear{g.first, g.second};
    };

    const std::vector<std::string> roster = m_participants ? m_participants() : std::vector<std::string>{};
    if (!game->over) {
        std::vector<std::string> humans;
        for (const std::string& id : roster)
            if (!id.empty() && id != kBot && std::find(humans.begin(), humans.end(), id) == humans.end())
                humans.push_back(id);
        // Fewer than three people get the bot as an extra player: two play with it, and when a
        // third joins it leaves.
        const bool few = humans.size() < 3;
        const int before = game->version;
        for (const std::string& player : game->players())
            if (player != kBot && std::find(humans.begin(), humans.end(), player) == humans.end())
                game->leave(player);
        if (!few)
            game->leave(kBot);
        for (const std::string& human : humans)
            game->join(human);
        if (few)
            game->join(kBot);
        // Joining and leaving are requested on each step, so the version tells whether anything
        // really changed and a state is due.
        if (game->version != before)
            m_dirty = true;
    }

    game->step(m_random, d);
    for (const auto& [id, count] : game->drainReturns()) {
        Kingdom& kingdom = kingdomOf(id);
        // Returned marbles go back to the kingdom's number up to the cap: 390 plus 20 gives 400. A
        // negative number counts as 0 first.
        kingdom.number = std::min(std::max(kingdom.number, 0) + count, kKingdomNumberCap);
        m_dirty = true;
    }

    // One volley per round: the key differs from the stored one on the first step of a round and
    // is stored at once.
    if (!game->over && m_volleyRound != roundKey()) {
        m_volleyRound = roundKey();
        std::vector<std::string> candidates;
        std::vector<std::string> everyone = roster;
        everyone.push_back(kBot);
        for (const std::string& id : everyone) {
            if (id.empty() || std::find(candidates.begin(), candidates.end(), id) != candidates.end())
                continue;
            // Whoever still has a marble falling gets no second one in this volley.
            const bool falling = std::any_of(m_bodies.begin(), m_bodies.end(),
                                             [&](const MarbleBody& body) { return body.owner == id; });
            if (!falling && game->isPlayer(id) && !game->isOut(id))
                candidates.push_back(id);
        }
        for (MarbleBody& body : MarbleBoard::volley(candidates, m_random)) {
            // The host's identity in the key keeps its marbles apart from those an earlier host
            // dropped, such as "p1:7" and "p2:7".
            const std::string key = selfId() + ":" + std::to_string(m_marbleSeq++);
            marbles.insert_or_assign(key, SeenMarble(body.owner, body.x, body.y, body.vx, body.vy));
            m_bodyKeys.push_back(key);
            m_bodies.push_back(std::move(body));
        }
    }

    const auto leanOf = [this](const std::string& owner) { return m_levelOf ? m_levelOf(owner) : 0.0; };
    std::vector<std::size_t> landings;
    // The returned pointers lead into m_bodies and would dangle once it is changed, so they become
    // positions right away.
    for (MarbleBody* body : MarbleBoard::stepAll(m_bodies, leanOf, m_random, d))
        landings.push_back(std::size_t(body - m_bodies.data()));
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        const auto found = marbles.find(m_bodyKeys[i]);
        if (found == marbles.end())
            continue;
        found->second.x = m_bodies[i].x;
        found->second.y = m_bodies[i].y;
        found->second.vx = m_bodies[i].vx;
        found->second.vy = m_bodies[i].vy;
        // Kept fresh on the host too: if the role passes on, playBack() would otherwise drop these
        // marbles as unseen for 2 s.
        found->second.seenAt = m_clock;
    }

    m_frameWait += d;
    // Frames go out about 30 times a second, and at once on a landing, so that the marble's last
    // position is sent before it leaves the list below.
    if (!m_bodies.empty() && (!landings.empty() || m_frameWait >= kKingdomFrameEvery)) {
        m_frameWait = 0;
        KingdomPacket entries = KingdomPacket::array();
        for (std::size_t i = 0; i < m_bodies.size(); ++i) {
            const MarbleBody& body = m_bodies[i];
            entries.push_back(
                KingdomPacket::array({m_bodyKeys[i], body.owner, kingdomRound1(body.x), kingdomRound1(body.y),
                                      kingdomRound1(body.vx), kingdomRound1(body.vy)}));
        }
        send("f", KingdomPacket{{"m", std::move(entries)}}, false);
    }

    std::vector<std::pair<std::string, MarbleBody>> down;
    // Copied before the erasing, which moves the remaining bodies to other positions.
    for (std::size_t i : landings)
        down.emplace_back(m_bodyKeys[i], m_bodies[i]);
    std::sort(landings.begin(), landings.end());
    // Erasing from the highest position down leaves the lower ones valid: with 1 and 3 landed,
    // removing 3 first keeps 1 in place.
    for (std::size_t k = landings.size(); k-- > 0;) {
        m_bodies.erase(m_bodies.begin() + std::ptrdiff_t(landings[k]));
        m_bodyKeys.erase(m_bodyKeys.begin() + std::ptrdiff_t(landings[k]));
    }
    for (const auto& [key, body] : down) {
        // The clamp keeps the slot a valid position in the nine-entry row.
        const int slot = std::clamp(body.slot.value_or(MarbleBoard::slotAt(body.x)), 0, 8);
        Kingdom& kingdom = kingdomOf(body.owner);
        kingdom.number = int(worldApplySlot(kingdom.number, kKingdomSlotRow[std::size_t(slot)]));
        landed(key, body.owner, slot, body.x);
        // Sends the resulting number, not just the slot, so listeners take the value over without
        // reckoning themselves. Unlike frames, landings go reliably.
        send("l",
             KingdomPacket{{"k", key},
                           {"o", body.owner},
                           {"slot", slot},
                           {"n", kingdom.number},
                           {"mx", kingdomRound1(body.x)}},
             true);
        m_dirty = true;
    }

    botTurn();
    // Anything that moved the version since the last state sent counts as a change, whichever call
    // did it.
    if (game->version != m_sentVersion)
        m_dirty = true;

    const std::vector<ConquestEvent> events = game->drainEvents();
    if (!events.empty()) {
        KingdomPacket list = KingdomPacket::array();
        for (const ConquestEvent& event : events) {
            // The host's own packets do not come back through receive(), so it shows its events
            // directly.
            toasts.push_back({event, 0});
            list.push_back(event.toJson());
        }
        send("ev", KingdomPacket{{"e", std::move(list)}}, true);
        m_dirty = true;
    }

    if (game->over && !m_nextGameAt) {
        if (!game->winner) {
            m_nextGameAt = m_clock + 1;
        } else {
            const std::string w = *game->winner;
            crown = w;
            // Set already if this member showed the victory as a listener before it became host;
            // the banner then keeps its age instead of starting over.
            if (m_victoryGame != game->id) {
                victory = Victory{w, game->citiesOf(w), 0};
                m_victoryGame = game->id;
            }
            // The next game waits for the rest of the banner but at least a second: a victory aged
            // 3 s leaves 2 s. Without a winner it is a second as well.
            m_nextGameAt = m_clock + std::max(kKingdomVictorySeconds - (victory ? victory->age : 0.0), 1.0);
        }
        m_bodies.clear();
        m_bodyKeys.clear();
        // Falling marbles vanish with the finished game; landed ones are left to finish their
        // animation.
        std::erase_if(marbles, [](const auto& entry) { return !entry.second.landedAge; });
        m_dirty = true;
    }
    if (m_nextGameAt && m_clock >= *m_nextGameAt) {
        m_nextGameAt.reset();
        newGame();
    }

    m_stateWait += d;
    // An unchanged game is sent every 1.5 s, a changed one as soon as 0.1 s has passed since the
    // last state.
    if (m_stateWait >= kKingdomStateEvery || (m_dirty && m_stateWait >= kKingdomDirtyStateAfter))
        sendState();
}

void MarbleKingdomSession::newGame() {
    // A rising id lets listeners tell a new game from a new state of the same one, which
    // applyState() relies on.
    const int id = game ? game->id + 1 : 1;
    std::vector<std::string> players;
    for (const std::string& identity : m_participants ? m_participants() : std::vector<std::string>{})
        if (!identity.empty() && identity != kBot &&
            std::find(players.begin(), players.end(), identity) == players.end())
            players.push_back(identity);
    // Sorted, so that the start does not depend on the order in which this peer lists the room.
    std::sort(players.begin(), players.end(), kingdomIdLess);
    if (players.size() < 3)
        players.push_back(kBot);
    game = std::make_unique<ConquestGame>(ConquestGame::start(id, players, m_random));
    game->gearLookup = [this](const std::string& who) {
        const Gear g = gearOf(who);
        return ConquestGear{g.first, g.second};
    };
    for (auto& [who, kingdom] : kingdoms)
        kingdom.number = 1;
    m_bodies.clear();
    m_bodyKeys.clear();
    std::erase_if(marbles, [](const auto& entry) { return !entry.second.landedAge; });
    toasts.clear();
    battles.clear();
    m_dirty = true;
}

void MarbleKingdomSession::botTurn() {
    if (game->over || !game->isAlive(kBot))
        return;
    if (m_botRound != roundKey()) {
        m_botRound = roundKey();
        // Picked once per round, between 3 and 12 s after it starts: a random value of 0.5 gives
        // 7.5 s.
        m_botAt = game->roundStart + 3 + 9 * m_random.nextDouble();
    }
    if (game->clock < m_botAt || game->hasMoved(kBot))
        return;
    // Infinity allows one attempt per round, even when the bot finds no move or apply() refuses
    // it.
    m_botAt = std::numeric_limits<double>::infinity();
    if (const auto choice = MarbleBot::decide(*game, kingdomOf(kBot).number))
        apply(kBot, *choice, std::nullopt);
}

void MarbleKingdomSession::sendState() {
    m_stateWait = 0;
    m_dirty = false;
    if (!game)
        return;
    // Remembered so that hostStep() can see whether the game has changed since this packet.
    m_sentVersion = game->version;
    KingdomPacket numbers = KingdomPacket::object();
    for (const auto& [id, kingdom] : kingdoms)
        numbers[id] = kingdom.number;
    // A whole snapshot each time, so that a newcomer can start from any single one.
    send("g",
         KingdomPacket{{"g", game->toJson()},
                       {"k", std::move(numbers)},
                       {"c", crown ? KingdomPacket(*crown) : KingdomPacket()}},
         true);
}

void MarbleKingdomSession::playBack(double d) {
    // Guesses the host's clock from its last timestamp and the time since, at most 2 s ahead, and
    // plays 0.15 s behind the guess so that there are samples on both sides. A host time of 20
    // heard 0.3 s ago gives 20.2 and a target of 20.05.
    const double estimate = m_hostTime + std::clamp(m_clock - m_hostTimeAt - 0.1, 0.0, 2.0);
    const double target = estimate - 0.15;
    const std::optional<double> before = m_playTime;
    // An error above half a second is jumped over, a smaller one worked off gently: at d = 0.05 a
    // tenth of it goes per step, so an error of 0.2 adds 0.02.
    if (!m_playTime || std::abs(target - *m_playTime) > 0.5)
        m_playTime = target;
    else
        m_playTime = *m_playTime + d + (target - *m_playTime) * std::min(2 * d, 1.0);
    for (auto it = marbles.begin(); it != marbles.end();) {
        SeenMarble& marble = it->second;
        if (!marble.landedAge) {
            // The host has not mentioned this falling marble for 2 s, so its landing is no longer
            // waited for.
            if (m_clock - marble.seenAt > 2) {
                it = marbles.erase(it);
                continue;
            }
            marble.placeAt(*m_playTime);
        }
        ++it;
    }
    while (!m_queue.empty()) {
        // Only the front is tested, so packets take effect in the order they came. After a second
        // in the queue one runs anyway, lest a wrong clock guess hold up the rest.
        if (m_queue.front().at > *m_playTime && m_clock - m_queue.front().queuedAt < 1)
            break;
        // Taken out before it runs, so the queue is already in order whatever the action does.
        Timed due = std::move(m_queue.front());
        m_queue.pop_front();
        due.run();
    }
    // Advances by the play time that passed, not by d, so the game keeps step with the marbles. A
    // jump back counts as 0 and a jump ahead as at most 0.5 s.
    if (game)
        game->glide(before ? std::clamp(*m_playTime - *before, 0.0, 0.5) : 0.0);
}

void MarbleKingdomSession::landed(const std::string& key, const std::string& owner, int slot,
                                  std::optional<double> x) {
    kingdomOf(owner).glow = 1;
    // A landing without an x rests in the middle of its slot.
    const double at = MarbleBoard::insideSlot(slot, x.value_or((slot + 0.5) * MarbleBoard::kSlotWidth));
    auto found = marbles.find(key);
    // The landing may be the first news of a marble whose frames were lost; it is then created at
    // rest, so that the landing is still seen.
    if (found == marbles.end())
        found = marbles.emplace(key, SeenMarble(owner, at, MarbleBoard::kFloor, 0, 0)).first;
    SeenMarble& marble = found->second;
    marble.targetX = at;
    marble.targetY = MarbleBoard::kFloor;
    marble.vx = marble.vy = 0;
    // From here on step() eases the marble to its target, and playBack() and late frames leave it
    // alone.
    marble.landedAge = 0;
}

void MarbleKingdomSession::stepBattles() {
    const std::string self = selfId();
    if (!game || game->over || self.empty()) {
        battles.clear();
        return;
    }
    for (const ConquestSiege& siege : game->sieges) {
        // Battles are kept for sieges in which this member attacks or defends; the others are not
        // followed.
        if (siege.attacker != self && siege.defender != self)
            continue;
        const bool known = std::any_of(battles.begin(), battles.end(), [&](const LocalBattle& battle) {
            return battle.siege.id == siege.id;
        });
        if (!known)
            battles.emplace_back(siege, game->id);
    }
    // The colon keeps game 3 from matching the sieges of game 31. Battles of another game are
    // dropped without lingering.
    const std::string prefix = std::to_string(game->id) + ":";
    std::erase_if(battles, [&](LocalBattle& battle) {
        if (battle.siege.id.rfind(prefix, 0) != 0)
            return true;
        if (!battle.endedAt) {
            const bool still =
                std::any_of(game->sieges.begin(), game->sieges.end(),
                            [&](const ConquestSiege& siege) { return siege.id == battle.siege.id; });
            if (still) {
                battle.live->playTo(game->clock - battle.siege.startedAt);
                return false;
            }
            battle.endedAt = m_clock;
            // A siege that vanishes over half a second before its planned end was broken off.
            // Begun at 10 and lasting 6, it counts as cancelled if gone at 15.4 but as fought out
            // at 15.6.
            const bool cancelled = game->clock < battle.siege.startedAt + battle.siege.duration - 0.5;
            battle.live->end(Clock::instance().now(), battle.siege.attackerWon, cancelled,
                             battle.siege.survivors);
            return false;
        }
        // An ended battle stays for 2.5 s, so that its outcome can be seen.
        return m_clock - *battle.endedAt >= kKingdomBattleLinger;
    });
}

// ---- orders ----

void MarbleKingdomSession::move(int from, int to, std::optional<int> count) {
    // Without a count the field is left out of the packet, and apply() then sends as many as may
    // go.
    KingdomPacket body{{"k", "v"}, {"f", from}, {"to", to}};
    if (count)
        body["n"] = *count;
    choose(MarbleMove::moveOf(from, to), body, count);
}

void MarbleKingdomSession::attack(int from, int to, std::optional<int> count) {
    KingdomPacket body{{"k", "a"}, {"f", from}, {"to", to}};
    if (count)
        body["n"] = *count;
    choose(MarbleMove::attackOf(from, to), body, count);
}

void MarbleKingdomSession::muster(int city, std::optional<int> count) {
    KingdomPacket body{{"k", "m"}, {"c", city}};
    if (count)
        body["n"] = *count;
    choose(MarbleMove::musterOf(city), body, count);
}

void MarbleKingdomSession::choose(const MarbleMove& move, const KingdomPacket& body,
                                  std::optional<int> count) {
    if (m_disposed)
        return;
    if (hosting()) {
        apply(selfId(), move, count);
        return;
    }
    if (game) {
        // Remembers the order until the host answers, so that movedThisRound() is true at once.
        m_actRound = roundKey();
        m_actAt = m_clock;
    }
    send("act", body, true);
}

bool MarbleKingdomSession::movedThisRound() const {
    if (!game)
        return false;
    if (game->hasMoved(selfId()))
        return true;
    // Holds for 2 s. If no state confirms the order by then, it counts as not given and the player
    // can choose again.
    return m_actRound == roundKey() && m_clock - m_actAt < 2;
}

bool MarbleKingdomSession::apply(const std::string& identity, const MarbleMove& move,
                                 std::optional<int> count) {
    // The common gate for this member's orders, the bot's and those of peers; canMove() is asked
    // here for each of them.
    if (!game || !game->canMove(identity))
        return false;
    if (!move.isMuster()) {
        const int from = move.from.value_or(-1);
        if (!game->isCity(from))
            return false;
        const int most = game->moveMost(from);
        // A count above what may leave the city is cut down to it: 50 asked with 30 possible sends
        // 30.
        const int marbles = count ? std::min(*count, most) : most;
        const auto army = move.isMove ? game->move(identity, from, *move.to, marbles)
                                      : game->attack(identity, from, *move.to, marbles);
        if (!army)
            return false;
    } else {
        Kingdom& kingdom = kingdomOf(identity);
        const int pool = std::max(kingdom.number, 0);
        const int marbles = count.value_or(pool);
        // A muster beyond the pool is refused, not cut down, and the number is lowered only after
        // the game has accepted it.
        if (marbles < 1 || marbles > pool || !game->muster(identity, move.city.value_or(-1), marbles))
            return false;
        kingdom.number = pool - marbles;
    }
    // Reached by accepted orders only, so a refused one does not use up the player's move.
    game->markMoved(identity);
    m_dirty = true;
    return true;
}

// ---- packets ----

void MarbleKingdomSession::send(const std::string& type, KingdomPacket body, bool reliable) {
    KingdomPacket packet{{"t", type}, {"v", kMarbleProtocol}};
    for (auto& [key, value] : body.items())
        packet[key] = std::move(value);
    // `ts` lets listeners follow the host's clock, and `hs` is the claim that host() weighs, null
    // from a member that is not hosting. Both are written after the body, so they win over fields
    // of the same name.
    packet["ts"] = kingdomRound3(m_clock);
    packet["hs"] = m_hostStamp ? KingdomPacket(*m_hostStamp) : KingdomPacket();
    m_link->send(packet, reliable);
}

void MarbleKingdomSession::receive(const std::string& sender, const KingdomPacket& packet) {
    if (m_disposed || sender == selfId())
        return;
    const auto version = packet.find("v");
    // Packets of another protocol version are dropped silently. The type is checked before the
    // value is read because this stands outside the try block.
    if (version == packet.end() || !version->is_number() || version->get<double>() != kMarbleProtocol)
        return;
    try {
        const std::string type = conquest_json::text(conquest_json::field(packet, "t"));
        if (type == "h") {
            m_heard[sender] = m_clock;
            const auto watching = packet.find("w");
            if (watching != packet.end() && watching->is_boolean() && watching->get<bool>())
                m_watchedAt = m_clock;
            // News of a viewer may mean that this host has to start its fast timer now.
            supervise();
            return;
        }
        if (type == "act") {
            // Orders are for the host alone. A sender carrying the bot's name is turned away, as
            // it would move the bot's kingdom.
            if (hosting() && sender != kBot)
                receiveAct(sender, packet);
            return;
        }
        // The claim is recorded before the sender is compared with host(), so a new host's first
        // packet can already count.
        const auto stamp = packet.find("hs");
        if (stamp != packet.end() && stamp->is_number()) {
            // Clamped before the cast, because converting a double beyond the 64-bit range is
            // undefined.
            const auto claimed = std::int64_t(std::clamp(std::trunc(stamp->get<double>()), -9e18, 9e18));
            if (acceptStamp(sender, claimed))
                m_stamps[sender] = {claimed, m_clock};
        }
        if (sender != host())
            return;
        const double ts = conquest_json::number(conquest_json::field(packet, "ts"));
        if (type == "f") {
            // Frames skip the queue: their samples carry the host's time, and placeAt() picks the
            // right moment later.
            heardClock(ts);
            const KingdomPacket& entries = conquest_json::field(packet, "m");
            if (!entries.is_array())
                throw ConquestStateError{"expected an array"};
            for (const KingdomPacket& entry : entries) {
                if (!entry.is_array() || entry.size() < 6)
                    throw ConquestStateError{"short array"};
                const std::string key = conquest_json::text(entry[0]);
                const std::string owner = conquest_json::text(entry[1]);
                const double x = conquest_json::number(entry[2]);
                const double y = conquest_json::number(entry[3]);
                const double vx = conquest_json::number(entry[4]);
                const double vy = conquest_json::number(entry[5]);
                auto found = marbles.find(key);
                if (found == marbles.end())
                    found = marbles.emplace(key, SeenMarble(owner, x, y, 0, 0)).first;
                SeenMarble& marble = found->second;
                // A frame that arrives after the landing must not set the marble falling again.
                if (marble.landedAge)
                    continue;
                marble.vx = vx;
                marble.vy = vy;
                marble.seenAt = m_clock;
                marble.addSample(ts, x, y);
            }
        } else if (type == "l") {
            const int slot = kingdomIntegerOf(conquest_json::field(packet, "slot"));
            if (slot < 0 || slot > 8)
                return;
            const std::string key = conquest_json::text(conquest_json::field(packet, "k"));
            const std::string owner = conquest_json::text(conquest_json::field(packet, "o"));
            const int number =
                std::clamp(kingdomIntegerOf(conquest_json::field(packet, "n")), 0, kKingdomNumberCap);
            std::optional<double> mx;
            if (const auto at = packet.find("mx"); at != packet.end() && !at->is_null())
                mx = conquest_json::number(*at);
            // Counts the landings an owner has waiting. applyState() leaves that owner's number
            // alone meanwhile, since the landing is about to set it.
            ++m_pendingLanded[owner];
            later(ts, [this, key, owner, slot, number, mx] {
                if (--m_pendingLanded[owner] <= 0)
                    m_pendingLanded.erase(owner);
                kingdomOf(owner).number = number;
                landed(key, owner, slot, mx);
            });
        } else if (type == "g") {
            // The packet is read completely before anything is queued, so a malformed state throws
            // here and leaves the present game as it is.
            ConquestRead read = ConquestGame::fromJson(conquest_json::field(packet, "g"));
            if (!read.game)
                throw ConquestStateError{read.error};
            std::map<std::string, int> numbers;
            const KingdomPacket& k = conquest_json::field(packet, "k");
            if (!k.is_object())
                throw ConquestStateError{"expected an object"};
            for (const auto& [id, value] : k.items())
                numbers[id] = std::clamp(kingdomIntegerOf(value), 0, kKingdomNumberCap);
            std::optional<std::string> crownOf;
            if (const auto c = packet.find("c"); c != packet.end() && !c->is_null())
                crownOf = conquest_json::text(*c);
            // A std::function must be copyable; sharing the game keeps copies of the queued action
            // cheap.
            auto next = std::make_shared<ConquestGame>(std::move(*read.game));
            later(ts, [this, next, numbers = std::move(numbers), crownOf] {
                applyState(*next, numbers, crownOf);
            });
        } else if (type == "ev") {
            const KingdomPacket& list = conquest_json::field(packet, "e");
            if (!list.is_array())
                throw ConquestStateError{"expected an array"};
            std::vector<ConquestEvent> events;
            for (const KingdomPacket& entry : list) {
                if (!entry.is_array())
                    throw ConquestStateError{"expected an array"};
                // An event that yields nothing is left out while the rest of the list still
                // counts.
                if (auto event = ConquestEvent::fromJson(entry))
                    events.push_back(std::move(*event));
            }
            later(ts, [this, events = std::move(events)] {
                for (const ConquestEvent& event : events)
                    toasts.push_back({event, 0});
            });
        }
    } catch (const ConquestStateError& error) {
        // A malformed packet is logged with its sender and dropped, and the session goes on.
        debugPrint(QStringLiteral("[MarbleKingdom] bad packet from ") + QString::fromStdString(sender) +
                   QStringLiteral(": ") + QString::fromStdString(error.message));
    } catch (const nlohmann::json::exception& error) {
        debugPrint(QStringLiteral("[MarbleKingdom] bad packet from ") + QString::fromStdString(sender) +
                   QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
}

// The order is applied for the sender the link reports, not for a name in the packet, so a member
// can move only its own kingdom. An unknown `k` does nothing.
void MarbleKingdomSession::receiveAct(const std::string& sender, const KingdomPacket& packet) {
    const std::string k = conquest_json::text(conquest_json::field(packet, "k"));
    std::optional<int> count;
    if (const auto n = packet.find("n"); n != packet.end() && n->is_number())
        count = kingdomIntegerOf(*n);
    if (k == "m")
        apply(sender, MarbleMove::musterOf(kingdomIntegerOf(conquest_json::field(packet, "c"))), count);
    else if (k == "a")
        apply(sender,
              MarbleMove::attackOf(kingdomIntegerOf(conquest_json::field(packet, "f")),
                                   kingdomIntegerOf(conquest_json::field(packet, "to"))),
              count);
    else if (k == "v")
        apply(sender,
              MarbleMove::moveOf(kingdomIntegerOf(conquest_json::field(packet, "f")),
                                 kingdomIntegerOf(conquest_json::field(packet, "to"))),
              count);
}

void MarbleKingdomSession::heardClock(double ts) {
    // A clock more than a second behind means another host with a clock of its own, so playback
    // starts over: 12 after 40 resets it.
    if (ts < m_hostTime - 1)
        m_playTime.reset();
    // During playback a slightly late packet must not turn time back. After 40, a 39.8 leaves both
    // the host time and the moment it was heard unchanged.
    if (m_playTime)
        ts = std::max(ts, m_hostTime);
    if (ts > m_hostTime || !m_playTime)
        m_hostTimeAt = m_clock;
    m_hostTime = ts;
}

void MarbleKingdomSession::later(double ts, std::function<void()> run) {
    heardClock(ts);
    // The local time is kept too, for the one-second limit in playBack().
    m_queue.push_back({ts, m_clock, std::move(run)});
}

void MarbleKingdomSession::flushQueue() {
    while (!m_queue.empty()) {
        Timed due = std::move(m_queue.front());
        m_queue.pop_front();
        due.run();
    }
}

void MarbleKingdomSession::applyState(ConquestGame next, std::map<std::string, int> numbers,
                                      std::optional<std::string> crownOf) {
    // Toasts and battles belong to one game; a newer state of the same game keeps them.
    if (!game || game->id != next.id) {
        toasts.clear();
        battles.clear();
    }
    game = std::make_unique<ConquestGame>(std::move(next));
    crown = std::move(crownOf);
    for (const auto& [id, number] : numbers)
        if (!m_pendingLanded.count(id))
            kingdomOf(id).number = number;
    // States repeat while the game is over, so the id is remembered and the banner starts once per
    // game.
    if (game->over && game->winner && m_victoryGame != game->id) {
        m_victoryGame = game->id;
        victory = Victory{*game->winner, game->citiesOf(*game->winner), 0};
    }
}

} // namespace belmiq
