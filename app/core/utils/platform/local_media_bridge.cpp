/*
 * Plays the part of a media stack inside one process. A captured stream is an id with a level
 * meter on an input device, and only the loudness of its samples is kept. Connections find one
 * another by id in a common registry: descriptions carry that id, and applying the answer hands
 * the offering side's tracks to the other side and calls its onTrack. Statistics on both sides
 * then read the level from the meter of the stream a track belongs to.
 */
#include "core/utils/platform/local_media_bridge.h"

#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// Not owned: whoever installs a bridge keeps it alive until another, or null, takes its place.
MediaBridge* installedBridge = nullptr;

// The root mean square of the 16-bit samples read so far, updated as data arrives.
class AudioSourceMeter : public AudioLevelMeter {
public:
    // Asks for 16-bit mono at 16 kHz; measure() reads the bytes as qint16 and relies on that
    // format.
    explicit AudioSourceMeter(const QAudioDevice& device) {
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        _source = std::make_unique<QAudioSource>(device, format);
        _input = _source->start();
        // The connection is tied to _input and ends with it. If the source did not start there is
        // no input, and the level stays at 0.
        if (_input)
            QObject::connect(_input, &QIODevice::readyRead, _input, [this] { measure(); });
    }
    double level() const override { return _level; }

private:
    void measure() {
        const QByteArray data = _input->readAll();
        const auto* samples = reinterpret_cast<const qint16*>(data.constData());
        const qsizetype count = data.size() / qsizetype(sizeof(qint16));
        // Without a whole sample the last level stands, and the division below never meets a zero
        // count.
        if (count == 0)
            return;
        double sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += double(samples[i]) * samples[i];
        // Each chunk replaces the level instead of adding to it. Samples all at 16384 or -16384
        // give 16384 / 32768 = 0.5, and full scale gives 1.
        _level = std::min(1.0, std::sqrt(sum / count) / 32768.0);
    }

    std::unique_ptr<QAudioSource> _source;
    QIODevice* _input = nullptr;
    double _level = 0;
};

} // namespace

MediaBridge& MediaBridge::instance() {
    static LocalMediaBridge appBridge;
    return installedBridge ? *installedBridge : appBridge;
}

void MediaBridge::setInstance(MediaBridge* bridge) {
    installedBridge = bridge;
}

void setTrackVolume(const QString& trackId, const MediaTrack& track, double volume) {
    if (track.kind != QLatin1String("audio"))
        return;
    // The lambda object is gone once this function returns, while its coroutine may still be
    // waiting. The values are therefore passed as parameters, which live in the coroutine's own
    // frame; captures would not.
    auto task = [](QString id, double v) -> QCoro::Task<> {
        try {
            auto setting = MediaBridge::instance().setVolume(id, v);
            co_await setting;
        } catch (const std::exception& error) {
            // A volume that cannot be set is logged and dropped, so callers never learn of it.
            debugPrint(QStringLiteral("[Volume] setVolume(") + id + QStringLiteral(") ignored: ") +
                       errorText(error));
        }
    };
    spawn(task(trackId, volume), nullptr, QStringLiteral("setting a track volume"));
}

std::unique_ptr<AudioLevelMeter> makeAudioSourceMeter(const QString& deviceId) {
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (!deviceId.isEmpty()) {
        const auto inputs = QMediaDevices::audioInputs();
        const auto found = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const QAudioDevice& d) { return QString::fromUtf8(d.id()) == deviceId; });
        // A device asked for by id is not replaced by the default one; the default serves only an
        // empty id.
        if (found == inputs.end())
            throw MediaBridgeError("Unable to getUserMedia: no input device " + deviceId.toStdString());
        device = *found;
    }
    // Reached when the system has no default input to offer.
    if (device.isNull())
        throw MediaBridgeError("Unable to getUserMedia: no input device");
    return std::make_unique<AudioSourceMeter>(device);
}

// Gives connections a way to the bridge's meters. They hold it weakly, so a connection that
// outlives the bridge finds it gone instead of following a dangling pointer.
struct LocalMediaBridge::Shared {
    QHash<QString, std::shared_ptr<AudioLevelMeter>>* meters;
};

