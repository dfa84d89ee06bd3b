#include "core/utils/platform/mic_test.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <algorithm>

namespace belmiq {

namespace {

constexpr qint64 kLevelPollMs = 50;

QVariantMap peerConfiguration() {
    return {{QStringLiteral("iceServers"), QVariantList()}, {QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan")}};
}

std::optional<double> levelIn(const QList<StatsReport>& reports, const QString& type, bool audioKindOnly) {
    for (const StatsReport& report : reports) {
        if (report.type != type || !report.values.contains(QStringLiteral("audioLevel")))
            continue;
        if (audioKindOnly && report.values.value(QStringLiteral("kind")).toString() != QLatin1String("audio"))
            continue;
        return std::clamp(report.values.value(QStringLiteral("audioLevel")).toDouble(), 0.0, 1.0);
    }
    return std::nullopt;
}

// The looped audio once the loop carries it, the capture's level before that.
QCoro::Task<> pollLevel(std::weak_ptr<MicTestSession> weak, std::function<void(double)> onLevel) {
    try {
        const auto session = weak.lock();
        if (!session || !session->receiverPeer)
            co_return;
        const std::shared_ptr<PeerConnection> receiver = session->receiverPeer;
        const std::shared_ptr<PeerConnection> sender = session->senderPeer;
        auto receiverStats = receiver->getStats();
        const QList<StatsReport> received = co_await receiverStats;
        if (const auto level = levelIn(received, QStringLiteral("inbound-rtp"), false)) {
            onLevel(*level);
            co_return;
        }
        if (!sender)
            co_return;
        auto senderStats = sender->getStats();
        const QList<StatsReport> sent = co_await senderStats;
        if (const auto level = levelIn(sent, QStringLiteral("media-source"), true))
            onLevel(*level);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[MicTest] Stats polling error: ") + errorText(error));
    }
}

// Hands each candidate to the other connection while it is still there, without waiting.
std::function<void(const QVariantMap&)> candidateRelay(std::weak_ptr<MicTestSession> weak, bool toReceiver) {
    return [weak, toReceiver](const QVariantMap& candidate) {
        const auto session = weak.lock();
        if (!session)
            return;
        const auto other = toReceiver ? session->receiverPeer : session->senderPeer;
        if (other)
            spawn(other->addCandidate(candidate), nullptr, QStringLiteral("mic test candidate"));
    };
}

} // namespace

QVariantMap micTestConstraints(const std::optional<QString>& deviceId) {
    QVariant audio = true;
    if (deviceId && !deviceId->isEmpty())
        audio = QVariantMap{{QStringLiteral("optional"), QVariantList{QVariantMap{{QStringLiteral("sourceId"), *deviceId}}}}};
    return {{QStringLiteral("audio"), audio}, {QStringLiteral("video"), false}};
}

namespace {

QCoro::Task<> connectMicTestLoop(MicTestHandle session, QVariantMap constraints) {
    MediaBridge& bridge = MediaBridge::instance();
    auto capturing = bridge.getUserMedia(constraints);
    session->localStream = co_await capturing;
    auto creatingSender = bridge.createPeerConnection(peerConfiguration());
    session->senderPeer = co_await creatingSender;
    auto creatingReceiver = bridge.createPeerConnection(peerConfiguration());
    session->receiverPeer = co_await creatingReceiver;

    const MediaStream local = *session->localStream;
    for (const MediaTrack& track : local.audioTracks) {
        auto adding = session->senderPeer->addTrack(track, local);
        co_await adding;
    }

    const std::weak_ptr<MicTestSession> weak = session;
    session->receiverPeer->onTrack = [weak](const QList<MediaStream>& streams) {
        if (const auto s = weak.lock(); s && !streams.isEmpty())
            s->loopedStream = streams.first();
    };
    session->senderPeer->onIceCandidate = candidateRelay(weak, /*toReceiver=*/true);
    session->receiverPeer->onIceCandidate = candidateRelay(weak, /*toReceiver=*/false);

    PeerConnection& sender = *session->senderPeer;
    PeerConnection& receiver = *session->receiverPeer;
    auto offering = sender.createOffer();
    const SessionDescription offer = co_await offering;
    auto settingOffer = sender.setLocalDescription(offer);
    co_await settingOffer;
    auto receivingOffer = receiver.setRemoteDescription(offer);
    co_await receivingOffer;
    auto answering = receiver.createAnswer();
    const SessionDescription answer = co_await answering;
    auto settingAnswer = receiver.setLocalDescription(answer);
    co_await settingAnswer;
    auto receivingAnswer = sender.setRemoteDescription(answer);
    co_await receivingAnswer;
}

} // namespace

QCoro::Task<MicTestHandle> startMicTest(std::optional<QString> deviceId, std::function<void(double)> onLevel) {
    auto session = std::make_shared<MicTestSession>();
    std::exception_ptr failure;
    try {
        auto connecting = connectMicTestLoop(session, micTestConstraints(deviceId));
        co_await connecting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // What was opened before the failing step, the microphone first, is released.
        stopMicTest(session);
        std::rethrow_exception(failure);
    }

    const std::weak_ptr<MicTestSession> weak = session;
    session->levelTimer = Clock::instance().periodic(kLevelPollMs, nullptr, [weak, onLevel] {
        spawn(pollLevel(weak, onLevel), nullptr, QStringLiteral("mic test level"));
    });
    co_return session;
}

void stopMicTest(const MicTestHandle& handle) {
    if (!handle)
        return;
    if (handle->levelTimer) {
        Clock::instance().cancel(handle->levelTimer);
        handle->levelTimer = 0;
    }
    for (const auto& peer : {handle->senderPeer, handle->receiverPeer}) {
        try {
            if (peer)
                peer->close();
        } catch (...) {
            // Closing is best effort.
        }
    }
    handle->senderPeer.reset();
    handle->receiverPeer.reset();
    handle->loopedStream.reset();
    if (handle->localStream) {
        for (const MediaTrack& track : handle->localStream->tracks())
            MediaBridge::instance().stopTrack(track.id);
        MediaBridge::instance().disposeStream(handle->localStream->id);
        handle->localStream.reset();
    }
}

void setMicMonitoring(const MicTestHandle& handle, bool on) {
    if (!handle)
        return;
    if (handle->loopedStream)
        for (const MediaTrack& track : handle->loopedStream->audioTracks)
            MediaBridge::instance().setTrackEnabled(track.id, on);
    if (!handle->receiverPeer)
        return;
    auto applyVolumes = [](std::shared_ptr<PeerConnection> receiver, double volume) -> QCoro::Task<> {
        try {
            auto listing = receiver->getReceivers();
            const QList<MediaTrack> tracks = co_await listing;
            for (const MediaTrack& track : tracks)
                if (track.kind == QLatin1String("audio"))
                    setTrackVolume(track.id, track, volume);
        } catch (...) {
            // Monitoring is best effort; the test keeps running.
        }
    };
    spawn(applyVolumes(handle->receiverPeer, on ? 1.0 : 0.0), nullptr, QStringLiteral("mic monitoring"));
}

} // namespace belmiq
