#pragma once

// A small in-process stand-in for the voice room's data channel: every packet a peer sends is
// held until the test delivers it, lossy packets may be dropped by a seeded coin, and peers
// can leave the room or be cut off, so timing and loss are in the test's hands.

#include "features/voice/widgets/conquest/marble_link.h"

#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace belmiq::conquest_test {

class MarbleRelay;

class RelayLink : public MarbleLink {
public:
    RelayLink(MarbleRelay& relay, std::string id)
        : m_relay(relay)
        , m_id(std::move(id)) {}

    std::string selfId() const override { return m_id; }
    void send(const Packet& packet, bool reliable) override;
    void close() override { m_closed = true; }
    void inject(const std::string& sender, const Packet& packet) {
        if (!m_closed)
            deliver(sender, packet);
    }
    bool closed() const { return m_closed; }

private:
    MarbleRelay& m_relay;
    std::string m_id;
    bool m_closed = false;
};

class MarbleRelay {
public:
    struct Sent {
        std::string from;
        MarbleLink::Packet packet;
        bool reliable;
    };

    explicit MarbleRelay(std::uint64_t seed = 1)
        : m_coin(seed) {}

    std::unique_ptr<RelayLink> linkFor(const std::string& id) {
        auto link = std::make_unique<RelayLink>(*this, id);
        m_links[id] = link.get();
        m_roster.push_back(id);
        return link;
    }

    // The room's participants in the order they joined.
    std::vector<std::string> roster() const { return m_roster; }
    void leave(const std::string& id) {
        std::erase(m_roster, id);
        m_links.erase(id);
    }
    void join(const std::string& id) {
        if (std::find(m_roster.begin(), m_roster.end(), id) == m_roster.end())
            m_roster.push_back(id);
    }
    void setLossyDrop(double share) { m_drop = share; }
    void cut(const std::string& id, bool cut) {
        if (cut)
            m_cut.insert(id);
        else
            m_cut.erase(id);
    }

    void post(const std::string& from, const MarbleLink::Packet& packet, bool reliable) {
        if (!m_links.count(from) || m_cut.count(from))
            return;
        sent.push_back({from, packet, reliable});
        m_pending.push_back({from, packet, reliable});
    }

    // A packet from someone the test plays, handed to every peer at once.
    void broadcast(const std::string& from, const MarbleLink::Packet& packet) {
        for (const auto& [id, link] : m_links)
            if (id != from)
                link->inject(from, packet);
    }

    // Hands every held packet to every other peer still in the room.
    void deliver() {
        std::deque<Sent> now;
        now.swap(m_pending);
        for (const Sent& item : now) {
            for (const auto& [id, link] : m_links) {
                if (id == item.from || m_cut.count(id))
                    continue;
                if (!item.reliable && std::uniform_real_distribution<double>(0, 1)(m_coin) < m_drop)
                    continue;
                link->inject(item.from, item.packet);
            }
        }
    }

    std::vector<Sent> sent;

private:
    std::map<std::string, RelayLink*> m_links;
    std::vector<std::string> m_roster;
    std::deque<Sent> m_pending;
    std::set<std::string> m_cut;
    double m_drop = 0;
    std::mt19937_64 m_coin;
};

inline void RelayLink::send(const Packet& packet, bool reliable) {
    if (!m_closed)
        m_relay.post(m_id, packet, reliable);
}

} // namespace belmiq::conquest_test