namespace {

class LocalPeerConnection : public PeerConnection, public std::enable_shared_from_this<LocalPeerConnection> {
public:
    LocalPeerConnection(QString id, std::weak_ptr<LocalMediaBridge::Shared> shared,
                        std::shared_ptr<QHash<QString, std::weak_ptr<LocalPeerConnection>>> registry)
        : _id(std::move(id))
        , _shared(std::move(shared))
        , _registry(std::move(registry)) {}

    // Tracks have to be added before the answer is applied, since that is when the list is handed
    // over. As in the other coroutines here, the error for a closed connection arrives when the
    // task is awaited.
    QCoro::Task<> addTrack(MediaTrack track, MediaStream stream) override {
        requireOpen("addTrack");
        _sent.append({track, stream.id});
        co_return;
    }
    QCoro::Task<SessionDescription> createOffer() override {
        requireOpen("createOffer");
        co_return SessionDescription{QStringLiteral("local:") + _id, QStringLiteral("offer")};
    }
    QCoro::Task<SessionDescription> createAnswer() override {
        requireOpen("createAnswer");
        co_return SessionDescription{QStringLiteral("local:") + _id, QStringLiteral("answer")};
    }
    QCoro::Task<> setLocalDescription(SessionDescription) override {
        requireOpen("setLocalDescription");
        // The single candidate is delivered during this call, so the handler must be set
        // beforehand. The other side's addCandidate() ignores it, because the registry is what
        // joins the two.
        if (onIceCandidate)
            onIceCandidate(QVariantMap{{QStringLiteral("candidate"), QStringLiteral("local ") + _id}});
        co_return;
    }
    QCoro::Task<> setRemoteDescription(SessionDescription description) override {
        requireOpen("setRemoteDescription");
        // Skips the six characters of "local:", so "local:pc-3" looks up "pc-3". An unknown id
        // gives an empty pointer, and nothing is connected.
        _remote = _registry->value(description.sdp.mid(6));
        // Only the offering side receives an answer, so tracks flow from it to the answering side.
        // Applying an offer merely remembers the peer.
        if (description.type == QLatin1String("answer"))
            connectTo(_remote.lock());
        co_return;
    }
    QCoro::Task<> addCandidate(QVariantMap) override { co_return; }
    QCoro::Task<QList<StatsReport>> getStats() override {
        requireOpen("getStats");
        QList<StatsReport> reports;
        for (const auto& [track, streamId] : _sent)
            reports.append({track.id, QStringLiteral("media-source"),
                            {{QStringLiteral("kind"), track.kind}, {QStringLiteral("audioLevel"), levelOf(streamId)}}});
        for (const auto& [track, streamId] : _received)
            reports.append({track.id, QStringLiteral("inbound-rtp"),
                            {{QStringLiteral("kind"), track.kind}, {QStringLiteral("audioLevel"), levelOf(streamId)}}});
        co_return reports;
    }
    QCoro::Task<QList<MediaTrack>> getReceivers() override {
        QList<MediaTrack> tracks;
        for (const auto& received : _received)
            tracks.append(received.track);
        co_return tracks;
    }
    void close() override {
        _closed = true;
        // Once removed, the id can no longer be found by a peer that applies a description naming
        // it.
        _registry->remove(_id);
    }

private:
    // A track with the id of its stream, which is also the key of the stream's meter.
    struct Carried {
        MediaTrack track;
        QString streamId;
    };

    void requireOpen(const char* call) const {
        if (_closed)
            throw MediaBridgeError(std::string("Unable to RTCPeerConnection::") + call + ": closed");
    }

    // The answer reached the offering side: the receiver now gets the sender's tracks.
    void connectTo(const std::shared_ptr<LocalPeerConnection>& receiver) {
        if (!receiver || receiver->_closed)
            return;
        QHash<QString, MediaStream> streams;
        for (const Carried& carried : _sent) {
            receiver->_received.append(carried);
            // Tracks are gathered by stream id: an audio and a video track of one stream arrive as
            // one MediaStream holding both.
            MediaStream& stream = streams[carried.streamId];
            stream.id = carried.streamId;
            (carried.track.kind == QLatin1String("audio") ? stream.audioTracks : stream.videoTracks).append(carried.track);
        }
        // Called after the receiver's list is complete, so a handler that asks for its receivers
        // sees all of these tracks.
        if (receiver->onTrack && !streams.isEmpty())
            receiver->onTrack(streams.values());
    }

