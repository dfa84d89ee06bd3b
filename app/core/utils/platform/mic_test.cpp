/*
 * Loops the microphone through two local peer connections so that its level can be shown and its
 * sound heard. Starting captures the input, connects sender to receiver and then starts a timer
 * that reads the level from the connections' statistics. All state lives in the shared session:
 * callbacks and the timer hold it weakly, and stopping empties it at once while spawned tasks
 * finish the release on their own copies. Monitoring needs the looped stream, which the receiver's
 * track callback fills in.
 */
#include "core/utils/platform/mic_test.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include "rtcweave/media_device_native.h"
#include "rtcweave/native_audio.h"

#include <algorithm>

namespace belmiq {

using rtcweave::PeerConnectionPtr;
using rtcweave::StatsReport;
using rtcweave::StreamPtr;
using rtcweave::TrackPtr;

namespace {

constexpr qint64 kLevelPollMs = 50;

// Both ends live in this process, so no ICE servers are needed to find a route between them.
QVariantMap micTestPeerConfiguration() {
    return {{QStringLiteral("iceServers"), QVariantList()}, {QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan")}};
}

// The first report of the type that carries a level decides. std::nullopt means that no report had
// one, which differs from a silent 0.0; a value of 1.3 comes back as 1.0.
std::optional<double> micTestLevelIn(const QList<StatsReport>& reports, const QString& type, bool audioKindOnly) {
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
        // A session that is gone or already stopped has nothing to read.
        if (!session || !session->receiverPeer)
            co_return;
        // stopMicTest() may reset the session's pointers while this coroutine waits, so it keeps
        // its own references to both connections.
        const PeerConnectionPtr receiver = session->receiverPeer;
        const PeerConnectionPtr sender = session->senderPeer;
        auto receiverStats = receiver->getStats();
        const QList<StatsReport> received = co_await receiverStats;
        // Any inbound level, even 0.0, ends the poll here; the sender is asked only when the
        // receiver reports none. No kind check is needed, since only audio tracks are put into the
        // loop.
        if (const auto level = micTestLevelIn(received, QStringLiteral("inbound-rtp"), false)) {
            onLevel(*level);
            co_return;
        }
        if (!sender)
            co_return;
        auto senderStats = sender->getStats();
        const QList<StatsReport> sent = co_await senderStats;
        if (const auto level = micTestLevelIn(sent, QStringLiteral("media-source"), true))
            onLevel(*level);
    } catch (const std::exception& error) {
        // A failed poll is only printed; the timer's next tick tries again.
        debugPrint(QStringLiteral("[MicTest] Stats polling error: ") + errorText(error));
    }
}

// Hands each candidate to the other connection while it is still there, without waiting.
std::function<void(const QVariantMap&)> micTestCandidateRelay(std::weak_ptr<MicTestSession> weak, bool toReceiver) {
    // The session owns the connections and they own this callback, so a strong pointer here would
    // form a cycle and keep all of them alive.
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
    // An empty id counts as no choice and leaves plain `true`, the default input.
    if (deviceId && !deviceId->isEmpty())
        audio = QVariantMap{{QStringLiteral("optional"), QVariantList{QVariantMap{{QStringLiteral("sourceId"), *deviceId}}}}};
    return {{QStringLiteral("audio"), audio}, {QStringLiteral("video"), false}};
}

namespace {

QCoro::Task<> connectMicTestLoop(MicTestHandle session, QVariantMap constraints) {
    // Each object goes into the session as soon as it exists, so that when a later step throws,
    // startMicTest() can release what is already open.
    auto capturing = rtcweave::MediaDeviceNative::instance().getUserMedia(constraints);
    session->localStream = co_await capturing;
    auto creatingSender = rtcweave::RTCPeerConnectionNative::create(micTestPeerConfiguration());
    session->senderPeer = co_await creatingSender;
    auto creatingReceiver = rtcweave::RTCPeerConnectionNative::create(micTestPeerConfiguration());
    session->receiverPeer = co_await creatingReceiver;

    const StreamPtr local = session->localStream;
    // The tracks must be added before the offer is created, or the offer would not describe them.
    for (const TrackPtr& track : local->audioTracks) {
        auto adding = session->senderPeer->addTrack(track, local);
        co_await adding;
    }

    // The callbacks are in place before any description is set, since candidates and tracks can
    // arrive from then on. They hold the session weakly because it owns the connections that own
    // them.
    const std::weak_ptr<MicTestSession> weak = session;
    session->receiverPeer->onTrack = [weak](const rtcweave::TrackEvent& event) {
        // Only the first stream is kept, as the one whose tracks setMicMonitoring() switches.
        if (const auto s = weak.lock(); s && !event.streams.isEmpty())
            s->loopedStream = event.streams.first();
    };
    session->senderPeer->onIceCandidate = micTestCandidateRelay(weak, /*toReceiver=*/true);
    session->receiverPeer->onIceCandidate = micTestCandidateRelay(weak, /*toReceiver=*/false);

    // Plain references are enough: the handle has not been given out yet, so nothing resets the
    // connections during the exchange.
    rtcweave::RTCPeerConnectionNative& sender = *session->senderPeer;
    rtcweave::RTCPeerConnectionNative& receiver = *session->receiverPeer;
    // The order is fixed by the offer and answer exchange: the receiver can answer only once it
    // has the offer as its remote description, and the sender takes the answer last.
    auto offering = sender.createOffer();
    const rtcweave::SessionDescription offer = co_await offering;
    auto settingOffer = sender.setLocalDescription(offer);
    co_await settingOffer;
    auto receivingOffer = receiver.setRemoteDescription(offer);
    co_await receivingOffer;
    auto answering = receiver.createAnswer();
    const rtcweave::SessionDescription answer = co_await answering;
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
    // Polling starts only once the loop is connected, and the timer ticks until stopMicTest()
    // cancels it. Its weak pointer does not keep the session alive; a tick after the session is
    // gone does nothing.
    session->levelTimer = Clock::instance().periodic(kLevelPollMs, nullptr, [weak, onLevel] {
        spawn(pollLevel(weak, onLevel), nullptr, QStringLiteral("mic test level"));
    });
    co_return session;
}

namespace {

// Closing and releasing are best effort: the test has ended for its user either way.
QCoro::Task<> releaseMicTestPeer(PeerConnectionPtr peer) {
    // The connection is taken by value, so it lives until both steps are done although the session
    // has dropped it.
    try {
        auto closing = peer->close();
        co_await closing;
        auto disposing = peer->dispose();
        co_await disposing;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[MicTest] closing a connection failed: ") + errorText(error));
    }
}

QCoro::Task<> releaseMicTestCapture(StreamPtr stream) {
    try {
        // Every track is stopped before the stream that holds them is disposed.
        for (const TrackPtr& track : stream->getTracks()) {
            auto stopping = track->stop();
            co_await stopping;
        }
        auto disposing = stream->dispose();
        co_await disposing;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[MicTest] releasing the microphone failed: ") + errorText(error));
    }
}

QCoro::Task<> setMicTestVolumes(PeerConnectionPtr receiver, double volume) {
    try {
        auto listing = receiver->getReceivers();
        const QList<rtcweave::ReceiverPtr> receivers = co_await listing;
        for (const rtcweave::ReceiverPtr& r : receivers) {
            // A receiver may have no track, and only audio has a volume to set.
            if (!r->track || r->track->kind != QLatin1String("audio"))
                continue;
            try {
                auto setting = rtcweave::NativeAudioManagement::setVolume(r->track, volume);
                co_await setting;
            } catch (...) {
                // One track's volume is best effort; the others are still set.
            }
        }
    } catch (...) {
        // Monitoring is best effort; the test keeps running.
    }
}

} // namespace

void stopMicTest(const MicTestHandle& handle) {
    if (!handle)
        return;
    if (handle->levelTimer) {
        Clock::instance().cancel(handle->levelTimer);
        // Zero means no timer, so a second call does not cancel again.
        handle->levelTimer = 0;
    }
    // Each task gets its own copy of the pointer, which is why the session's can be reset right
    // after.
    for (const PeerConnectionPtr& peer : {handle->senderPeer, handle->receiverPeer})
        if (peer)
            spawn(releaseMicTestPeer(peer), nullptr, QStringLiteral("closing a mic test connection"));
    handle->senderPeer.reset();
    handle->receiverPeer.reset();
    handle->loopedStream.reset();
    // The exchange hands the stream to the task and leaves null behind, so the capture is released
    // only once.
    if (handle->localStream)
        spawn(releaseMicTestCapture(std::exchange(handle->localStream, nullptr)), nullptr,
              QStringLiteral("releasing the mic test capture"));
}

void setMicMonitoring(const MicTestHandle& handle, bool on) {
    if (!handle)
        return;
    // The enabled flags are switched directly, while the volumes follow in a spawned task. Before
    // the looped stream has arrived only the volumes are attempted.
    if (handle->loopedStream)
        for (const TrackPtr& track : handle->loopedStream->audioTracks)
            track->setEnabled(on);
    if (handle->receiverPeer)
        spawn(setMicTestVolumes(handle->receiverPeer, on ? 1.0 : 0.0), nullptr, QStringLiteral("mic monitoring"));
}

} // namespace belmiq
