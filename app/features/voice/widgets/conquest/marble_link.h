#pragma once

// The kingdom game's packets: one JSON object per data message of the voice room, on a topic
// of its own, to everyone in the room. A session sends and receives only through its link.

#include <QObject>
#include <QPointer>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace belmiq {

class RoomClient;
struct RoomDataPacket;

inline constexpr const char* kMarbleTopic = "belmiq.marbles.v12";
inline constexpr int kMarbleProtocol = 12;

class MarbleLink {
public:
    using Packet = nlohmann::ordered_json;
    using Handler = std::function<void(const std::string& sender, const Packet& packet)>;

    virtual ~MarbleLink() = default;

    virtual std::string selfId() const = 0;
    virtual void setOnMessage(Handler handler) { m_onMessage = std::move(handler); }
    // Never fails towards the caller; a packet that cannot go out is lost.
    virtual void send(const Packet& packet, bool reliable) = 0;
    virtual void close() = 0;

    // Set by the session's owner: the room went away.
    std::function<void()> onClosed;

protected:
    void deliver(const std::string& sender, const Packet& packet) {
        if (m_onMessage)
            m_onMessage(sender, packet);
    }

private:
    Handler m_onMessage;
};

// Over the connected voice room.
class LiveKitMarbleLink : public MarbleLink {
public:
    explicit LiveKitMarbleLink(RoomClient* room);
    ~LiveKitMarbleLink() override;

    std::string selfId() const override;
    void send(const Packet& packet, bool reliable) override;
    void close() override;

    // The room's data message, as the room delivers it; other topics are left alone.
    void receive(const RoomDataPacket& data);

private:
    QPointer<RoomClient> m_room;
    QObject* m_events = nullptr; // owns the room connections; deleted by close()
};

// Play alone: sends nothing and never receives.
class OfflineMarbleLink : public MarbleLink {
public:
    explicit OfflineMarbleLink(std::function<std::string()> selfId)
        : m_selfId(std::move(selfId)) {}

    std::string selfId() const override { return m_selfId ? m_selfId() : std::string(); }
    void setOnMessage(Handler) override {}
    void send(const Packet&, bool) override {}
    void close() override {}

private:
    std::function<std::string()> m_selfId;
};

} // namespace belmiq
