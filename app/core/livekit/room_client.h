#pragma once

#include "core/livekit/room_media_session.h"
#include "core/livekit/room_participant.h"
#include "core/livekit/shown_video_sizes.h"
#include "core/livekit/signal_connection.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

namespace belmiq {

enum class RoomConnectionState { disconnected, connecting, connected, reconnecting };

// Why a room ended, as the session reads it to decide between a rejoin and a notice.
enum class RoomDisconnectReason {
    unknown,
    clientInitiated,
    duplicateIdentity,
    serverShutdown,
    participantRemoved,
    roomDeleted,
    stateMismatch,
    joinFailure,
    signalClose,
    roomClosed,
    reconnectAttemptsExhausted,
};

RoomDisconnectReason roomDisconnectReasonFrom(room::DisconnectReason reason);
QString roomDisconnectReasonName(RoomDisconnectReason reason);

struct RoomClientOptions {
    qint64 joinTimeoutMs = 10000;
    // Rejoins after the signalling is lost; the waits between them are 1, 2, 4 ... s.
    int reconnectAttempts = 3;
    // The publisher and subscriber connections over the bridge; off for a signalling-only client.
    bool media = true;
    qint64 publishTimeoutMs = 10000;
    // Audio publishing: the most bit/s a sender may use (0: the engine's own), discontinuous
    // transmission and redundant audio.
    int audioMaxBitrate = 0;
    bool audioDtx = true;
    bool audioRed = true;
    // The camera goes out as one encoding of at most this many bit/s (0: the engine's own).
    int cameraMaxBitrate = 0;
};

// A client of the media server's room: joins over the signalling socket, keeps the list of
// participants and what they publish, keeps the connection alive with pings, and rejoins in
// full when the signalling is lost (the engine cannot restart ICE, so a lost room is joined
// again from scratch).
class RoomClient : public QObject {
    Q_OBJECT
public:
    explicit RoomClient(RoomClientOptions options = {}, QObject* parent = nullptr);
    ~RoomClient() override;

    // Joins the room the token names. Fails with RoomConnectError; then nothing is left open.
    QCoro::Task<> connect(QString url, QString token);
    // Tells the server first, then closes the socket. Emits `disconnected` (clientInitiated).
    void disconnect();

    RoomConnectionState state() const { return _state; }
    // A desktop engine plays remote audio as soon as it arrives; nothing blocks it.
    bool canPlaybackAudio() const { return _canPlaybackAudio; }
    QString roomName() const { return _roomName; }
    QString roomMetadata() const { return _roomMetadata; }
    bool recording() const { return _recording; }
    const RoomParticipant& localParticipant() const { return _local; }
    // In the order they joined.
    const QList<RoomParticipant>& remoteParticipants() const { return _remote; }
    const RoomParticipant* remoteParticipant(const QString& identity) const;

    // "<identity>|<track sid>" -> a serial number of the track object received for it; a track
    // received again under the same sid gets a new number.
    const QHash<QString, quint64>& receivedTrackSerials() const { return _trackSerials; }
    // The track received for a remote participant's publication, or null.
    rtcweave::TrackPtr remoteTrack(const QString& identity, const QString& trackSid) const {
        return _remoteTracks.value(identity + u'|' + trackSid);
    }

    // The local participant's attributes (merged into the present ones by the server); a
    // refusal (no right to change its own metadata, a limit) is written to the debug output.
    void setAttributes(const QList<std::pair<QString, QString>>& attributes);

    // Announces and sends a captured track; a rejoin publishes it again, and a publish made during
    // a rejoin waits for it. Fails with RoomConnectError.
    QCoro::Task<RoomTrackPublication> publishTrack(rtcweave::TrackPtr track, rtcweave::StreamPtr stream,
                                                   RoomTrackSource source, QString name,
                                                   RoomPublishOptions options = {});
    // Takes the published track of `source` away (the track itself keeps running); false when
    // none is published.
    QCoro::Task<bool> unpublishTrack(RoomTrackSource source);
    // Sends `track` (of `stream`) on the sender of the published track of `source`: the
    // publication, its id and its transceiver stay, and a rejoin publishes the new track. False
    // when nothing of `source` is sent; fails when the sender refuses the track.
    QCoro::Task<bool> replacePublishedTrack(RoomTrackSource source, rtcweave::TrackPtr track, rtcweave::StreamPtr stream);
    // The publisher's RTP sender of the published track of `source`, or null.
    QCoro::Task<rtcweave::SenderPtr> publishedSender(RoomTrackSource source);
    rtcweave::TrackPtr publishedTrack(RoomTrackSource source) const;
    // What the receiver of one remote participant's track reports of it alone (its own RTP
    // stream, so a share's sound is told apart from the microphones); empty while the track has
    // not arrived.
    QCoro::Task<QList<rtcweave::StatsReport>> receivedTrackStats(QString identity, QString trackSid);
    // Tells the server and stops sending the track's media; nothing when no such track is published.
    void setTrackMuted(RoomTrackSource source, bool muted);
    // Asks the server for a received video at the size it is shown: of a track published in
    // several layers it then forwards the smallest layer at least that large.
    void subscribeVideoAt(const QString& trackSid, QSize shown);
    // How the views of the received video `trackSid` tell the size they show it at: the server is
    // asked for it at the largest of them, and at 0×0 while none shows it.
    VideoShownReport shownSizeReport(const QString& trackSid);
    // A user packet on the reliable or the lossy channel, to everyone when `destinations` is empty.
    QCoro::Task<> publishData(QByteArray payload, bool reliable, QString topic = {}, QStringList destinations = {});

