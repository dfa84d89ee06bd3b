#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// GStreamer's types stay opaque here: its headers clash with Qt's keywords in batched sources.
struct _GObject;
struct _GstElement;
struct _GstPad;
struct _GstBuffer;

namespace belmiq::devserver {

// The RTP of one published track, copied to every connection that forwards it, each with its
// own SSRC and payload type. Pushed from a streaming thread. A track sent in simulcast layers
// arrives as one stream per layer: the first is the track's fanout and adopts the others, and
// each connection is forwarded one layer, the one its subscriber asked for.
class MediaRoomFanout : public std::enable_shared_from_this<MediaRoomFanout> {
public:
    struct Target;

    // Holds `pad` (the received stream's pad), to ask its sender for key frames through it.
    explicit MediaRoomFanout(_GstPad* pad = nullptr);
    ~MediaRoomFanout();

    void add(const std::shared_ptr<Target>& target);
    void push(void* gstBuffer);
    // From then on the sound level each packet carries in the header extension of that id is read.
    void readAudioLevel(int extensionId) { _levelExtension = extensionId; }
    // The loudest level read since the last call, in -dBov (0 loudest .. 127 silent); 127 when none came.
    int takeLoudestLevel() { return _loudest.exchange(kSilentLevel); }

    // The track comes in layers named by `rids` (lowest first), each packet's layer read from
    // the RTP stream id extension of that id; a connection gets the top layer until it asks.
    void readLayers(int extensionId, const QStringList& rids);
    QStringList layerRids() const;
    // The packets of another layer's stream go through this fanout.
    void adoptLayer(const std::shared_ptr<MediaRoomFanout>& layer);
    // Asks the sender for a key frame of what `target` is forwarded (its layer of a simulcast
    // track): a receiver needs one before it can show anything.
    void requestKeyFrameFor(Target& target);

    static constexpr int kSilentLevel = 127;

private:
    void noteAudioLevel(const unsigned char* packet, size_t size);
    std::string ridOf(const unsigned char* packet, size_t size) const;
    // To each target that takes the packet's layer (`rid`, empty for a track in one stream).
    void sendOn(_GstBuffer* buffer, const std::string& rid);
    // Of the stream (this one or an adopted layer) whose packets carry `rid`.
    void requestKeyFrame(const std::string& rid);
    void requestKeyFrameHere();

    _GstPad* _pad = nullptr;
    mutable std::mutex _mutex;
    std::vector<std::weak_ptr<Target>> _targets;
    std::atomic<int> _levelExtension{0};
    std::atomic<int> _loudest{kSilentLevel};
    std::atomic<int> _ridExtension{0};
    QStringList _rids;
    std::weak_ptr<MediaRoomFanout> _adopter;
    std::vector<std::shared_ptr<MediaRoomFanout>> _layers;
    // The rid this stream's own packets carry (empty until one arrived).
    std::string _ownRid;
};

// A data channel of one of the double's connections, its signals brought to the Qt thread.
class MediaRoomChannel : public QObject {
    Q_OBJECT
public:
    struct Relay;

    // Takes a reference on `channel`; `relay` is the one its handlers were connected with.
    MediaRoomChannel(_GObject* channel, std::shared_ptr<Relay> relay);
    ~MediaRoomChannel() override;

    // Connects the channel's signals to a relay that reaches a MediaRoomChannel once one adopts it,
    // so nothing that arrives before then is lost. Any thread.
    static std::shared_ptr<Relay> relayOf(_GObject* channel);

    QString label() const;
    bool isOpen() const;
    void send(const QByteArray& bytes);
    void close();

signals:
    void opened();
    void messageReceived(const QByteArray& bytes);

private:
    _GObject* _channel;
    std::shared_ptr<Relay> _relay;
};

// One webrtcbin in a pipeline of its own: one side of a participant's connection with the
// double. Received RTP is handed on undecoded (a jitter buffer latency of 0, so forwarding adds
// no delay) and forwarded RTP is sent as it comes. It gathers host candidates on 127.0.0.1 only:
// the clients of the double run on the same machine.
class MediaRoomWebrtc : public QObject {
    Q_OBJECT
public:
    // Gets the local description's SDP, or an empty text when a step failed.
    using Described = std::function<void(const QString& sdp)>;

    explicit MediaRoomWebrtc(QObject* parent = nullptr);
    ~MediaRoomWebrtc() override;

    // False when GStreamer has not been started in this process (a devserver without media).
    static bool available();

    // Turns the answer webrtcbin made into the one that is set and sent.
    using EditAnswer = std::function<QString(const QString& sdp)>;

    // Sets the remote offer, with a receiving section for each offered one it cannot fill, and answers.
    void answer(const QString& offerSdp, EditAnswer edit, Described done);
    void offer(Described done);
    void acceptAnswer(const QString& answerSdp);
    // Held until a remote description is set.
    void addCandidate(int mline, const QString& candidate);
    // Made before the first offer; a lossy channel is unordered and never retransmits.
    std::unique_ptr<MediaRoomChannel> createDataChannel(const QString& label, bool reliable);
    // A sending section whose RTP comes from `fanout`, in a stream named `streamId`; an offer
    // must follow to announce it. As a media server does, a section a removed track of the same
    // kind left is used again: under the new stream, with the same source, its sequence numbers
    // and timestamps going on from the last ones sent.
    void addForwardedTrack(const std::shared_ptr<MediaRoomFanout>& fanout, const QString& kind,
                           const QString& streamId);
    // The section of that stream stops sending (the next offer marks it inactive) until a later
    // track uses it; an offer must follow. False when no section sends it.
    bool removeForwardedTrack(const QString& streamId);
    // The sending sections made, in use or free.
    int sendingSections() const { return int(_forwarded.size()); }
    // The stream's section forwards the layer `rid` of its track from now on. False when no
    // section sends the stream.
    bool selectLayer(const QString& streamId, const QString& rid);

signals:
    void candidateGathered(int mline, const QString& candidate);
    void dataChannelArrived(const std::shared_ptr<belmiq::devserver::MediaRoomChannel>& channel);
    // RTP of a track the remote side sends, ready to be forwarded; `mid` names the offer's
    // section it came in (empty when the engine does not tell).
    void trackArrived(const QString& kind, const QString& mid,
                      const std::shared_ptr<belmiq::devserver::MediaRoomFanout>& fanout);

private:
    struct Callbacks;

    void setDescription(bool local, const QString& type, const QString& sdp, std::function<void(bool)> done);
    void describe(const char* signal, const char* field, EditAnswer edit, Described done);
    void onRemoteSet();
    void addReceivingTransceivers(const QString& sdp);
    struct Forwarded;
    Forwarded* addSendingSection(const QString& kind);
    // The mids of the sending sections (only the free ones, with `freeOnly`).
    QStringList sectionMids(bool freeOnly) const;
    // The offer with each forwarded source named by its section's stream.
    QString withForwardedStreams(const QString& sdp) const;

    _GstElement* _pipeline = nullptr;
    _GstElement* _webrtc = nullptr;
    bool _remoteSet = false;
    QList<std::pair<int, QString>> _heldCandidates;
    int _receivingAudio = 0;
    int _receivingVideo = 0;
    int _sendingAudio = 0;
    int _sendingVideo = 0;
    // The sending sections, in use or left free; their fanouts hold their inputs weakly.
    std::vector<std::unique_ptr<Forwarded>> _forwarded;
    // Held only here; GStreamer's threads keep weak copies and check them on the Qt thread.
    std::shared_ptr<MediaRoomWebrtc*> _alive;
};

} // namespace belmiq::devserver