    double levelOf(const QString& streamId) const {
        const auto shared = _shared.lock();
        if (!shared)
            return 0;
        // A received track keeps the sender's stream id, so both ends read the same meter when one
        // bridge made them. A disposed or unknown stream reads 0.
        const auto meter = shared->meters->value(streamId);
        return meter ? meter->level() : 0;
    }

    QString _id;
    std::weak_ptr<LocalMediaBridge::Shared> _shared;
    std::shared_ptr<QHash<QString, std::weak_ptr<LocalPeerConnection>>> _registry;
    // Weak, so two connected peers do not keep each other alive.
    std::weak_ptr<LocalPeerConnection> _remote;
    QList<Carried> _sent;
    QList<Carried> _received;
    bool _closed = false;
};

using Registry = QHash<QString, std::weak_ptr<LocalPeerConnection>>;

// One registry for the whole process. It holds its connections weakly, so being listed does not
// keep one alive.
std::shared_ptr<Registry> peerRegistry() {
    static auto registry = std::make_shared<Registry>();
    return registry;
}

} // namespace

LocalMediaBridge::LocalMediaBridge(AudioLevelMeterFactory meters)
    : _meterFactory(std::move(meters))
    , _shared(std::make_shared<Shared>(Shared{&_meters})) {}

LocalMediaBridge::~LocalMediaBridge() = default;

QCoro::Task<MediaStream> LocalMediaBridge::getUserMedia(QVariantMap constraints) {
    const QVariant audio = constraints.value(QStringLiteral("audio"));
    // A missing "audio" entry is refused like false. A plain true passes, and since it holds no
    // map the device id stays empty, which stands for the default input.
    if (!audio.isValid() || audio == QVariant(false))
        throw MediaBridgeError("getUserMedia return null, something wrong");
    QString deviceId;
    const QVariantList optional = audio.toMap().value(QStringLiteral("optional")).toList();
    // Only the first entry of "optional" is looked at for a device.
    if (!optional.isEmpty())
        deviceId = optional.first().toMap().value(QStringLiteral("sourceId")).toString();
    const QString streamId = QStringLiteral("stream-%1").arg(_nextId++);
    // The meter is made before anything is inserted, so a factory that throws leaves the list of
    // meters unchanged.
    _meters.insert(streamId, std::shared_ptr<AudioLevelMeter>(_meterFactory(deviceId)));
    // One counter numbers streams, tracks and connections alike: if it stands at 5, this call
    // makes "stream-5" and "track-6", and a connection made next is "pc-7".
    co_return MediaStream{streamId, {MediaTrack{QStringLiteral("track-%1").arg(_nextId++), QStringLiteral("audio")}}, {}};
}

QCoro::Task<std::shared_ptr<PeerConnection>> LocalMediaBridge::createPeerConnection(QVariantMap) {
    const QString id = QStringLiteral("pc-%1").arg(_nextId++);
    auto connection = std::make_shared<LocalPeerConnection>(id, _shared, peerRegistry());
    peerRegistry()->insert(id, connection);
    co_return connection;
}

void LocalMediaBridge::disposeStream(const QString& streamId) {
    // Drops the bridge's hold on the meter, after which the levels of this stream's tracks read 0.
    // Stopping a track does not do this.
    _meters.remove(streamId);
}

void LocalMediaBridge::stopTrack(const QString& trackId) {
    _disabled.insert(trackId);
}

void LocalMediaBridge::setTrackEnabled(const QString& trackId, bool enabled) {
    if (enabled)
        _disabled.remove(trackId);
    else
        _disabled.insert(trackId);
}

QCoro::Task<> LocalMediaBridge::setVolume(QString trackId, double volume) {
    _volumes.insert(trackId, volume);
    co_return;
}

} // namespace belmiq
