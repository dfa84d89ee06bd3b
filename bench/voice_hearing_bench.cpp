// Voice as users hear it: two app clients (the app booted in each process and driven from its
// home screen, tests/support/app_driver.h) in a voice room of the devserver's media double, each
// with the microphone and speaker of a private PulseAudio server (bench/sound). A tone played
// into ada's microphone source (the monitor of the null sink "ada_mouth") is timed where it
// starts there and where it starts at bob's speaker (the monitor of "bob_ear"):
// - mouth_to_ear_*: 30 bursts of 200 ms every 800 ms, median and range of the onset delays;
// - underruns: gaps of 5 ms or more in a steady tone at bob's speaker over one minute, while ada's
//   packets kept coming (the gaps where Opus paused her are counted apart);
// - click_to_audio_*: from bob's click on the voice channel's row (ada in the room, her tone
//   already at her microphone) to its first sound at his speaker, the first join and five joins
//   after leaving;
// - pacing_jitter_ms, pacing_worst_late_ms: how evenly ada's client sends the steady tone's RTP,
//   as it arrives on the loopback interface (RFC 3550 jitter; needs CAP_NET_RAW, else -1);
// - listener_core_percent, listener_packets_per_second: bob's process while both microphones are
//   silent, in the room, over 10 s, and the audio packets it sends meanwhile; listener_five_*: the
//   same once three more silent clients joined, listener_five_settled_*: the same once that room
//   has been full for 20 s, and listener_muted_five_*: with bob's microphone muted in that room.
// BM_VoiceWithTheSdkThroughSoundServer times both ways between one client and the media server's
// official client SDK on the same stage (below).
// Needs `pulseaudio` (Debian's package); run alone, the figures are wall-clock times.

#include "bench/sound/private_sound_server.h"
#include "bench/sound/rtp_pacing.h"
#include "bench/sound/sound_stage.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "tests/core/livekit/official_client.h"
#include "tests/core/livekit/voice_client_commands.h"
#include "tests/support/wait.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace belmiq;
using namespace belmiq::bench;
using namespace belmiq::testing;

namespace {

constexpr qint64 kMs = 1000000;
constexpr int kBursts = 30;
constexpr int kRejoins = 5;
// The clients that make a room of five with ada and bob, each with silent sinks of its own.
const QStringList kQuietGuests{QStringLiteral("cyd"), QStringLiteral("dee"), QStringLiteral("eli")};

// Lets the event loop run (the clients' states come in, the devserver answers) for `ms`.
void runFor(int ms) {
    waitUntil([] { return false; }, ms);
}

double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A tone in kBursts bursts of 200 ms, each after a silence long enough for both ends to fall quiet;
// `tone` turns it on and off. When the silence before the first burst began: an onset counts only
// after a silence of its own.
qint64 speakInBursts(const std::function<void(bool)>& tone) {
    tone(false);
    const qint64 from = SoundStage::nowNs();
    runFor(1000);
    for (int i = 0; i < kBursts; ++i) {
        tone(true);
        runFor(200);
        tone(false);
        runFor(600);
    }
    runFor(500);
    return from;
}

// The delays (ms) from each start in `spoken` (monotonic ns) to when `firstHeard` first hears a sound
// between two monotonic times, for the starts heard within half a second.
std::vector<double> delaysOf(const std::vector<qint64>& spoken,
                             const std::function<std::optional<qint64>(qint64, qint64)>& firstHeard) {
    std::vector<double> delays;
    for (const qint64 start : spoken)
        if (const std::optional<qint64> heard = firstHeard(start - 50 * kMs, start + 500 * kMs))
            delays.push_back(double(*heard - start) / kMs);
    return delays;
}

// CPU time of a process so far (all its threads), in ms.
double processCpuMsOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// What a case plays on: a private sound server with a microphone's and a speaker's null sink for
// each client named, GStreamer in this process for the media double (as the two-client tests start
// it), the sound stage that plays the tone into ada's microphone (silence into the others') and
// records it there and at the speakers named, the wire watch, and the devserver with voice channel
// v1. Clients it boots go before it.
class SoundRoom {
public:
    SoundRoom(const QStringList& clients, const QStringList& recordedSpeakers)
        : _sound(sinksOf(clients)) {
        if (!_sound.running()) {
            _error = _sound.error();
            return;
        }
        qputenv("PULSE_SERVER", _sound.address().toUtf8());
        _engine.emplace(rtcweave::native::EngineOptions{true, false, 440.0, QStringLiteral("fakesink")});
        QStringList silentMouths;
        for (const QString& client : clients)
            if (client != kSpeaker)
                silentMouths << client + QStringLiteral("_mouth");
        QStringList recorded;
        for (const QString& client : recordedSpeakers)
            recorded << client + QStringLiteral("_ear");
        _stage.emplace(kSpeaker + QStringLiteral("_mouth"), 440, silentMouths, recorded);
        if (!_stage->error().isEmpty()) {
            _error = _stage->error();
            return;
        }
        if (!_server.listen() || !_server.openDemoCommunity()) {
            _error = QStringLiteral("the devserver does not start");
            return;
        }
        addVoiceChannel(_server, "v1", "lounge");
    }

