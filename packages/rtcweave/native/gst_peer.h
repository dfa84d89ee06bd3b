#pragma once

#include "engine/method_channel.h"
#include "rtcweave/native/engine_context.h"
#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/redundant_audio.h"
#include "rtcweave/native/sound_level.h"
#include "rtcweave/native/stopped_sections.h"
#include "rtcweave/native/track_stats.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace rtcweave::native {

// One peer connection: a pipeline around webrtcbin, the branches that send local tracks,
// the branches that play what arrives, and its data channels. Lives on the Qt thread;
// webrtcbin's signals reach it through postToQt.
class GstPeer : public QObject {
    Q_OBJECT
public:
    GstPeer(QString id, EngineContext& context, const QVariantMap& configuration);
    ~GstPeer() override;

    const QString& id() const { return _id; }
    QString eventChannel() const;

    // Its STUN and TURN servers; the rest of a configuration is read only when it is created.
    void setConfiguration(const QVariantMap& configuration);
    void createOffer(belmiq::engine::MethodResult result);
    void createAnswer(belmiq::engine::MethodResult result);
    void setDescription(bool local, const QVariantMap& description, belmiq::engine::MethodResult result);
    QVariant description(bool local) const;
    void addCandidate(const QVariantMap& candidate, belmiq::engine::MethodResult result);
    // Of the whole connection, or of one sent or received track when `trackId` names one.
    void getStats(const QString& trackId, belmiq::engine::MethodResult result);
    QVariantMap state(const char* property) const;

    QVariantMap addTrack(const LocalTrack& track, const QStringList& streamIds);
    bool removeTrack(const QString& senderId);
    // Sends `track` on the sender in place of its own: a new capture in front of the same
    // encoder (video only). False when there is no such sender; throws when it cannot swap.
    bool replaceTrack(const QString& senderId, const LocalTrack& track);
    QVariantList senders() const;
    // The codecs a video sender offers, in that order, by mime type ("video/H264"); those not
    // encoded here are left out, and none of them leaves every codec offered.
    void setCodecPreferences(const QString& senderId, const QStringList& mimeTypes);
    QVariantList receivers() const;
    QVariantMap addTransceiver(const LocalTrack* track, const QString& mediaType, const QVariantMap& init);
    bool setSenderParameters(const QString& senderId, const QVariantMap& parameters);
    QVariantMap createDataChannel(const QString& label, const QVariantMap& init);
    bool sendData(const QString& weaveId, const QString& type, const QVariant& data);
    std::optional<qint64> bufferedAmount(const QString& weaveId) const;

    // Gain and mute of a track this connection sends or receives; false when it has none.
    bool setTrackVolume(const QString& trackId, double volume);
    bool setTrackEnabled(const QString& trackId, bool enabled);
    void setIsolation(bool enabled, int backend);
    // The capture of a sent track starts again on its (changed) device.
    void restartCapture(const LocalTrack& track);
    // Every playing audio track moves to `outputDevice` (empty: the default).
    void restartPlayout(const QString& outputDevice);
    bool hasRemoteTrack(const QString& trackId) const;
    // The stream a received track arrived in, empty for tracks it does not receive.
    QString remoteStreamOf(const QString& trackId) const;

    void close();

private:
    struct Branch {
        QString trackId;
        QString kind;
        GstElement* bin = nullptr;
        GstPad* webrtcPad = nullptr;
        std::shared_ptr<SoundLevel> level; // audio only
        QVariantMap parameters;
        // The track the offers name; it stays when another track is swapped in.
        QString announcedTrackId;
        // The video codecs its offers list, in order.
        QStringList offeredEncodings;
    };
    struct Remote {
        QString trackId;
        QString streamId;
        QString kind;
        QString mid;
        GstElement* bin = nullptr;
        std::shared_ptr<SoundLevel> level; // audio only
        // Packets that arrived as lost, none recovering them (audio only).
        std::shared_ptr<LostPackets> lost;
        // Its frames (video only).
        std::shared_ptr<ReceivedVideoFrames> frames;
    };
    struct Channel {
        QString weaveId;
        GObject* object = nullptr; // webrtcbin's data channel
    };
    friend struct PeerCallbacks;
    friend struct ChannelSignals;

    void send(const QVariantMap& event);
    void sendState(const char* event, const char* property);
    void answerDescription(const char* field, belmiq::engine::MethodResult result, GstStructure* reply, QString error);
    QVariantMap senderMap(const QString& senderId, const Branch& branch) const;
    static bool encodingsSend(const Branch& branch);
    static void setSenderGate(const Branch& branch, bool sending);
    QVariantMap receiverMap(const Remote& remote) const;
    QVariantMap trackMap(const QString& id, const QString& kind, const QString& label, bool enabled) const;
    QString sendBranchDescription(const LocalTrack& track, int layerCount) const;
    // A video with `rids` (valid ones, lowest layer first) is sent as a simulcast of that many
    // layers; without, as one stream.
    QVariantMap addSender(const LocalTrack& track, const QStringList& streamIds, const QStringList& rids);
    QVariantList statsOfOneTrack(const QVariantList& stats, const QString& trackId) const;
    void addVideoFigures(const QString& type, QVariantMap& values) const;
    std::optional<QString> kindOfStream(const QString& type, const QVariantMap& values) const;
    // Counts the frames of a sent capture as the frames of `trackId`.
    void watchCapture(GstElement* bin, const QString& trackId);
    void adoptChannel(GObject* channel, const QString& weaveId, bool announce);
    void sendChannelEvent(const QString& weaveId, QVariantMap event);
    qint64 channelNumber(const QString& weaveId) const;
    void onIncomingPad(GstPad* pad);
    void onRemoteReady(Remote remote);
    void announceRemote(const Remote& remote);
    void followReusedSections();
    QString streamIdForMid(const QString& mid) const;
    bool remoteSectionSends(const QString& mid) const;
    void addReceivingTransceivers(gconstpointer offer);
    QString withSenderTrackIds(const QString& sdp) const;
    // Each sent video's section offers the codecs it may be answered in, in order, and announces
    // every layer of a simulcast sender.
    QString withSentVideoOffered(const QString& sdp) const;
    void followAnswer(const QString& answer);

    QString _id;
    EngineContext& _context;
    GstElement* _pipeline = nullptr;
    GstElement* _webrtc = nullptr;
    QHash<QString, Branch> _senders;
    QHash<QString, Remote> _remotes; // by track id
    QHash<QString, quint32> _receivedSsrcs; // RTP source by received track id, from its first packet
    QHash<QString, Channel> _channels;
    QString _localSdp, _localType, _remoteSdp, _remoteType;
    StoppedRemoteSections _stoppedSections;
    QHash<QString, qsizetype> _receivingTransceivers;
    bool _closed = false;
    // Held only by this peer; GStreamer threads keep weak copies and check them on the Qt thread.
    std::shared_ptr<GstPeer*> _alive;
};

} // namespace rtcweave::native
