/*
 * Keeps one participant's session in a room: it joins over a signalling connection, brings up the
 * media, mirrors the members and their tracks from the server's responses, and joins anew when
 * signalling or media is lost. connect() and rejoin() both go through attachSignal(), adoptJoin(),
 * startDelivery() and startMedia(), in that order. A new connect(), a disconnect() or a final
 * leave raises _generation, and the coroutines that build a session compare it after their waits
 * to see whether they are still wanted. _published lists what this side sends and survives a loss,
 * so that republish() can send it again.
 */
#include "core/livekit/room_client.h"

#include "core/livekit/room_wait.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "rtcweave/media_device_native.h"

#include <QPointer>
#include <algorithm>
#include <optional>

namespace belmiq {

namespace {

constexpr qint64 kDefaultPingIntervalS = 5;
constexpr qint64 kDefaultPingTimeoutS = 15;

// Doubles from one second: attempt 0 gives 1000 ms, 4 gives 16000, and 5 gives 32000, cut to
// 30000. Capping the shift at 5 keeps a large attempt from overflowing.
qint64 roomRejoinWaitMs(int attempt) {
    return std::min<qint64>(1000LL << std::min(attempt, 5), 30000);
}

// Owns the session until the engine has released its connections.
QCoro::Task<> roomCloseMedia(std::unique_ptr<RoomMediaSession> media) {
    co_await media->close();
}

} // namespace

RoomDisconnectReason roomDisconnectReasonFrom(room::DisconnectReason reason) {
    switch (reason) {
    case room::CLIENT_INITIATED:
        return RoomDisconnectReason::clientInitiated;
    case room::DUPLICATE_IDENTITY:
        return RoomDisconnectReason::duplicateIdentity;
    case room::SERVER_SHUTDOWN:
        return RoomDisconnectReason::serverShutdown;
    case room::PARTICIPANT_REMOVED:
        return RoomDisconnectReason::participantRemoved;
    case room::ROOM_DELETED:
        return RoomDisconnectReason::roomDeleted;
    case room::STATE_MISMATCH:
        return RoomDisconnectReason::stateMismatch;
    case room::JOIN_FAILURE:
        return RoomDisconnectReason::joinFailure;
    case room::SIGNAL_CLOSE:
        return RoomDisconnectReason::signalClose;
    case room::ROOM_CLOSED:
        return RoomDisconnectReason::roomClosed;
    // A reason that is not listed, such as one a newer server adds, still ends the session with a
    // defined value.
    default:
        return RoomDisconnectReason::unknown;
    }
}

QString roomDisconnectReasonName(RoomDisconnectReason reason) {
    switch (reason) {
    case RoomDisconnectReason::unknown:
        return QStringLiteral("unknown");
    case RoomDisconnectReason::clientInitiated:
        return QStringLiteral("clientInitiated");
    case RoomDisconnectReason::duplicateIdentity:
        return QStringLiteral("duplicateIdentity");
    case RoomDisconnectReason::serverShutdown:
        return QStringLiteral("serverShutdown");
    case RoomDisconnectReason::participantRemoved:
        return QStringLiteral("participantRemoved");
    case RoomDisconnectReason::roomDeleted:
        return QStringLiteral("roomDeleted");
    case RoomDisconnectReason::stateMismatch:
        return QStringLiteral("stateMismatch");
    case RoomDisconnectReason::joinFailure:
        return QStringLiteral("joinFailure");
    case RoomDisconnectReason::signalClose:
        return QStringLiteral("signalClose");
    case RoomDisconnectReason::roomClosed:
        return QStringLiteral("roomClosed");
    case RoomDisconnectReason::reconnectAttemptsExhausted:
        return QStringLiteral("reconnectAttemptsExhausted");
    }
    return QStringLiteral("unknown");
}

RoomClient::RoomClient(RoomClientOptions options, QObject* parent) : QObject(parent), _options(options) {}

RoomClient::~RoomClient() {
    // A rejoin in flight must see that it is over before the members it uses go.
    ++_generation;
    stopPings();
    _signal.reset();
    closeMedia();
}

QCoro::Task<> RoomClient::connect(QString url, QString token) {
    // alive turns false when this object is destroyed during a wait. It has to be tested before
    // any member, since even reading _generation would then touch freed memory.
    StillShown alive(this);
    // The new number tells an earlier connect() or rejoin() that is still waiting to stop; the
    // local copy lets this call notice when it is replaced in turn.
    const quint64 generation = ++_generation;
    stopPings();
    _signal.reset();
    // Early media responses belong to the connection just dropped and must not be replayed into
    // the next media session.
    _earlyMedia.clear();
    _url = url;
    _token = token;
    setState(RoomConnectionState::connecting);
    auto signal = std::make_unique<SignalConnection>();
    SignalConnection* raw = signal.get();
    _signal = std::move(signal);
    room::JoinResponse join;
    try {
        join = co_await raw->join(url, token, _options.joinTimeoutMs);
    } catch (...) {
        // Only the call that is still current may touch the signal and the state; a replaced one
        // would tear down its successor. The caller gets the error either way.
        if (alive && _generation == generation) {
            _signal.reset();
            setState(RoomConnectionState::disconnected);
        }
        throw;
    }
    if (!alive || _generation != generation)
        throw RoomConnectError("the connection was replaced");
    // A new connect starts with nothing published, whereas a rejoin keeps the list for
    // republish().
    _published.clear();
    attachSignal(raw);
    adoptJoin(join, false);
    // The handlers are attached and the members adopted before delivery starts, so that an update
    // finds the list it changes.
    raw->startDelivery();
    const bool started = co_await startMedia(join, generation);
    if (!alive || !started)
        throw RoomConnectError("the connection was replaced");
    setState(RoomConnectionState::connected);
}

// Replaces the media session and returns true once it is up and the generation is still current;
// false means that something else has taken over meanwhile. With media switched off it succeeds at
// once without a session, and publishTrack() then refuses.
QCoro::Task<bool> RoomClient::startMedia(room::JoinResponse join, quint64 generation) {
    if (!_options.media)
        co_return true;
    StillShown alive(this);
    closeMedia();
    // Numbers the sessions, so that publishTrack() can tell whether the one it used was replaced
    // while it waited.
    ++_mediaStarts;
    // The session looks up _signal at each send instead of keeping a pointer to it, so a request
    // made after the signal is gone is dropped.
    _media = std::make_unique<RoomMediaSession>([this](const room::SignalRequest& request) {
        if (_signal)
            _signal->send(request);
    });
    RoomMediaSession* media = _media.get();
    media->setAudioPublish(_options.audioDtx, _options.audioRed);

    QObject::connect(media, &RoomMediaSession::dataReceived, this, &RoomClient::dataReceived);
    QObject::connect(media, &RoomMediaSession::remoteTrackAdded, this, &RoomClient::onRemoteTrack);
    // The signalling can stay up while the media path is gone: that is a lost room too.
    QObject::connect(media, &RoomMediaSession::mediaFailed, this, &RoomClient::onSignalLost);
    // Replayed in order of arrival, and only after the signals above are connected, so that a
    // track or a failure they bring is not missed. The exchange empties the list before the first
    // one is handled.
    for (const room::SignalResponse& early : std::exchange(_earlyMedia, {}))
        media->handle(early);
    try {
        co_await media->start(std::move(join), _options.joinTimeoutMs);
    } catch (const RoomConnectError&) {
        if (alive && _generation == generation) {
            // The server must not keep a participant that never got its media.
            abandonSignal();
            closeMedia();
            // In a rejoin the state stays reconnecting, because the loop there may try again; only
            // a first connect ends in disconnected here.
            if (_state == RoomConnectionState::connecting)
                setState(RoomConnectionState::disconnected);
        }
        throw;
    }
    co_return alive && _generation == generation;
}

void RoomClient::onRemoteTrack(const QString& participantSid, const QString& trackSid,
                               const rtcweave::TrackPtr& track) {
    RoomParticipant* participant = participantBySid(participantSid);
    if (!participant) {
        // The media can overtake the participant update that describes its sender.
        _heldTracks.append({participantSid, trackSid, track});
        return;
    }
    // A receiver the server gave a later track (a section a removed one left) carries only that one.
    for (auto it = _remoteTracks.begin(); it != _remoteTracks.end();) {
        if (it.value() == track) {
            _trackSerials.remove(it.key());
            it = _remoteTracks.erase(it);
        } else {
            ++it;
        }
    }
    // The key joins identity and track sid, as in "guest|T1". The serial grows with each arrival,
    // so a track that comes again under the same key still gets a new number.
    _trackSerials.insert(participant->identity + u'|' + trackSid, ++_nextTrackSerial);
    _remoteTracks.insert(participant->identity + u'|' + trackSid, track);
    emit trackSubscribed(participant->identity, trackSid, track);
    emit changed();
}

void RoomClient::deliverHeldTracks(const RoomParticipant& participant) {
    QList<HeldTrack> waiting;
    for (HeldTrack& held : _heldTracks)
        if (held.participantSid == participant.sid)
            waiting.append(std::move(held));
    _heldTracks.removeIf([&](const HeldTrack& held) { return held.participantSid == participant.sid; });
    // Passed on from a separate list, since onRemoteTrack() can append to _heldTracks and emits
    // signals, either of which could disturb a loop running over the member.
    for (const HeldTrack& held : waiting)
        onRemoteTrack(held.participantSid, held.trackSid, held.track);
}

void RoomClient::abandonSignal() {
    stopPings();
    if (!_signal)
        return;
    room::SignalRequest request;
    request.mutable_leave()->set_reason(room::CLIENT_INITIATED);
    request.mutable_leave()->set_action(room::LeaveRequest::DISCONNECT);
    _signal->send(request);
    _signal->close();
    // release() empties _signal at once, while the object is deleted later by the event loop, so
    // that a handler of its own still on the stack can return first.
    _signal.release()->deleteLater();
}

void RoomClient::closeMedia() {
    // These tables describe tracks of the session that is going, so they are emptied even when
    // there is no session left to close.
    _heldTracks.clear();
    _trackSerials.clear();
    _remoteTracks.clear();
    // The session moves into the coroutine, so _media is null right away and a new session can
    // start while the old connections are still being released. The closing needs nothing of this
    // object and can outlast it.
    if (_media)
        spawn(roomCloseMedia(std::move(_media)), nullptr, QStringLiteral("closing the room's media"));
}

QCoro::Task<RoomTrackPublication> RoomClient::publishTrack(rtcweave::TrackPtr track,
                                                           rtcweave::StreamPtr stream, RoomTrackSource source,
                                                           QString name, RoomPublishOptions options) {
    StillShown alive(this);
    // A publish that meets a rejoin goes to the connection the rejoin makes, once: a share or a
    // camera started during a blip the user may not even see is not lost to it. (The rejoin
    // publishes again only what was published before it began.)
    for (bool again = false;; again = true) {
        if (_state == RoomConnectionState::reconnecting)
            co_await roomWaitFor(
                this, &RoomClient::stateChanged,
                [this] { return _state != RoomConnectionState::reconnecting; }, _options.publishTimeoutMs);
        if (!alive)
            throw RoomConnectError("the room was closed");
        if (!_media || _state != RoomConnectionState::connected)
            throw RoomConnectError("the room is not connected");
        // Compared after the wait: another number means that the session was replaced in the
        // meantime, whether the publish succeeded or failed.
        const quint64 mediaStart = _mediaStarts;
        std::optional<room::TrackInfo> info;
        // A failure is kept instead of being passed on at once, because it does not count if the
        // session was replaced and the publish is to be tried again.
        std::optional<RoomConnectError> failure;
        try {
            // A track that is disabled when it is published is announced to the server as muted.
            info = co_await _media->publishTrack(track, stream, source, name, !track->enabled(),
                                                 _options.publishTimeoutMs, options);
        } catch (const RoomConnectError& error) {
            failure = error;
        }
        if (!alive)
            throw RoomConnectError("the room was closed");
        // On the first pass a replaced session sends the loop round even after a success, since
        // that success belonged to the old connection. On the second pass the result stands, so at
        // most two publishes are made.
        if (_mediaStarts != mediaStart && !again)
            continue;
        if (failure)
            throw *failure;
        // Recorded only after a success, with the sid the server gave. Muting, unpublishing,
        // replacing and republishing all work from this list.
        _published.append({track, stream, source, name, !track->enabled(),
                           QString::fromStdString(info->sid()), std::move(options)});
        co_return RoomTrackPublication::fromInfo(*info);
    }
}

QCoro::Task<bool> RoomClient::unpublishTrack(RoomTrackSource source) {
    StillShown alive(this);
    const auto it =
        std::find_if(_published.begin(), _published.end(),
                     [source](const LocalPublication& publication) { return publication.source == source; });
    if (it == _published.end())
        co_return false;
    // Copied because erase() invalidates the iterator. The entry goes before the wait below, so
    // that a rejoin starting meanwhile does not publish the track again.
    const LocalPublication gone = *it;
    _published.erase(it);
    _local.tracks.removeIf([&](const RoomTrackPublication& track) { return track.sid == gone.sid; });
    if (_media)
        co_await _media->unpublishTrack(gone.track);
    // False here means that the client was destroyed during the wait; without a media session the
    // removal still reports true.
    co_return bool(alive);
}

QCoro::Task<rtcweave::SenderPtr> RoomClient::publishedSender(RoomTrackSource source) {
    const rtcweave::TrackPtr track = publishedTrack(source);
    // A null sender stands for both cases, no media session and nothing published from this
    // source.
    if (!_media || !track)
        co_return rtcweave::SenderPtr();
    rtcweave::SenderPtr sender = co_await _media->senderOf(track);
    co_return sender;
}

QCoro::Task<bool> RoomClient::replacePublishedTrack(RoomTrackSource source, rtcweave::TrackPtr track,
                                                    rtcweave::StreamPtr stream) {
    StillShown alive(this);
    const rtcweave::TrackPtr sent = publishedTrack(source);
    const rtcweave::SenderPtr sender = co_await publishedSender(source);
    if (!alive)
        throw RoomConnectError("the room was closed");
    if (!sender)
        co_return false;
    // The sender stays and only its track changes, which WebRTC allows without a new offer; the
    // publication keeps its sid.
    co_await sender->replaceTrack(track);
    if (!alive)
        throw RoomConnectError("the room was closed");
    // Looks for the old track and not for the source, because the publication may have been
    // removed or made anew during the waits. Without this update a later rejoin would publish the
    // old track again.
    for (LocalPublication& publication : _published)
        if (publication.track == sent) {
            publication.track = track;
            publication.stream = stream;
        }
    co_return true;
}

QCoro::Task<QList<rtcweave::StatsReport>> RoomClient::receivedTrackStats(QString identity, QString trackSid) {
    StillShown alive(this);
    const rtcweave::TrackPtr track = remoteTrack(identity, trackSid);
    if (!_media || !track)
        co_return QList<rtcweave::StatsReport>();
    const rtcweave::ReceiverPtr receiver = co_await _media->receiverOf(track);
    // A missing receiver gives an empty list, just as an unknown track does above, so the caller
    // cannot tell the two apart.
    if (!alive || !receiver)
        co_return QList<rtcweave::StatsReport>();
    QList<rtcweave::StatsReport> reports = co_await receiver->getStats();
    co_return reports;
}

rtcweave::TrackPtr RoomClient::publishedTrack(RoomTrackSource source) const {
    for (const LocalPublication& publication : _published)
        if (publication.source == source)
            return publication.track;
    return nullptr;
}

void RoomClient::setTrackMuted(RoomTrackSource source, bool muted) {
    for (LocalPublication& publication : _published) {
        if (publication.source != source)
            continue;
        // The flag is recorded even when there is no signal to tell the server with, because
        // republish() passes it on when the track is published again.
        publication.muted = muted;
        publication.track->setEnabled(!muted);
        if (_signal) {
            room::SignalRequest request;
            request.mutable_mute()->set_sid(publication.sid.toStdString());
            request.mutable_mute()->set_muted(muted);
            _signal->send(request);
        }
    }
}

void RoomClient::subscribeVideoAt(const QString& trackSid, QSize shown) {
    if (!_signal)
        return;
    room::SignalRequest request;
    room::UpdateTrackSettings* settings = request.mutable_track_setting();
    settings->add_track_sids(trackSid.toStdString());
    // Negative sizes are raised to 0 before the unsigned cast: a default QSize is -1 by -1 and
    // would otherwise be sent as 4294967295 in each direction.
    settings->set_width(quint32(std::max(0, shown.width())));
    settings->set_height(quint32(std::max(0, shown.height())));
    _signal->send(request);
}

VideoShownReport RoomClient::shownSizeReport(const QString& trackSid) {
    // The returned callback may be kept longer than the client lives; the weak pointer turns a
    // late report into nothing.
    return [room = QPointer<RoomClient>(this), trackSid](const QObject* view, QSize shown) {
        if (room)
            room->_shownSizes.show(trackSid, view, shown);
    };
}

rtcweave::TrackPtr RoomClient::cameraTrack() const {
    for (const LocalPublication& publication : _published)
        if (publication.source == RoomTrackSource::camera)
            return publication.track;
    return nullptr;
}

rtcweave::StreamPtr RoomClient::cameraStream() const {
    for (const LocalPublication& publication : _published)
        if (publication.source == RoomTrackSource::camera)
            return publication.stream;
    return nullptr;
}

QCoro::Task<> RoomClient::setCameraEnabled(bool enabled, QVariantMap constraints) {
    StillShown alive(this);
    // A camera that is already published is only muted or unmuted, and the constraints have no
    // effect then. Capturing and publishing happen just when none is published yet.
    if (cameraTrack()) {
        setTrackMuted(RoomTrackSource::camera, !enabled);
        co_return;
    }
    if (!enabled)
        co_return;
    // Without constraints the video entry is plain true, which asks for any camera picture; an
    // empty map is not passed on.
    const QVariantMap wanted{
        {QStringLiteral("audio"), false},
        {QStringLiteral("video"), constraints.isEmpty() ? QVariant(true) : QVariant(constraints)}};
    const rtcweave::StreamPtr stream = co_await rtcweave::MediaDeviceNative::instance().getUserMedia(wanted);
    if (!stream || stream->videoTracks.isEmpty())
        throw RoomConnectError("the camera gave no picture");
    if (!alive)
        co_return;
    std::exception_ptr failure;
    const RoomPublishOptions cameraOptions{.videoMaxBitrate = _options.cameraMaxBitrate};
    try {
        co_await publishTrack(stream->videoTracks.first(), stream, RoomTrackSource::camera,
                              QStringLiteral("camera"), cameraOptions);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on only locals are used, because a failed publish can also mean that the client
    // was destroyed while it waited.
    if (failure) {
        // A camera that could not be published must not keep capturing.
        spawn(stream->videoTracks.first()->stop(), nullptr, QStringLiteral("stopping an unpublished camera"));
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> RoomClient::publishData(QByteArray payload, bool reliable, QString topic, QStringList destinations) {
    // Data does not wait for a rejoin to end as publishTrack() does: while reconnecting, the call
    // fails at once.
    if (!_media || _state != RoomConnectionState::connected)
        throw RoomConnectError("the room is not connected");
    co_await _media->publishData(std::move(payload), reliable, std::move(topic), std::move(destinations),
                                 _local.identity);
}

QCoro::Task<> RoomClient::republish(quint64 generation) {
    StillShown alive(this);
    // The list is emptied first and refilled with each success, so a track that fails here drops
    // out and is not tried again at the next rejoin.
    QList<LocalPublication> previous = std::exchange(_published, {});
    for (LocalPublication& publication : previous) {
        try {
            const room::TrackInfo info = co_await _media->publishTrack(
                publication.track, publication.stream, publication.source, publication.name,
                publication.muted, _options.publishTimeoutMs, publication.options);
            if (!alive || _generation != generation)
                co_return;
            // The new publish has its own sid; the old one would no longer match the server's mute
            // and unpublish messages.
            publication.sid = QString::fromStdString(info.sid());
            _published.append(publication);
        } catch (const RoomConnectError& error) {
            if (!alive || _generation != generation)
                co_return;
            debugPrint(QStringLiteral("[room] publishing a track again failed: ") + errorText(error));
        }
    }
}

void RoomClient::disconnect() {
    ++_generation;
    stopPings();
    if (_signal) {
        room::SignalRequest request;
        request.mutable_leave()->set_reason(room::CLIENT_INITIATED);
        request.mutable_leave()->set_action(room::LeaveRequest::DISCONNECT);
        _signal->send(request);
        _signal->close();
        _signal.reset();
    }
    closeMedia();
    _published.clear();
    // A call on a client that is already disconnected stays silent, so disconnected is not emitted
    // a second time.
    if (_state != RoomConnectionState::disconnected)
        end(RoomDisconnectReason::clientInitiated);
}

const RoomParticipant* RoomClient::remoteParticipant(const QString& identity) const {
    const auto found = std::find_if(_remote.begin(), _remote.end(),
                                    [&](const RoomParticipant& p) { return p.identity == identity; });
    // The pointer leads into _remote and holds only until that list next changes.
    return found == _remote.end() ? nullptr : &*found;
}

void RoomClient::setAttributes(const QList<std::pair<QString, QString>>& attributes) {
    if (!_signal)
        return;
    room::SignalRequest request;
    auto* update = request.mutable_update_metadata();
    // The request carries name and metadata beside the attributes, so the present values go along
    // unchanged.
    update->set_metadata(_local.metadata.toStdString());
    update->set_name(_local.name.toStdString());
    QStringList keys;
    for (const auto& [key, value] : attributes) {
        (*update->mutable_attributes())[key.toStdString()] = value.toStdString();
        keys.append(key);
    }
    // Zero is no id to the server: the numbers start at one and skip it when they wrap.
    if (++_lastRequestId == 0)
        ++_lastRequestId;
    update->set_request_id(_lastRequestId);
    // Only the keys are kept, to name them if the server refuses. _local is not changed here.
    _pendingAttributes.insert(_lastRequestId, keys);
    _signal->send(request);
}

void RoomClient::onRequestResponse(const room::RequestResponse& response) {
    const auto pending = _pendingAttributes.constFind(response.request_id());
    if (pending == _pendingAttributes.cend())
        return;
    // Copied before the erase, which invalidates the iterator. The entry goes whatever the answer
    // is, so the map holds only requests still unanswered.
    const QStringList keys = *pending;
    _pendingAttributes.erase(pending);
    if (response.reason() == room::RequestResponse::OK)
        return;
    const QString message = QString::fromStdString(response.message());
    debugPrint(QStringLiteral("[room] the server refused the attributes %1: %2")
                   .arg(keys.join(QStringLiteral(", ")), message));
}

void RoomClient::attachSignal(SignalConnection* signal) {
    // A connection that is gone answers nothing more.
    _pendingAttributes.clear();
    QObject::connect(signal, &SignalConnection::responseReceived, this, &RoomClient::onResponse);
    QObject::connect(signal, &SignalConnection::closed, this,
                     [this] { onSignalLost(QStringLiteral("the signalling connection closed")); });
}

void RoomClient::adoptJoin(const room::JoinResponse& join, bool rejoin) {
    _alternativeUrl = QString::fromStdString(join.alternative_url());
    adoptRoom(join.room(), join.participant(), join.other_participants(), rejoin);
    startPings(join);
    emit changed();
}

void RoomClient::adoptRoom(const room::Room& joined, const room::ParticipantInfo& local,
                           const google::protobuf::RepeatedPtrField<room::ParticipantInfo>& others,
                           bool rejoin) {
    _roomName = QString::fromStdString(joined.name());
    _roomMetadata = QString::fromStdString(joined.metadata());
    _recording = joined.active_recording();
    _local = RoomParticipant::fromInfo(local);
    // One participant per identity: a server that has not yet finished with a member's earlier
    // connection lists it beside the member's new one, and announces its end later, if at all.
    QList<RoomParticipant> fresh;
    for (const room::ParticipantInfo& info : others) {
        RoomParticipant participant = RoomParticipant::fromInfo(info);
        // With two entries of one identity, joined at 100 and at 160, the one from 160 stays
        // whichever is listed first, and it takes the place of the first. Equal times favour the
        // entry listed later.
        const auto same = std::find_if(fresh.begin(), fresh.end(), [&](const RoomParticipant& p) {
            return p.identity == participant.identity;
        });
        if (same == fresh.end())
            fresh.append(std::move(participant));
        else if (participant.joinedAt >= same->joinedAt)
            *same = std::move(participant);
    }
    if (rejoin) {
        // Who left or came while the room was away is told as if it happened now.
        const QList<RoomParticipant> before = std::exchange(_remote, {});
        // _remote is empty while those who left are announced, and is then filled one participant
        // at a time, each before its signals, so a slot finds the member it is told about.
        for (const RoomParticipant& old : before)
            if (std::none_of(fresh.begin(), fresh.end(),
                             [&](const RoomParticipant& p) { return p.identity == old.identity; })) {
                for (const RoomTrackPublication& track : old.tracks)
                    _remoteTracks.remove(old.identity + u'|' + track.sid);
                emit participantDisconnected(old);
            }
        for (const RoomParticipant& participant : fresh) {
            // Matched by identity and not by sid, since a member that reconnected meanwhile comes
            // with a new sid and should not be announced as a newcomer.
            const auto old = std::find_if(before.begin(), before.end(),
                                          [&](const RoomParticipant& p) { return p.identity == participant.identity; });
            _remote.append(participant);
            if (old == before.end())
                emit participantConnected(participant);
            else
                announceTrackChanges(*old, participant);
        }
    } else {
        // On a first join the members are taken over without a signal for each; adoptJoin() emits
        // changed() once for them all.
        _remote = fresh;
    }
}

void RoomClient::onResponse(const room::SignalResponse& response) {
    // Any response counts as a sign of life, not just the answer to a ping; the ping timer
    // measures the silence from this moment.
    _lastHeardMs = Clock::instance().monotonicMs();
    switch (response.message_case()) {
    case room::SignalResponse::kUpdate:
        for (const room::ParticipantInfo& info : response.update().participants())
            onParticipantUpdate(info);
        emit changed();
        break;
    case room::SignalResponse::kSpeakersChanged:
        onSpeakers(response.speakers_changed());
        break;
    case room::SignalResponse::kConnectionQuality:
        onConnectionQuality(response.connection_quality());
        break;
    case room::SignalResponse::kRefreshToken:
        // Used by the next rejoin; never written anywhere.
        _token = QString::fromStdString(response.refresh_token());
        break;
    case room::SignalResponse::kLeave:
        onServerLeave(response.leave());
        break;
    case room::SignalResponse::kRoomUpdate:
        _roomMetadata = QString::fromStdString(response.room_update().room().metadata());
        _recording = response.room_update().room().active_recording();
        emit changed();
        break;
    case room::SignalResponse::kMute:
        onServerMute(response.mute());
        break;
    case room::SignalResponse::kTrackUnpublished:
        onServerUnpublish(QString::fromStdString(response.track_unpublished().track_sid()));
        break;
    case room::SignalResponse::kRequestResponse:
        onRequestResponse(response.request_response());
        break;
    case room::SignalResponse::kStreamStateUpdate:
        for (const room::StreamStateInfo& state : response.stream_state_update().stream_states())
            updateRemoteTrack(state.participant_sid(), state.track_sid(), [&](RoomTrackPublication& track) {
                track.paused = state.state() == room::PAUSED;
            });
        break;
    case room::SignalResponse::kSubscriptionPermissionUpdate: {
        const room::SubscriptionPermissionUpdate& permission = response.subscription_permission_update();
        updateRemoteTrack(permission.participant_sid(), permission.track_sid(),
                          [&](RoomTrackPublication& track) { track.allowed = permission.allowed(); });
        break;
    }
    case room::SignalResponse::kSubscriptionResponse:
        // The server cannot send the track (its codec, or the track is gone): it never arrives.
        debugPrint(
            QStringLiteral("[room] the server cannot send track ") +
            QString::fromStdString(response.subscription_response().track_sid()) + QStringLiteral(": ") +
            QString::fromStdString(room::SubscriptionError_Name(response.subscription_response().err())));
        break;
    case room::SignalResponse::kSubscribedQualityUpdate:
        // Which layers of a published video someone watches; a video sent in one layer sends it
        // whatever the answer (the layers are the simulcast sender's to pause).
        break;
    case room::SignalResponse::kRoomMoved:
        onRoomMoved(response.room_moved());
        break;
    case room::SignalResponse::kAnswer:
    case room::SignalResponse::kOffer:
    case room::SignalResponse::kTrickle:
    case room::SignalResponse::kTrackPublished:
        // A server offers the subscriber right after the join, before the connections are
        // made: what comes that early waits for them.
        if (_media)
            _media->handle(response);
        else if (_options.media)
            _earlyMedia.append(response);
        break;
    // Other kinds need nothing beyond the time noted above.
    default:
        break;
    }
}

// Applies the change to a track of another participant and then emits changed().
// participantBySid() can also return the local participant, which is left out here. An unknown
// participant or track is ignored, and no entry is made for it.
void RoomClient::updateRemoteTrack(const std::string& participantSid, const std::string& trackSid,
                                   const std::function<void(RoomTrackPublication&)>& change) {
    RoomParticipant* participant = participantBySid(QString::fromStdString(participantSid));
    RoomTrackPublication* track = participant && participant != &_local
                                      ? participant->trackBySid(QString::fromStdString(trackSid))
                                      : nullptr;
    if (!track)
        return;
    change(*track);
    emit changed();
}

// The server moved the session to another room: the connections stay, the room, its members
// and the token (for a later rejoin) are the new room's.
void RoomClient::onRoomMoved(const room::RoomMovedResponse& moved) {
    debugPrint(QStringLiteral("[room] moved to another room"));
    // An empty token leaves the present one in place, so that a later rejoin still has one to join
    // with.
    if (!moved.token().empty())
        _token = QString::fromStdString(moved.token());
    // Passing true compares the new room's members with the old room's: those left behind are
    // announced as disconnected and the new ones as connected, while an identity found in both
    // only has its track changes told.
    adoptRoom(moved.room(), moved.participant(), moved.other_participants(), true);
    emit changed();
}

// A moderator or the server muted (or unmuted) one of the tracks this participant sends.
void RoomClient::onServerMute(const room::MuteTrackRequest& mute) {
    const QString sid = QString::fromStdString(mute.sid());
    // The track is kept in two lists: _published steers what is sent and sent again, _local.tracks
    // is what the room shows. Both have to follow. Unlike in setTrackMuted(), no request goes
    // back, as the server already knows.
    for (LocalPublication& publication : _published) {
        if (publication.sid != sid)
            continue;
        publication.muted = mute.muted();
        publication.track->setEnabled(!mute.muted());
    }
    for (RoomTrackPublication& track : _local.tracks) {
        if (track.sid != sid)
            continue;
        track.muted = mute.muted();
        emit trackMuted(_local.identity, track);
    }
    emit changed();
}

// The server took one of this participant's tracks away: it is not sent, nor published again,
// and its section is renegotiated away as a stop of the user's own would be, so that the
// connection does not go on offering media the room no longer has.
void RoomClient::onServerUnpublish(const QString& sid) {
    const auto published =
        std::find_if(_published.begin(), _published.end(),
                     [&](const LocalPublication& publication) { return publication.sid == sid; });
    if (published != _published.end()) {
        // Held in a pointer of its own, because the publication that also holds the track is
        // erased before the media session is asked to remove it.
        const rtcweave::TrackPtr track = published->track;
        track->setEnabled(false);
        _published.erase(published);
        if (_media)
            spawn(_media->unpublishTrack(track), this,
                  QStringLiteral("renegotiating a track the server took away"));
    }
    const auto found = std::find_if(_local.tracks.begin(), _local.tracks.end(),
                                    [&](const RoomTrackPublication& track) { return track.sid == sid; });
    // unpublishTrack() takes a track out of both lists itself, so a message from the server that
    // comes after it changes nothing and emits nothing.
    if (found == _local.tracks.end())
        return;
    const RoomTrackPublication gone = *found;
    _local.tracks.erase(found);
    emit trackUnpublished(_local.identity, gone);
    emit changed();
}

void RoomClient::onParticipantUpdate(const room::ParticipantInfo& info) {
    const QString identity = QString::fromStdString(info.identity());
    if (QString::fromStdString(info.sid()) == _local.sid) {
        // The copy keeps the state from before the update, so that the two can be compared and the
        // differences announced.
        const RoomParticipant before = _local;
        _local.updateFrom(info);
        announceTrackChanges(before, _local);
        return;
    }
    const auto found = std::find_if(_remote.begin(), _remote.end(),
                                    [&](const RoomParticipant& p) { return p.identity == identity; });
    if (info.state() == room::ParticipantInfo::DISCONNECTED) {
        // A member that came back has a new sid under the same identity. The late end of its
        // earlier connection must not remove it, so the sid has to match too.
        if (found != _remote.end() && found->sid == QString::fromStdString(info.sid()))
            removeRemote(found - _remote.begin());
        return;
    }
    if (found == _remote.end()) {
        const RoomParticipant participant = RoomParticipant::fromInfo(info);
        _remote.append(participant);
        emit participantConnected(participant);
        for (const RoomTrackPublication& track : participant.tracks)
            emit trackPublished(identity, track);
        // Comes after the participant is in _remote, where onRemoteTrack() looks up the sender,
        // and after trackPublished, so a track is announced before it is subscribed.
        deliverHeldTracks(participant);
        return;
    }
    // Versions are compared only within one sid, and 0 counts as none. With version 7 held, an
    // update with 6 is dropped as out of date, while version 1 under a new sid is taken.
    if (found->sid == QString::fromStdString(info.sid()) && info.version() != 0 && info.version() < found->version)
        return;
    const RoomParticipant before = *found;
    found->updateFrom(info);
    announceTrackChanges(before, *found);
}

// Compares two states of one participant by track sid. A sid found only in before is unpublished
// and leaves both tables, one found only in after is published, and one found in both is announced
// only if its muted flag differs. Other differences bring no signal from here, so the callers emit
// changed() for them.
void RoomClient::announceTrackChanges(const RoomParticipant& before, const RoomParticipant& after) {
    const auto findIn = [](const QList<RoomTrackPublication>& tracks, const QString& sid) {
        return std::find_if(tracks.begin(), tracks.end(), [&](const RoomTrackPublication& t) { return t.sid == sid; });
    };
    for (const RoomTrackPublication& old : before.tracks)
        if (findIn(after.tracks, old.sid) == after.tracks.end()) {
            _remoteTracks.remove(after.identity + u'|' + old.sid);
            _trackSerials.remove(after.identity + u'|' + old.sid);
            emit trackUnpublished(after.identity, old);
        }
    for (const RoomTrackPublication& track : after.tracks) {
        const auto old = findIn(before.tracks, track.sid);
        if (old == before.tracks.end())
            emit trackPublished(after.identity, track);
        else if (old->muted != track.muted)
            emit trackMuted(after.identity, track);
    }
}

void RoomClient::removeRemote(qsizetype index) {
    // Taken out of the list before the signals, so that a slot which looks for the member no
    // longer finds it; the copy carries what the signals need.
    const RoomParticipant gone = _remote.takeAt(index);
    for (const RoomTrackPublication& track : gone.tracks) {
        _remoteTracks.remove(gone.identity + u'|' + track.sid);
        emit trackUnpublished(gone.identity, track);
    }
    emit participantDisconnected(gone);
}

// Searches the local participant as well, so a caller that means only the others must leave it out
// itself. A pointer to a remote one leads into _remote and must not be kept past a change of that
// list.
RoomParticipant* RoomClient::participantBySid(const QString& sid) {
    if (_local.sid == sid)
        return &_local;
    const auto found = std::find_if(_remote.begin(), _remote.end(), [&](const RoomParticipant& p) { return p.sid == sid; });
    return found == _remote.end() ? nullptr : &*found;
}

void RoomClient::onSpeakers(const room::SpeakersChanged& speakers) {
    for (const room::SpeakerInfo& speaker : speakers.speakers()) {
        if (RoomParticipant* participant = participantBySid(QString::fromStdString(speaker.sid()))) {
            participant->speaking = speaker.active();
            participant->audioLevel = speaker.active() ? speaker.level() : 0.0;
        }
    }
    // Participants the message does not name keep their flags, so the list of speakers is built
    // anew from everyone's flags and not from the message alone.
    QList<const RoomParticipant*> active;
    if (_local.speaking)
        active.append(&_local);
    for (const RoomParticipant& participant : _remote)
        if (participant.speaking)
            active.append(&participant);
    // Loudest first. The stable sort leaves equal levels in the order gathered, with the local
    // participant ahead and the others as _remote holds them.
    std::stable_sort(active.begin(), active.end(),
                     [](const RoomParticipant* a, const RoomParticipant* b) { return a->audioLevel > b->audioLevel; });
    QStringList identities;
    for (const RoomParticipant* participant : active)
        identities.append(participant->identity);
    emit activeSpeakersChanged(identities);
    // The views mark who speaks.
    emit changed();
}

void RoomClient::onConnectionQuality(const room::ConnectionQualityUpdate& update) {
    for (const room::ConnectionQualityInfo& info : update.updates()) {
        RoomParticipant* participant = participantBySid(QString::fromStdString(info.participant_sid()));
        if (!participant)
            continue;
        participant->quality = roomConnectionQualityFrom(info.quality());
        emit connectionQualityChanged(participant->identity, participant->quality);
    }
}

void RoomClient::onServerLeave(const room::LeaveRequest& leave) {
    // A server answering an older protocol tells a reconnect by can_reconnect alone and leaves
    // the action at its default; a newer one sets both.
    const bool rejoin = leave.action() != room::LeaveRequest::DISCONNECT || leave.can_reconnect();
    debugPrint(QStringLiteral("[room] the server ") +
               (rejoin ? QStringLiteral("asked for a reconnect: ") : QStringLiteral("ended the session: ")) +
               roomDisconnectReasonName(roomDisconnectReasonFrom(leave.reason())));
    // Only DISCONNECT without can_reconnect comes here; another action, or the flag being set,
    // leads to the rejoin below.
    if (!rejoin) {
        ++_generation;
        stopPings();
        // This runs inside a handler of that same signal, so its deletion is left to the event
        // loop.
        _signal.release()->deleteLater();
        closeMedia();
        _published.clear();
        end(roomDisconnectReasonFrom(leave.reason()));
        return;
    }
    // A rejoin, not a resume (see rejoin).
    onSignalLost(QStringLiteral("the server asked for a reconnect"));
}

void RoomClient::onSignalLost(const QString& why) {
    // One loss can be reported from several sides: the closed signal, the ping timer, the media
    // session and the server's leave. Once the first has moved the state to reconnecting, further
    // reports do nothing, and so does one that comes while a first connect is still going on.
    if (_state != RoomConnectionState::connected)
        return;
    debugPrint(QStringLiteral("[room] signalling lost (") + why + QStringLiteral("); rejoining"));
    stopPings();
    if (_signal) {
        _signal->close();
        _signal.release()->deleteLater();
    }
    // _published is left alone here, unlike in disconnect(), because the rejoin publishes those
    // tracks again.
    closeMedia();
    // Set before rejoin() starts, so that a publishTrack() called from now on waits for its
    // outcome instead of failing as not connected.
    setState(RoomConnectionState::reconnecting);
    emit reconnecting();
    spawn(rejoin(), this, QStringLiteral("rejoining the room"));
}

// A resume would keep the session: the signalling joins again with reconnect=1, the server
// answers with a ReconnectResponse in place of a join, the client tells it a SyncState (its
// subscriptions, published tracks and data channels) and both connections restart ICE.
// webrtcbin 1.22 cannot restart ICE on a connection, so the client rejoins instead: a fresh
// join under the same identity (the server drops the earlier participant for it), new publisher
// and subscriber connections, and the tracks published before the blip published again (see
// republish); the others see those tracks published anew, the user sees "reconnecting". Every
// other attempt goes to the address the join named as the server's alternative, if any.
QCoro::Task<> RoomClient::rejoin() {
    StillShown alive(this);
    // Read without raising it, as a rejoin carries on the same session. A connect(), a
    // disconnect() or a final leave calls it off by raising the number.
    const quint64 generation = _generation;
    for (int attempt = 0; attempt < _options.reconnectAttempts; ++attempt) {
        if (attempt > 0) {
            // The first attempt goes out at once; the second waits 1 s, the third 2 s and the
            // fourth 4 s. The client may be closed during the wait, hence the check after it.
            co_await Clock::instance().delay(roomRejoinWaitMs(attempt - 1));
            if (!alive || _generation != generation)
                co_return;
        }
        auto signal = std::make_unique<SignalConnection>();
        SignalConnection* raw = signal.get();
        _signal = std::move(signal);
        _earlyMedia.clear();
        try {
            // Attempts 1, 3 and 5 take the alternative address if there is one, and 0, 2 and 4 the
            // one given to connect(). The token is read at each attempt, so one the server has
            // refreshed is used.
            const QString& url = attempt % 2 == 1 && !_alternativeUrl.isEmpty() ? _alternativeUrl : _url;
            const room::JoinResponse join = co_await raw->join(url, _token, _options.joinTimeoutMs);
            if (!alive || _generation != generation)
                co_return;
            attachSignal(raw);
            adoptJoin(join, true);
            raw->startDelivery();
            const bool started = co_await startMedia(join, generation);
            if (!alive || !started)
                co_return;
            co_await republish(generation);
            if (!alive || _generation != generation)
                co_return;
            _shownSizes.askAgain();
            // Comes after the earlier tracks are published again. The change of state also wakes
            // the publishTrack() calls that waited for the rejoin to end.
            setState(RoomConnectionState::connected);
            emit reconnected();
            co_return;
        } catch (const RoomConnectError& error) {
            // A failure leads to the next attempt only while this rejoin is still wanted;
            // otherwise the signal and the state belong to whatever replaced it and are left
            // alone.
            if (!alive || _generation != generation)
                co_return;
            debugPrint(QStringLiteral("[room] rejoin attempt %1 failed: %2").arg(attempt + 1).arg(errorText(error)));
        }
    }
    // Reached when the attempts are used up, or at once if reconnectAttempts is 0. The published
    // tracks are forgotten here too, since nothing will send them again.
    _signal.reset();
    closeMedia();
    _published.clear();
    end(RoomDisconnectReason::reconnectAttemptsExhausted);
}

void RoomClient::startPings(const room::JoinResponse& join) {
    stopPings();
    // A value of 0, which protobuf also gives for a field that was not set, falls back to the
    // default: an interval of 5 * 1000 = 5000 ms and a timeout of 15000 ms.
    const qint64 intervalMs = (join.ping_interval() > 0 ? join.ping_interval() : kDefaultPingIntervalS) * 1000;
    _pingTimeoutMs = (join.ping_timeout() > 0 ? join.ping_timeout() : kDefaultPingTimeoutS) * 1000;
    // The silence is counted from now; a time left from an earlier connection could already be
    // past the limit at the first tick.
    _lastHeardMs = Clock::instance().monotonicMs();
    _pingTimer = Clock::instance().periodic(intervalMs, this, [this] {
        // Tested only at a tick, so with the defaults a silent server is noticed between 15 and 20
        // s after its last response. The monotonic clock keeps a change of the system time from
        // looking like silence.
        if (Clock::instance().monotonicMs() - _lastHeardMs >= _pingTimeoutMs) {
            onSignalLost(QStringLiteral("no pong in time"));
            return;
        }
        if (!_signal)
            return;
        room::SignalRequest request;
        request.mutable_ping_req()->set_timestamp(Clock::instance().now().toMSecsSinceEpoch());
        _signal->send(request);
    });
}

void RoomClient::stopPings() {
    // Timer 0 means that none runs, so this may be called at any time and repeatedly.
    if (_pingTimer)
        Clock::instance().cancel(_pingTimer);
    _pingTimer = 0;
}

void RoomClient::end(RoomDisconnectReason reason) {
    // The members go before the signals, so that slots of stateChanged and disconnected see an
    // empty room. Callers drop the signal, the media and the published tracks before they call
    // this.
    _remote.clear();
    setState(RoomConnectionState::disconnected);
    emit changed();
    emit disconnected(reason);
}

void RoomClient::setState(RoomConnectionState state) {
    // Setting the same state again emits nothing. The member is written before the signal goes
    // out, because those who wait on stateChanged, as publishTrack() does, read _state.
    if (_state == state)
        return;
    _state = state;
    emit stateChanged(state);
}

} // namespace belmiq
