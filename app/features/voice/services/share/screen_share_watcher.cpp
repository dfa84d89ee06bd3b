/*
 * Watches one member's screen share from the viewer's side and tells both the local view and the
 * sharer how it arrives. A periodic timer runs sample(), which first calls follow() to settle
 * which track is current, then reads the receiver's statistics, turns them into a status through
 * the tracker and passes that to the reporter. The tracker and the last frame count hold the
 * previous reading, so they are cleared whenever the track changes. Reports leave through send(),
 * which spawns a coroutine tied to the room instead of to the watcher.
 */
#include "features/voice/services/share/screen_share_watcher.h"

#include "core/livekit/room_client.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/voice/services/share/screen_share_announcement.h"
#include "features/voice/services/share/screen_share_session.h"
#include "rtcweave/rtp_handles.h"

#include <QSize>

namespace belmiq {

ScreenShareWatcher::ScreenShareWatcher(RoomClient* room, QString sharerIdentity,
                                       std::optional<QString> trackSid,
                                       std::function<std::optional<QSize>()> pictureSize, Clock* clock,
                                       QObject* parent)
    : QObject(parent)
    , _room(room)
    , _sharer(std::move(sharerIdentity))
    , _trackSid(std::move(trackSid))
    , _pictureSize(std::move(pictureSize))
    , _reporter([this](const QString& topic, const QByteArray& payload) { send(topic, payload); })
    , _clock(clock ? *clock : Clock::instance()) {
    _timer = _clock.periodic(kSampleMs, this,
                             [this] { spawn(sample(), this, QStringLiteral("sampling a watched share")); });
}

ScreenShareWatcher::~ScreenShareWatcher() {
    _clock.cancel(_timer);
    // Runs in the destructor's body, while the members that send() reads, the room pointer and the
    // sharer, still exist.
    _reporter.finish();
}

namespace {

// Takes copies of everything it needs and no watcher, so a report handed over while the watcher is
// being destroyed can still be sent.
QCoro::Task<> sendToSharer(QPointer<RoomClient> room, QByteArray payload, QString topic, QString sharer) {
    if (!room)
        co_return;
    std::optional<QString> failure;
    try {
        const QStringList to{sharer};
        co_await room->publishData(payload, true, topic, to);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure)
        debugPrint(QString::fromLatin1("[ScreenShare] viewer ") + topic + QString::fromLatin1(" not sent: ") +
                   *failure);
}

} // namespace

void ScreenShareWatcher::send(const QString& topic, const QByteArray& payload) {
    RoomClient* room = _room.data();
    if (!room)
        return;
    spawn(sendToSharer(room, payload, topic, _sharer), room, QStringLiteral("reporting to the sharer"));
}

std::optional<QString> ScreenShareWatcher::arrivedShareSid(const RoomClient& room) const {
    const RoomParticipant* sharer = room.remoteParticipant(_sharer);
    const RoomTrackPublication* share = sharer ? sharer->track(RoomTrackSource::screenShare) : nullptr;
    if (!share || !ScreenShareSession::shareStream(room, _sharer, share->sid, nullptr))
        return std::nullopt;
    return share->sid;
}

// Compares the share that has arrived with the one followed. Two equal sids return true, none on
// both sides returns false, and a difference starts the measuring afresh.
bool ScreenShareWatcher::follow(const RoomClient& room) {
    const std::optional<QString> current = arrivedShareSid(room);
    if (current == _trackSid)
        return current.has_value();
    // The old track's summary goes to the sharer when the next one is first sampled; while there
    // is none it is kept.
    if (current)
        _reporter.finish();
    _trackSid = current;
    // Byte and frame counters belong to one track; kept across a change, the first reading of the
    // new track would be measured against the old track's totals.
    _tracker = {};
    _lastFrames.reset();
    if (_status) {
        _status.reset();
        emit statusChanged();
    }
    emit trackChanged();
    return current.has_value();
}

QCoro::Task<> ScreenShareWatcher::sample() {
    QPointer<ScreenShareWatcher> self(this);
    RoomClient* room = _room.data();
    if (!room || !follow(*room))
        co_return;
    // A copy, because another sample may change _trackSid during the wait; the check after it then
    // drops these figures as those of an old track.
    const QString sid = *_trackSid;
    const QList<rtcweave::StatsReport> reports = co_await room->receivedTrackStats(_sharer, sid);
    if (!self || !_room || _trackSid != sid)
        co_return;
    // The share's video as its receiver has it (a camera of the sharer's has a receiver of its own).
    const rtcweave::StatsReport* inbound = nullptr;
    for (const rtcweave::StatsReport& report : reports)
        if (report.type == u"inbound-rtp" &&
            report.values.value(QStringLiteral("kind")).toString() == u"video") {
            // Points into `reports`, which lives in this frame until the coroutine ends.
            inbound = &report;
            break;
        }
    // Counts answered requests for the current track, including those that held no video report.
    ++_samples;
    // Without the receiver's report there is nothing to tell: no figures are made up as 0.
    if (!inbound)
        co_return;
    const QVariantMap& values = inbound->values;
    const auto number = [&](const char* key) {
        return screenShareLenientNumber(values.value(QLatin1String(key)));
    };
    const std::optional<ScreenShareViewerFlow> flow = ScreenShareViewerFlow::fromReportValues(values);
    QSize size(int(number("frameWidth").value_or(0)), int(number("frameHeight").value_or(0)));
    if (_pictureSize)
        if (const std::optional<QSize> shown = _pictureSize())
            size = *shown;
    // Without a reported rate, the frames decoded over the second.
    double fps = number("framesPerSecond").value_or(-1);
    const double frames = number("framesDecoded").value_or(0);
    // Example: 300 frames at the last sample and 330 now give 30 * 1000 / 1000 = 30 fps. A counter
    // that went backwards is held at 0, and the first sample of a track, with nothing to compare
    // against, gives 0 too.
    if (fps < 0)
        fps = _lastFrames ? std::max(0.0, frames - *_lastFrames) * 1000.0 / kSampleMs : 0;
    _lastFrames = frames;
    QList<ScreenShareLayerInfo> layers;
    std::optional<int> declaredWidth, declaredHeight;
    if (const RoomParticipant* sharer = room->remoteParticipant(_sharer))
        if (const auto announced = ScreenShareAnnouncement::parse(
                sharer->attribute(QString::fromLatin1(kScreenShareAttribute)))) {
            layers = announced->layers;
            declaredWidth = announced->top().width;
            declaredHeight = announced->top().height;
        }
    // Without a readable announcement the layers are empty and the declared size is none. The last
    // argument is none because this watcher has no counters from the renderer.
    _status = _tracker.next(number("bytesReceived").value_or(0), flow, fps, size.width(), size.height(),
                            layers, declaredWidth, declaredHeight, std::nullopt);
    if (_status)
        _reporter.add(*_status);
    // Emitted also when the tracker gave no status, so listeners learn that the earlier one has
    // gone.
    emit statusChanged();
}

} // namespace belmiq