    QString error() const { return _error; }
    devserver::DevServer& server() { return _server; }
    SoundStage& stage() { return *_stage; }
    const LoopbackRtpWatch& wire() const { return _wire; }
    const MonitorRecording& mouth() const { return _stage->recording(kSpeaker + QStringLiteral("_mouth")); }
    const MonitorRecording& ear(const QString& client) const {
        return _stage->recording(client + QStringLiteral("_ear"));
    }

    // One client of the room, with its speaker and microphone on the private server; null when it
    // does not come up.
    std::unique_ptr<DriverProcess> boot(const QString& name) {
        auto client = launchVoiceClient(_server, name,
                                        {QStringLiteral("BELMIQ_DRIVER_SOUND_SERVER=1"),
                                         QStringLiteral("PULSE_SERVER=") + _sound.address(),
                                         QStringLiteral("PULSE_SOURCE=%1_mouth.monitor").arg(name),
                                         QStringLiteral("PULSE_SINK=%1_ear").arg(name)});
        if (!client->ready() || !client->waitForState(shownForVoice))
            return nullptr;
        return client;
    }

    // The one whose microphone carries the tone.
    static inline const QString kSpeaker = QStringLiteral("ada");

private:
    static QStringList sinksOf(const QStringList& clients) {
        QStringList sinks;
        for (const QString& client : clients)
            sinks << client + QStringLiteral("_mouth") << client + QStringLiteral("_ear");
        return sinks;
    }

