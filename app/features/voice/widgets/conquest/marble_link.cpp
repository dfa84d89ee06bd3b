/*
 * Carries the session's packets as JSON text over the voice room's data messages, and drops
 * incoming data that is on another topic, has no sender or is not an object.
 */
#include "features/voice/widgets/conquest/marble_link.h"

#include "core/livekit/room_client.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

namespace belmiq {

namespace {

// Room and payload are taken by value because the coroutine can outlive the send call; an
// exception ends here as a log line.
QCoro::Task<> publishMarblePacket(QPointer<RoomClient> room, QByteArray payload, bool reliable) {
    try {
        if (room)
            co_await room->publishData(std::move(payload), reliable, QString::fromLatin1(kMarbleTopic));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[MarbleKingdom] send failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

LiveKitMarbleLink::LiveKitMarbleLink(RoomClient* room)
    : m_room(room)
    , m_events(new QObject()) {
    // m_events is the context of both connections, so deleting it in close cuts them before the
    // captured this can dangle.
    QObject::connect(room, &RoomClient::dataReceived, m_events,
                     [this](const RoomDataPacket& data) { receive(data); });
    QObject::connect(room, &RoomClient::disconnected, m_events, [this](RoomDisconnectReason) {
        if (onClosed)
            onClosed();
    });
}

LiveKitMarbleLink::~LiveKitMarbleLink() {
    close();
}

std::string LiveKitMarbleLink::selfId() const {
    return m_room ? m_room->localParticipant().identity.toStdString() : std::string();
}

void LiveKitMarbleLink::send(const Packet& packet, bool reliable) {
    if (!m_room || m_room->localParticipant().identity.isEmpty() ||
        m_room->state() != RoomConnectionState::connected)
        return;
    QByteArray payload = QByteArray::fromStdString(packet.dump());
    spawn(publishMarblePacket(m_room, std::move(payload), reliable), m_room,
          QStringLiteral("sending a marble packet"));
}

// Can run twice, as the destructor calls it again: deleting null does nothing, and receive ignores
// data once m_events is null.
void LiveKitMarbleLink::close() {
    delete m_events;
    m_events = nullptr;
}

void LiveKitMarbleLink::receive(const RoomDataPacket& data) {
    if (!m_events || data.topic != QLatin1String(kMarbleTopic) || data.senderIdentity.isEmpty())
        return;
    // The parser refuses malformed UTF-8 inside strings; anything but an object is not ours.
    Packet packet = Packet::parse(data.payload.constBegin(), data.payload.constEnd(), nullptr, false);
    // With exceptions off, a failed parse yields a discarded value, which fails this test too.
    if (!packet.is_object())
        return;
    deliver(data.senderIdentity.toStdString(), packet);
}

} // namespace belmiq
