/*
 * Samples the statistics of the share media this client receives and writes them to the share log.
 * Two periodic timers drive it: one tick reads the last received share sound, the other walks the
 * received share videos. Both list the received tracks, wait for a track's first inbound-rtp
 * report and hand it to a log object that may return a line. The ticks are coroutines spawned from
 * the timers, so they hold a guarded pointer to this object and test it after each wait before
 * touching a member.
 */
#include "features/voice/services/share/screen_share_watch_logs.h"

#include "core/livekit/room_client.h"
#include "core/livekit/screen_share_log.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "rtcweave/rtp_handles.h"

namespace belmiq {

ScreenShareWatchLogs::ScreenShareWatchLogs(RoomClient* room, Clock* clock, QObject* parent)
    : QObject(parent)
    , _room(room)
    , _clock(clock ? *clock : Clock::instance()) {
    // With the log off both timer ids keep their initial 0, which is also how running() tells that
    // nothing is being sampled.
    if (!screenShareLogEnabled())
        return;
    _soundTimer = _clock.periodic(kSoundIntervalMs, this, [this] {
        spawn(soundTick(), this, QStringLiteral("sampling the received share sound"));
    });
    _videoTimer = _clock.periodic(kVideoIntervalMs, this, [this] {
        spawn(videoTick(), this, QStringLiteral("sampling the received share video"));
    });
}

ScreenShareWatchLogs::~ScreenShareWatchLogs() {
    _clock.cancel(_soundTimer);
    _clock.cancel(_videoTimer);
}

namespace {

struct ReceivedTrack {
    QString identity;
    QString sid;
};

// The members' publications of `source` whose track this client receives, in the room's order.
QList<ReceivedTrack> receivedTracks(const RoomClient& room, RoomTrackSource source) {
    QList<ReceivedTrack> found;
    for (const RoomParticipant& participant : room.remoteParticipants())
        for (const RoomTrackPublication& track : participant.tracks)
            if (track.source == source && room.remoteTrack(participant.identity, track.sid))
                found.append({participant.identity, track.sid});
    return found;
}

// The values of the first inbound-rtp report of a received track, or none.
QCoro::Task<std::optional<QVariantMap>> inboundOf(RoomClient* room, ReceivedTrack track) {
    // The track is taken by value, so its identity and sid stay in this coroutine's frame while it
    // waits, whatever happens to the list they came from.
    const QList<rtcweave::StatsReport> reports = co_await room->receivedTrackStats(track.identity, track.sid);
    for (const rtcweave::StatsReport& report : reports)
        if (report.type == u"inbound-rtp")
            co_return report.values;
    co_return std::nullopt;
}

} // namespace

// The last share sound received, the one a member hears when several share theirs.
QCoro::Task<> ScreenShareWatchLogs::soundTick() {
    QPointer<ScreenShareWatchLogs> self(this);
    RoomClient* room = _room.data();
    if (!room)
        co_return;
    const QList<ReceivedTrack> sounds = receivedTracks(*room, RoomTrackSource::screenShareAudio);
    if (sounds.isEmpty())
        co_return;
    std::optional<QString> failure;
    std::optional<QVariantMap> inbound;
    try {
        inbound = co_await inboundOf(room, sounds.last());
    } catch (const std::exception& error) {
        // The text is only noted here and logged after the self check below, so a tick whose
        // object went away meanwhile writes nothing.
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        screenShareLog(QStringLiteral("[ShareAudioIn] stats unavailable: ") + *failure);
        co_return;
    }
    if (!inbound)
        co_return;
    if (const std::optional<QString> line = _soundLog.next(InboundAudioSample::fromReportValues(*inbound)))
        screenShareLog(*line);
}

// Every share video received, one after the other through the one log.
QCoro::Task<> ScreenShareWatchLogs::videoTick() {
    QPointer<ScreenShareWatchLogs> self(this);
    RoomClient* room = _room.data();
    if (!room)
        co_return;
    // The list holds copies of identities and sids, so participants may come and go during the
    // waits in the loop without disturbing the iteration.
    const QList<ReceivedTrack> videos = receivedTracks(*room, RoomTrackSource::screenShare);
    for (const ReceivedTrack& video : videos) {
        std::optional<QString> failure;
        std::optional<QVariantMap> inbound;
        try {
            inbound = co_await inboundOf(room, video);
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        // The room is tested again as well, because the next pass uses the raw pointer taken
        // before the wait.
        if (!self || !_room)
            co_return;
        if (failure) {
            screenShareLog(QStringLiteral("[ScreenShare] viewer stats unavailable: ") + *failure);
            continue;
        }
        // A track without a report still goes to the log, with none for both arguments, where the
        // sound's tick returns early.
        const std::optional<ScreenShareViewerFlow> flow =
            inbound ? std::optional(ScreenShareViewerFlow::fromReportValues(*inbound)) : std::nullopt;
        if (const std::optional<QString> line = _videoLog.next(inbound, flow))
            screenShareLog(*line);
    }
}

} // namespace belmiq