    PrivateSoundServer _sound;
    std::optional<rtcweave::native::GstWebRtcEngine> _engine;
    std::optional<SoundStage> _stage;
    const LoopbackRtpWatch _wire;
    devserver::DevServer _server;
    QString _error;
};

struct ListenerCost {
    double corePercent = -1;
    double packetsPerSecond = -1;
};

// What bob's client costs over 10 s as the room is, without the driver's reading of his screens,
// and the audio packets it sends meanwhile.
ListenerCost listenerCost(DriverProcess& bob, const LoopbackRtpWatch& wire) {
    bob.command(QStringLiteral("reports off"));
    runFor(3000);
    const double cpuBefore = processCpuMsOf(bob.processId());
    const qint64 from = SoundStage::nowNs();
    runFor(10000);
    ListenerCost cost;
    cost.corePercent = (processCpuMsOf(bob.processId()) - cpuBefore) / 10000.0 * 100.0;
    if (wire.available())
        cost.packetsPerSecond =
            wire.packetsFrom(LoopbackRtpWatch::portsOf(bob.processId()), from, SoundStage::nowNs()) / 10.0;
    bob.command(QStringLiteral("reports on"));
    return cost;
}

// Turns ada's tone on and waits until her microphone carries it: the sound server can play the
// first of it more than a second late, and a join timed from then would time the server.
bool startSpeaking(SoundStage& stage, const MonitorRecording& mouth) {
    const qint64 from = SoundStage::nowNs();
    stage.setTone(true);
    return waitUntil([&] { return mouth.firstOnset(from, SoundStage::nowNs()).has_value(); }, 10000);
}

// Bob's click on the channel's row, and when his speaker first sounds after it; -1 when it stays quiet.
double clickToFirstAudioMs(DriverProcess& bob, const MonitorRecording& ear) {
    const qint64 before = inputMs(bob.state(), joinCommand("v1"));
    bob.command(joinCommand("v1"));
    if (!bob.waitForState([&](const Json& s) { return inputMs(s, joinCommand("v1")) > before; }))
        return -1;
    const qint64 clickNs = SoundStage::nsOfWallMs(inputMs(bob.state(), joinCommand("v1")));
    std::optional<qint64> heard;
    waitUntil([&] { return (heard = ear.firstOnset(clickNs, SoundStage::nowNs())).has_value(); }, 10000);
    return heard ? double(*heard - clickNs) / kMs : -1;
}

void BM_VoiceThroughSoundServer(benchmark::State& state) {
    QStringList clients{QStringLiteral("ada"), QStringLiteral("bob")};
    clients << kQuietGuests;
    SoundRoom room(clients, {QStringLiteral("bob")});
    if (!room.error().isEmpty()) {
        state.SkipWithError(room.error().toStdString().c_str());
        return;
    }
    SoundStage& stage = room.stage();
    const LoopbackRtpWatch& wire = room.wire();
    const MonitorRecording& mouth = room.mouth();
    const MonitorRecording& ear = room.ear(QStringLiteral("bob"));
    auto ada = room.boot(QStringLiteral("ada"));
    auto bob = room.boot(QStringLiteral("bob"));
    if (!ada || !bob) {
        state.SkipWithError("a client does not boot");
        return;
    }
    ada->command(joinCommand("v1"));
    if (!ada->waitForState(inRoom)) {
        state.SkipWithError("ada does not join");
        return;
    }

    for (auto _ : state) {
        if (!startSpeaking(stage, mouth)) {
            state.SkipWithError("ada's tone does not reach her microphone");
            return;
        }
        const double firstJoinMs = clickToFirstAudioMs(*bob, ear);

        // A steady tone for a minute, after two seconds to settle.
        runFor(2000);
        const qint64 steadyFrom = SoundStage::nowNs();
        runFor(60000);
        const qint64 steadyTo = SoundStage::nowNs();
        const QSet<quint16> adaPorts = LoopbackRtpWatch::portsOf(ada->processId());
        const LoopbackRtpWatch::Pacing pacing = wire.pacingFrom(adaPorts, steadyFrom, steadyTo);
        // Opus takes a steady tone for background noise and pauses it (DTX): a gap while ada's
        // packets did not come is hers, not the playout's.
        int underruns = 0;
        int senderPauses = 0;
        for (const qint64 gap : ear.dropouts(steadyFrom, steadyTo)) {
            const bool sending =
                !wire.available() || wire.longestSilenceMs(adaPorts, gap - 400 * kMs, gap) < 60;
            underruns += sending;
            senderPauses += !sending;
        }

        const qint64 burstsFrom = speakInBursts([&](bool on) { stage.setTone(on); });
        const std::vector<double> delays =
            delaysOf(mouth.onsets(burstsFrom, SoundStage::nowNs()),
                     [&](qint64 from, qint64 to) { return ear.firstOnset(from, to); });

        // Both microphones silent: what bob's client costs as a listener.
        const ListenerCost listener = listenerCost(*bob, wire);

        stage.setTone(true);
        std::vector<double> joins;
        for (int i = 0; i < kRejoins; ++i) {
            bob->command(kLeaveCommand);
            bob->waitForState([](const Json& s) { return !inRoom(s); });
            runFor(1500);
            joins.push_back(clickToFirstAudioMs(*bob, ear));
        }
        stage.setTone(false);

        // A room of five, every microphone silent; then bob's muted.
        std::vector<std::unique_ptr<DriverProcess>> guests;
        for (const QString& guest : kQuietGuests)
            if (auto client = room.boot(guest)) {
                client->command(joinCommand("v1"));
                // Their screens are not read: the machine's time goes to the one measured.
                client->command(QStringLiteral("reports off"));
                guests.push_back(std::move(client));
            }
        const bool fiveInRoom = bob->waitForState([](const Json& s) {
            return voiceOf(s)["members"].value("v1", Json::array()).size() ==
                   std::size_t(2 + kQuietGuests.size());
        });
        ListenerCost listenerFive;
        ListenerCost settledFive;
        ListenerCost mutedFive;
        if (fiveInRoom) {
            listenerFive = listenerCost(*bob, wire);
            // A listener stays for minutes: once the joins' subscriptions are set and the bubbles
            // have moved to their new places (several seconds for each newcomer), the room costs
            // what it costs for the rest of the stay. This window starts 21 s after it filled.
            runFor(5000);
            settledFive = listenerCost(*bob, wire);
            bob->command(kMicCommand);
            if (bob->waitForState([](const Json& s) { return inRoom(s) && !micOn(s); }))
                mutedFive = listenerCost(*bob, wire);
        }

        state.counters["mouth_to_ear_median_ms"] = median(delays);
        state.counters["mouth_to_ear_min_ms"] =
            delays.empty() ? -1 : *std::min_element(delays.begin(), delays.end());
        state.counters["mouth_to_ear_max_ms"] =
            delays.empty() ? -1 : *std::max_element(delays.begin(), delays.end());
        state.counters["bursts_heard"] = double(delays.size());
        state.counters["underruns_per_minute"] = underruns;
        state.counters["gaps_while_ada_paused"] = senderPauses;
        state.counters["click_to_audio_first_ms"] = firstJoinMs;
        state.counters["click_to_audio_median_ms"] = median(joins);
        state.counters["listener_core_percent"] = listener.corePercent;
        state.counters["listener_packets_per_second"] = listener.packetsPerSecond;
        state.counters["listener_five_core_percent"] = listenerFive.corePercent;
        state.counters["listener_five_packets_per_second"] = listenerFive.packetsPerSecond;
        state.counters["listener_five_settled_core_percent"] = settledFive.corePercent;
        state.counters["listener_five_settled_packets_per_second"] = settledFive.packetsPerSecond;
        state.counters["listener_muted_five_core_percent"] = mutedFive.corePercent;
        state.counters["listener_muted_five_packets_per_second"] = mutedFive.packetsPerSecond;
        state.counters["pacing_jitter_ms"] = wire.available() ? pacing.jitterMs : -1;
        state.counters["pacing_worst_late_ms"] = wire.available() ? pacing.worstLateMs : -1;
    }
}

// The media server's official client SDK (tests/official_client/participant.mjs) and one booted
// client, ada, in voice channel v1 through the double, timed alike both ways on the wall clock
// the SDK writes its events with:
// - sdk_to_belmiq_*: 30 bursts of the SDK's tone, from when each burst's first frame goes to the
//   SDK's audio source to its onset at ada's speaker (the monitor of "ada_ear");
// - belmiq_to_sdk_*: 30 bursts played into ada's microphone source, from their onset at its
//   monitor to the SDK's first loud frame of each;
// - belmiq_to_sdk_slower_ms: the difference of the medians; pacing_jitter_ms and
//   pacing_worst_late_ms: how evenly ada's client sent its bursts, on the wire as above.
// Skipped where Node or the SDK is missing (scripts/deps.sh installs them).
void BM_VoiceWithTheSdkThroughSoundServer(benchmark::State& state) {
    if (!QFileInfo(QStringLiteral(BELMIQ_NODE)).isExecutable() || !officialClientInstalled()) {
        state.SkipWithError("needs Node and the official client SDK (scripts/deps.sh installs them)");
        return;
    }
    SoundRoom room({SoundRoom::kSpeaker}, {SoundRoom::kSpeaker});
    if (!room.error().isEmpty()) {
        state.SkipWithError(room.error().toStdString().c_str());
        return;
    }
    const MonitorRecording& mouth = room.mouth();
    const MonitorRecording& ear = room.ear(SoundRoom::kSpeaker);
    auto ada = room.boot(SoundRoom::kSpeaker);
    if (!ada) {
        state.SkipWithError("ada's client does not boot");
        return;
    }
    ada->command(joinCommand("v1"));
    if (!ada->waitForState(inRoom)) {
        state.SkipWithError("ada does not join");
        return;
    }
    OfficialClient sdk;
    const Json grant = room.server().media().roomGrant(QStringLiteral("channel_v1"), QStringLiteral("sdk"),
                                                       QStringLiteral("sdk"));
    sdk.start(QString::fromStdString(grant.value("url", "")),
              QString::fromStdString(grant.value("token", "")));
    const auto named = [](const char* name) {
        return [name](const Json& event) { return event.value("event", "") == name; };
    };
    if (!sdk.waitFor(named("joined"), 30000) || !sdk.waitFor(named("subscribed"), 20000)) {
        state.SkipWithError("the SDK does not join or never receives ada's microphone");
        return;
    }
    // Ada's subscription to the SDK's microphone comes in beside it.
    runFor(3000);

    for (auto _ : state) {
        const std::size_t sdkSpokeFrom = sdk.events().size();
        speakInBursts([&](bool on) {
            if (on)
                sdk.send({{"cmd", "burst"}, {"ms", 200}});
        });
        std::vector<qint64> sdkSpoke;
        for (std::size_t i = sdkSpokeFrom; i < sdk.events().size(); ++i)
            if (named("burstStarted")(sdk.events()[i]))
                sdkSpoke.push_back(SoundStage::nsOfWallMs(sdk.events()[i].value("at", qint64(0))));
        const std::vector<double> toBelmiq =
            delaysOf(sdkSpoke, [&](qint64 from, qint64 to) { return ear.firstOnset(from, to); });

        const std::size_t sdkHeardFrom = sdk.events().size();
        const qint64 burstsFrom = speakInBursts([&](bool on) { room.stage().setTone(on); });
        const qint64 burstsTo = SoundStage::nowNs();
        const auto sdkHeard = [&](qint64 from, qint64 to) -> std::optional<qint64> {
            for (std::size_t i = sdkHeardFrom; i < sdk.events().size(); ++i)
                if (named("heard")(sdk.events()[i]))
                    if (const qint64 at = SoundStage::nsOfWallMs(sdk.events()[i].value("at", qint64(0)));
                        at >= from && at <= to)
                        return at;
            return std::nullopt;
        };
        const std::vector<double> toSdk = delaysOf(mouth.onsets(burstsFrom, burstsTo), sdkHeard);
        const LoopbackRtpWatch::Pacing pacing =
            room.wire().pacingFrom(LoopbackRtpWatch::portsOf(ada->processId()), burstsFrom, burstsTo);

        state.counters["sdk_to_belmiq_median_ms"] = median(toBelmiq);
        state.counters["sdk_to_belmiq_bursts_heard"] = double(toBelmiq.size());
        state.counters["belmiq_to_sdk_median_ms"] = median(toSdk);
        state.counters["belmiq_to_sdk_bursts_heard"] = double(toSdk.size());
        if (!toBelmiq.empty() && !toSdk.empty())
            state.counters["belmiq_to_sdk_slower_ms"] = median(toSdk) - median(toBelmiq);
        state.counters["pacing_jitter_ms"] = room.wire().available() ? pacing.jitterMs : -1;
        state.counters["pacing_worst_late_ms"] = room.wire().available() ? pacing.worstLateMs : -1;
    }
}
} // namespace

BENCHMARK(BM_VoiceThroughSoundServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_VoiceWithTheSdkThroughSoundServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