    // The camera. Its first turn-on captures with `constraints` (the engine's video constraints;
    // empty for its defaults) and publishes the track; later ones unmute the kept publication.
    // Off mutes the publication and stops sending, keeping the track for the next turn-on.
    QCoro::Task<> setCameraEnabled(bool enabled, QVariantMap constraints = {});
    // The published camera track, on or off; null when none was published.
    rtcweave::TrackPtr cameraTrack() const;
    // The stream the published camera track was captured in; null when none was published.
    rtcweave::StreamPtr cameraStream() const;

signals:
    void stateChanged(belmiq::RoomConnectionState state);
    // Anything of the room or its participants changed.
    void changed();
    void participantConnected(const belmiq::RoomParticipant& participant);
    void participantDisconnected(const belmiq::RoomParticipant& participant);
    void trackPublished(const QString& identity, const belmiq::RoomTrackPublication& track);
    void trackUnpublished(const QString& identity, const belmiq::RoomTrackPublication& track);
    void trackMuted(const QString& identity, const belmiq::RoomTrackPublication& track);
    void connectionQualityChanged(const QString& identity, belmiq::RoomConnectionQuality quality);
    // The identities speaking now, loudest first.
    void activeSpeakersChanged(const QStringList& identities);
    void dataReceived(const belmiq::RoomDataPacket& packet);
    // A remote participant's track arrived (automatic subscription).
    void trackSubscribed(const QString& identity, const QString& trackSid, const rtcweave::TrackPtr& track);
    void audioPlaybackStatusChanged(bool playing);
    void reconnecting();
    void reconnected();
    void disconnected(belmiq::RoomDisconnectReason reason);

private:
    struct LocalPublication {
        rtcweave::TrackPtr track;
        rtcweave::StreamPtr stream;
        RoomTrackSource source = RoomTrackSource::unknown;
        QString name;
        bool muted = false;
        QString sid;
        RoomPublishOptions options;
    };

    void adoptJoin(const room::JoinResponse& join, bool rejoin);
    void adoptRoom(const room::Room& joined, const room::ParticipantInfo& local,
                   const google::protobuf::RepeatedPtrField<room::ParticipantInfo>& others, bool rejoin);
    void onRoomMoved(const room::RoomMovedResponse& moved);
    // Applies `change` to a remote participant's track the server named, when the room has it.
    void updateRemoteTrack(const std::string& participantSid, const std::string& trackSid,
                           const std::function<void(RoomTrackPublication&)>& change);
    // Makes the connections of a join that has been adopted; false when the join was replaced.
    QCoro::Task<bool> startMedia(room::JoinResponse join, quint64 generation);
    QCoro::Task<> republish(quint64 generation);
    void closeMedia();
    void abandonSignal();
    void attachSignal(SignalConnection* signal);
    void onResponse(const room::SignalResponse& response);
    void onParticipantUpdate(const room::ParticipantInfo& info);
    void onSpeakers(const room::SpeakersChanged& speakers);
    void onConnectionQuality(const room::ConnectionQualityUpdate& update);
    void onServerLeave(const room::LeaveRequest& leave);
    void onRequestResponse(const room::RequestResponse& response);
    void onServerMute(const room::MuteTrackRequest& mute);
    void onServerUnpublish(const QString& sid);
    void onSignalLost(const QString& why);
    QCoro::Task<> rejoin();
    void startPings(const room::JoinResponse& join);
    void stopPings();
    void end(RoomDisconnectReason reason);
    void setState(RoomConnectionState state);
    RoomParticipant* participantBySid(const QString& sid);
    void removeRemote(qsizetype index);
    void announceTrackChanges(const RoomParticipant& before, const RoomParticipant& after);
    void onRemoteTrack(const QString& participantSid, const QString& trackSid,
                       const rtcweave::TrackPtr& track);
    void deliverHeldTracks(const RoomParticipant& participant);

    struct HeldTrack {
        QString participantSid;
        QString trackSid;
        rtcweave::TrackPtr track;
    };

    RoomClientOptions _options;
    RoomConnectionState _state = RoomConnectionState::disconnected;
    std::unique_ptr<SignalConnection> _signal;
    std::unique_ptr<RoomMediaSession> _media;
    // How many media connections were made: a rejoin makes a new one.
    quint64 _mediaStarts = 0;
    QList<LocalPublication> _published;
    QString _url;
    QString _token;
    // Another address of the server, for the rejoins that cannot reach it at `_url`.
    QString _alternativeUrl;
    QString _roomName;
    QString _roomMetadata;
    bool _recording = false;
    bool _canPlaybackAudio = true;
    RoomParticipant _local;
    QList<RoomParticipant> _remote;
    // Offers, answers and candidates that came before the media connections were made.
    QList<room::SignalResponse> _earlyMedia;
    // Tracks whose participant the server had not described yet when their media arrived.
    QList<HeldTrack> _heldTracks;
    QHash<QString, quint64> _trackSerials;
    QHash<QString, rtcweave::TrackPtr> _remoteTracks;
    quint64 _nextTrackSerial = 0;
    quint32 _lastRequestId = 0;
    // The keys of each attribute update the server has not answered yet, by its request id.
    QHash<quint32, QStringList> _pendingAttributes;
    int _pingTimer = 0;
    qint64 _pingTimeoutMs = 0;
    qint64 _lastHeardMs = 0;
    // A new connect or a disconnect moves it, so a rejoin in flight stops.
    quint64 _generation = 0;
    ShownVideoSizes _shownSizes{
        [this](const QString& trackSid, QSize size) { subscribeVideoAt(trackSid, size); }};
};

} // namespace belmiq
